#include "search/title_suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_lists.h"

namespace vellumar {
namespace {

// A title list as the database holds it: item 0 titles nothing, item v + 1 titles article v.
StringList TitleList(const std::vector<std::string>& byArticle) {
  StringList list;
  list.Add("");
  for (const std::string& title : byArticle) list.Add(title);
  return list;
}

std::vector<std::string> Titles(const std::vector<TitleMatch>& matches) {
  std::vector<std::string> titles;
  for (const TitleMatch& m : matches) titles.emplace_back(m.title);
  return titles;
}

// --- Folding ---------------------------------------------------------------------------------

struct FoldCase {
  const char* label;
  std::string text;
  std::string folded;
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.label; }

class Folding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Folding, LowerCasesAndStripsLatinAccents) {
  EXPECT_EQ(FoldForMatching(GetParam().text), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Folding,
    ::testing::Values(FoldCase{"AsciiCapitals", "Quantum COMPUTING", "quantum computing"},
                      FoldCase{"Utf8Accents", "Caf\xC3\xA9 \xC3\x89t\xC3\xA9", "cafe ete"},
                      FoldCase{"Utf8Ligatures",
                               "Stra\xC3\x9F"
                               "e \xC3\x86on \xC5\x92uvre",
                               "strasse aeon oeuvre"},
                      FoldCase{"LatinExtendedA",
                               "\xC5\x81\xC3\xB3"
                               "d\xC5\xBA \xC4\x8C"
                               "ech",
                               "lodz cech"},
                      FoldCase{"Cp1252Bytes",
                               "Caf\xE9 \x8A"
                               "koda",
                               "cafe skoda"},
                      FoldCase{"BlanksAndControlBytes", std::string("a \t\r\nb\0c", 8), "a b c"},
                      FoldCase{"SignsKept", "C++ (language)", "c++ (language)"},
                      FoldCase{"TimesSignIsNoLetter",
                               "3\xC3\x97"
                               "4",
                               "3\xC3\x97"
                               "4"},
                      FoldCase{"OtherScriptsKeepTheirBytes", "\xCE\xBB-calculus", "\xCE\xBB-calculus"},
                      FoldCase{"OverlongFormReadAsCp1252", "\xC0\xAF", "a\xC2\xAF"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(TitleAsUtf8, KeepsUtf8AndReadsStrayBytesAsCp1252) {
  EXPECT_EQ(TitleAsUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(TitleAsUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(TitleAsUtf8("\x81"), "\xEF\xBF\xBD");
}

// --- Ranking ---------------------------------------------------------------------------------

const std::vector<std::string> kTitles = {
    "Style sheet",              // article 0: never suggested
    "Compiler",                 // 1
    "compiler construction",    // 2
    "Just-in-time compiler",    // 3
    "Decompiler",               // 4
    "C",                        // 5
    "COMPILE",                  // 6
    "Cross compiler",           // 7
    "Caf\xC3\xA9 society",      // 8
    "Caf\xE9 (old code page)",  // 9
    "Stra\xC3\x9F"
    "e",                      // 10
    "",                       // 11: no title
    "Recompile",              // 12
    "Compiler",               // 13: the same title again
    "Quantum computing",      // 14
    "Computing   machinery",  // 15
    "Linking interpreter",    // 16
};

struct RankCase {
  const char* label;
  std::string typed;
  std::size_t limit;
  std::vector<std::string> expected;
};

void PrintTo(const RankCase& c, std::ostream* os) { *os << c.label << " '" << c.typed << "'"; }

class Ranking : public ::testing::TestWithParam<RankCase> {};

TEST_P(Ranking, PrefixThenWordThenContainedShorterFirst) {
  const RankCase& c = GetParam();
  TitleSuggester suggester;
  suggester.Build(TitleList(kTitles), static_cast<std::int64_t>(kTitles.size()));
  EXPECT_EQ(Titles(suggester.Suggest(c.typed, c.limit)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ranking,
    ::testing::Values(
        // Prefix (shorter first; equal titles by article), then word prefix, then contained.
        RankCase{"CompileAllKinds",
                 "compile",
                 20,
                 {"COMPILE", "Compiler", "Compiler", "compiler construction", "Cross compiler",
                  "Just-in-time compiler", "Recompile", "Decompiler"}},
        RankCase{"CaseIgnored", "CoMpIlEr C", 20, {"compiler construction"}},
        RankCase{"LimitCutsTheRankedList", "compile", 3, {"COMPILE", "Compiler", "Compiler"}},
        // A title is ranked by its best hit: "in" is inside "Linking" before it starts "interpreter".
        RankCase{
            "BestHitOfATitleCounts",
            "in",
            20,
            {"Linking interpreter", "Just-in-time compiler", "Quantum computing", "Computing   machinery"}},
        RankCase{"AccentFoldedBothWays", "cafe", 20, {"Caf\xC3\xA9 society", "Caf\xE9 (old code page)"}},
        RankCase{"AccentTyped", "CAF\xC3\x89", 20, {"Caf\xC3\xA9 society", "Caf\xE9 (old code page)"}},
        RankCase{"SharpS",
                 "strasse",
                 20,
                 {"Stra\xC3\x9F"
                  "e"}},
        RankCase{"BlanksInTitlesFoldToOne", "computing mach", 20, {"Computing   machinery"}},
        RankCase{"LeadingBlanksIgnored", "  quantum", 20, {"Quantum computing"}},
        RankCase{"SeveralWordsContained", "ntum comp", 20, {"Quantum computing"}},
        RankCase{"StyleSheetLeftOut", "style", 20, {}}, RankCase{"NothingTyped", "", 20, {}},
        RankCase{"OnlyBlanks", "   ", 20, {}}, RankCase{"NoMatch", "mancala", 20, {}},
        RankCase{"ZeroLimit", "c", 0, {}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(TitleSuggester, ReportsArticleNumbersAndKinds) {
  TitleSuggester suggester;
  suggester.Build(TitleList(kTitles), static_cast<std::int64_t>(kTitles.size()));
  const auto matches = suggester.Suggest("compiler", 20);
  ASSERT_EQ(matches.size(), 6u);
  EXPECT_EQ(matches[0].article, 1);
  EXPECT_EQ(matches[0].kind, TitleMatchKind::Prefix);
  EXPECT_EQ(matches[1].article, 13);
  EXPECT_EQ(matches[2].article, 2);
  EXPECT_EQ(matches[3].article, 7);
  EXPECT_EQ(matches[3].kind, TitleMatchKind::WordPrefix);
  EXPECT_EQ(matches[5].article, 4);
  EXPECT_EQ(matches[5].kind, TitleMatchKind::Contains);
}

TEST(TitleSuggester, LeavesOutTitlesPastTheArticleTableAndPastTheList) {
  TitleSuggester suggester;
  // Only articles 0 to 2 exist: titles of 3 and later name nothing that could be shown.
  suggester.Build(TitleList(kTitles), 3);
  EXPECT_EQ(Titles(suggester.Suggest("compile", 20)),
            (std::vector<std::string>{"Compiler", "compiler construction"}));
  EXPECT_EQ(suggester.Size(), 2u);

  // A count beyond the list takes what the list has.
  TitleSuggester whole;
  whole.Build(TitleList({"Style sheet", "Alpha"}), 65536);
  EXPECT_EQ(Titles(whole.Suggest("al", 20)), std::vector<std::string>{"Alpha"});
  TitleSuggester empty;
  empty.Build(StringList{}, 10);
  EXPECT_TRUE(empty.Suggest("a", 5).empty());
}

TEST(TitleSuggester, TitleMayHoldTheSeparatorFreeBytesOfAnyItem) {
  // CR, LF and NUL stay inside a title item; they match as blanks and never join two titles.
  TitleSuggester suggester;
  suggester.Build(TitleList({"Style sheet", std::string("end\0", 4), "start", "two\r\nlines"}), 4);
  EXPECT_TRUE(suggester.Suggest("end start", 5).empty());
  EXPECT_EQ(Titles(suggester.Suggest("two lines", 5)), std::vector<std::string>{"two\r\nlines"});
}

}  // namespace
}  // namespace vellumar
