#include "app/shell/find_box.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

// The small encyclopedia with titles that rank differently for "comp".
Fixture FindFixture() {
  Fixture f = SmallEncyclopedia();
  f.articles[4] = "<html><body><h1>Compiler</h1></body></html>";
  f.articles[5] = "<html><body><h1>Decompiler</h1></body></html>";
  f.articles[6] = "<html><body><h1>Cross compiler</h1></body></html>";
  f.titles[4] = "Compiler";
  f.titles[5] = "Decompiler";
  f.titles[6] = "Cross compiler";
  f.titles[7] = "Caf\xE9";  // an old 8-bit title: shown as UTF-8
  f.articles[7] = "<html><body><h1>Cafe</h1></body></html>";
  // A title that starts two others, one of them its twin under a higher article number.
  f.articles[8] = "<html><body><h1>Lisp</h1></body></html>";
  f.articles[9] = "<html><body><h1>LISP Machine LISP</h1></body></html>";
  f.articles[10] = "<html><body><h1>Lisp again</h1></body></html>";
  f.titles[8] = "Lisp";
  f.titles[9] = "LISP Machine LISP";
  f.titles[10] = "Lisp";
  return f;
}

struct FindRig : ReaderRig {
  std::vector<std::string> fullTextQueries;
  FindBox box{reader, [this](const std::string& text) { fullTextQueries.push_back(text); }};

  FindRig() {
    Start(FindFixture());
    box.Open();
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const FindRow& row : box.Rows()) labels.push_back(row.label);
    return labels;
  }
  std::string Page(const std::string& name) const { return reader.PageFolder() + name; }
};

const std::string kOpen = "\xE2\x80\x9C", kClose = "\xE2\x80\x9D";

TEST(FindBox, TypingListsRankedTitlesThenTheFullTextRow) {
  FindRig rig;
  const struct {
    std::string typed;
    std::vector<std::string> rows;
  } cases[] = {
      {"comp",
       {"Compiler", "Cross compiler", "Decompiler", "Search all articles for " + kOpen + "comp" + kClose}},
      {"COMPILER",
       {"Compiler", "Cross compiler", "Decompiler",
        "Search all articles for " + kOpen + "COMPILER" + kClose}},
      {"cafe", {"Caf\xC3\xA9", "Search all articles for " + kOpen + "cafe" + kClose}},
      {"mancala", {"Search all articles for " + kOpen + "mancala" + kClose}},
      {"", {}},
      {"  ", {}},
  };
  for (const auto& c : cases) {
    rig.box.SetText(c.typed);
    EXPECT_EQ(rig.Labels(), c.rows) << c.typed;
    EXPECT_EQ(rig.box.Selection(), -1) << c.typed;
  }
  EXPECT_TRUE(rig.browser.navigations.empty());
}

TEST(FindBox, OpenLoadsTheListsOnceAndStartsEmpty) {
  FindRig rig;
  EXPECT_EQ(rig.reader.lists().Titles.Count(), 2672);  // item 0 and articles 0 to 2670
  rig.box.SetText("alpha");
  rig.box.Open();
  EXPECT_EQ(rig.box.Text(), "");
  EXPECT_TRUE(rig.box.Rows().empty());
  EXPECT_EQ(rig.reader.lists().Titles.Count(), 2672);
}

TEST(FindBox, UpAndDownChooseARowWithinTheList) {
  FindRig rig;
  rig.box.SetText("comp");  // three titles and the full-text row
  const int moves[] = {+1, +1, +1, +1, +1, -1, -1, -1, -1, -1};
  const int expected[] = {0, 1, 2, 3, 3, 2, 1, 0, -1, -1};
  for (std::size_t i = 0; i < std::size(moves); ++i) {
    rig.box.MoveSelection(moves[i]);
    EXPECT_EQ(rig.box.Selection(), expected[i]) << "after move " << i;
  }
  rig.box.MoveSelection(+1);
  rig.box.SetText("compi");  // typing forgets the choice
  EXPECT_EQ(rig.box.Selection(), -1);
}

TEST(FindBox, EnterOnATitleOpensItThroughTheDispatcher) {
  FindRig rig;
  rig.reader.ShowSubjects();  // 2670.htm on disk, the current page
  rig.browser.navigations.clear();
  rig.browser.cancelled.clear();

  rig.box.SetText("comp");
  rig.box.MoveSelection(+1);
  rig.box.MoveSelection(+1);  // Cross compiler, article 6
  EXPECT_TRUE(rig.box.Enter());

  // The box sends the browser to the page's file; the dispatcher cancels that and ShowArticle's own
  // navigation, raised nested, goes through.
  EXPECT_EQ(rig.browser.navigations, (std::vector<std::string>{rig.Page("6.htm"), rig.Page("6.htm")}));
  EXPECT_EQ(rig.browser.cancelled, (std::vector<bool>{false, true}));
  EXPECT_EQ(rig.reader.CurrentPage(), "6.htm");
  EXPECT_EQ(ReadFileBytes(rig.Page("6.htm")), "<html><body><h1>Cross compiler</h1></body></html>");
  // The light clean-up ran: the previous article's page is gone.
  EXPECT_FALSE(fs::exists(rig.Page("2670.htm")));
  EXPECT_TRUE(rig.fullTextQueries.empty());
}

TEST(FindBox, ClickOnATitleOpensIt) {
  FindRig rig;
  rig.box.SetText("decomp");
  ASSERT_EQ(rig.box.Rows().size(), 2u);
  EXPECT_TRUE(rig.box.Choose(0));
  EXPECT_EQ(rig.reader.CurrentPage(), "5.htm");
  EXPECT_TRUE(fs::exists(rig.Page("5.htm")));
  EXPECT_EQ(rig.browser.cancelled, (std::vector<bool>{false, true}));
}

TEST(FindBox, TheCurrentPageIsShownAgainWithoutDecoding) {
  FindRig rig;
  rig.box.SetText("alpha");
  ASSERT_TRUE(rig.box.Choose(0));
  rig.browser.navigations.clear();
  rig.browser.cancelled.clear();
  rig.reader.ShowSearch();  // another page on screen; 1.htm stays in the folder
  rig.browser.navigations.clear();
  rig.browser.cancelled.clear();

  rig.box.SetText("alpha");
  ASSERT_TRUE(rig.box.Choose(0));
  EXPECT_EQ(rig.browser.navigations, std::vector<std::string>{rig.Page("1.htm")});
  EXPECT_EQ(rig.browser.cancelled, std::vector<bool>{false});
}

TEST(FindBox, FullTextRowRunsTheFullTextSearchForTheTypedText) {
  const struct {
    const char* label;
    std::vector<int> moves;  // before Enter, or a click on the last row when empty
    bool click;
  } cases[] = {
      {"EnterWithNoRowChosen", {}, false},
      {"EnterOnTheLastRow", {+1, +1, +1, +1}, false},
      {"ClickOnTheLastRow", {}, true},
      {"UpBackToNoRow", {+1, -1}, false},
  };
  for (const auto& c : cases) {
    FindRig rig;
    rig.box.SetText("Comp ute");
    for (const int move : c.moves) rig.box.MoveSelection(move);
    if (c.click)
      EXPECT_TRUE(rig.box.Choose(static_cast<int>(rig.box.Rows().size()) - 1)) << c.label;
    else
      EXPECT_TRUE(rig.box.Enter()) << c.label;
    EXPECT_EQ(rig.fullTextQueries, std::vector<std::string>{"Comp ute"}) << c.label;
    EXPECT_TRUE(rig.browser.navigations.empty()) << c.label;
  }
}

TEST(FindBox, EnterWithNoRowChosenOpensTheTitleThatIsTheTypedText) {
  const struct {
    std::string typed;
    std::int32_t article;  // -1: the full-text search runs
  } cases[] = {
      {"lisp", 8},                 // the lower article number of two equal titles
      {"  LISP  ", 8},             // case and blanks around it do not count
      {"lisp machine lisp", 9},    // a longer title that the shorter one starts
      {"LISP\tmachine  lisp", 9},  // blanks fold to one space, as for the suggestions
      {"CAFE", 7},                 // accents fold: the 8-bit title Caf\xE9
      {"caf\xC3\xA9 ", 7},
      {"lis", -1},  // only the start of titles
      {"lisp mach", -1},
      {"machine lisp", -1},  // inside a title
      {"comp", -1},
  };
  for (const auto& c : cases) {
    for (const std::size_t titleRows : {FindBox::kTitleRows, std::size_t{1}}) {
      FindRig rig;
      rig.box.SetTitleRows(titleRows);
      rig.box.SetText(c.typed);
      EXPECT_EQ(rig.box.ExactTitle(), c.article) << c.typed;
      EXPECT_TRUE(rig.box.Enter()) << c.typed;
      if (c.article < 0) {
        EXPECT_EQ(rig.fullTextQueries, std::vector<std::string>{c.typed}) << c.typed;
        EXPECT_TRUE(rig.browser.navigations.empty()) << c.typed;
      } else {
        EXPECT_TRUE(rig.fullTextQueries.empty()) << c.typed;
        EXPECT_EQ(rig.reader.CurrentPage(), std::to_string(c.article) + ".htm") << c.typed;
        EXPECT_TRUE(fs::exists(rig.Page(std::to_string(c.article) + ".htm"))) << c.typed;
      }
    }
  }
}

TEST(FindBox, AChosenRowWinsOverTheTitleThatIsTheTypedText) {
  FindRig rig;
  rig.box.SetText("lisp");
  ASSERT_EQ(rig.box.Rows().size(), 4u);  // Lisp, Lisp, LISP Machine LISP, the full-text row
  rig.box.MoveSelection(+3);
  EXPECT_TRUE(rig.box.Enter());
  EXPECT_EQ(rig.reader.CurrentPage(), "9.htm");

  rig.box.SetText("lisp");
  for (int i = 0; i < 4; ++i) rig.box.MoveSelection(+1);  // the full-text row, chosen
  EXPECT_TRUE(rig.box.Enter());
  EXPECT_EQ(rig.fullTextQueries, std::vector<std::string>{"lisp"});
  EXPECT_EQ(rig.reader.CurrentPage(), "9.htm");
}

TEST(FindBox, TitleRowsAreLimitedToWhatTheWindowFits) {
  FindRig rig;
  rig.box.SetTitleRows(2);
  rig.box.SetText("comp");
  EXPECT_EQ(rig.Labels(), (std::vector<std::string>{"Compiler", "Cross compiler",
                                                    "Search all articles for " + kOpen + "comp" + kClose}));
  rig.box.SetTitleRows(0);
  EXPECT_EQ(rig.box.TitleRows(), 1u);
  rig.box.SetTitleRows(50);
  EXPECT_EQ(rig.box.TitleRows(), FindBox::kTitleRows);

  const struct {
    int height, fieldHeight, rowHeight;
    std::size_t rows;
  } cases[] = {
      {340, 30, 20, 10},                   // room for more: the most the box lists
      {230, 30, 20, 9},                    // 10 rows fit, one of them the full-text row
      {229, 30, 20, 8},  {60, 30, 20, 1},  // always one title row
      {10, 30, 20, 1},   {340, 30, 0, 10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TitleRowsThatFit(c.height, c.fieldHeight, c.rowHeight), c.rows)
        << c.height << " " << c.fieldHeight << " " << c.rowHeight;
}

TEST(FindBox, NothingHappensWithoutTextOrOutsideTheRows) {
  FindRig rig;
  EXPECT_FALSE(rig.box.Enter());
  rig.box.SetText("   ");
  EXPECT_FALSE(rig.box.Enter());
  rig.box.SetText("comp");
  EXPECT_FALSE(rig.box.Choose(-1));
  EXPECT_FALSE(rig.box.Choose(4));
  EXPECT_TRUE(rig.fullTextQueries.empty());
  EXPECT_TRUE(rig.browser.navigations.empty());
}

}  // namespace
}  // namespace vellumar::test
