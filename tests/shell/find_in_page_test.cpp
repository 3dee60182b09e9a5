/*
 * Tests the find-in-page parts against their expected results. FindMatchesCase turns case matching
 * on only when the typed UTF-8 text holds a capital letter. MatchCounter turns a total and a
 * current position into the "n of m" text, wraps at both ends, and keeps steps taken before a
 * search's count arrives. FindInPage is driven through one recording object that stands for both
 * the page search and the find bar, and each test compares the ordered list of calls it made.
 */
#include "app/shell/find_in_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vellumar::test {
namespace {

// One row of the case table: label names the generated test, text is the typed UTF-8 input, and
// matchCase is the expected result.
struct CaseRule {
  const char* label;
  std::string text;
  bool matchCase;
};

// gtest prints a parameter through this overload in failure messages; only the label is printed,
// not the raw bytes of text.
void PrintTo(const CaseRule& c, std::ostream* os) { *os << c.label; }

class SmartCase : public ::testing::TestWithParam<CaseRule> {};

TEST_P(SmartCase, MatchesCaseOnlyWhenTheTextHoldsACapital) {
  EXPECT_EQ(FindMatchesCase(GetParam().text), GetParam().matchCase);
}

// The lambda makes each label the test's name, so labels must be unique and valid identifiers.
// Capitals outside ASCII must count, while the multiplication sign, CJK, emoji and an incomplete
// UTF-8 sequence must not.
INSTANTIATE_TEST_SUITE_P(Table, SmartCase,
                         ::testing::Values(CaseRule{"Empty", "", false}, CaseRule{"Lower", "quartz", false},
                                           CaseRule{"DigitsAndSigns", "c++ 2.0 -x", false},
                                           CaseRule{"LeadingCapital", "Quartz", true},
                                           CaseRule{"CapitalAtTheEnd", "quartZ", true},
                                           CaseRule{"AccentedLower", "caf\xC3\xA9", false},         // café
                                           CaseRule{"AccentedCapital", "\xC3\x89t\xC3\xA9", true},  // Été
                                           CaseRule{"MultiplicationSign",
                                                    "2\xC3\x97"
                                                    "3",
                                                    false},                                // 2×3
                                           CaseRule{"GreekLower", "\xCE\xBB", false},      // λ
                                           CaseRule{"GreekCapital", "\xCE\x9B", true},     // Λ
                                           CaseRule{"CyrillicCapital", "\xD0\x96", true},  // Ж
                                           CaseRule{"CyrillicLower", "\xD0\xB6", false},   // ж
                                           CaseRule{"CjkAndEmoji", "\xE6\xBC\xA2\xF0\x9F\x98\x80", false},
                                           CaseRule{"CutShortSequence", "\xC3", false}),
                         [](const auto& p) { return std::string(p.param.label); });

// Trace: Found(3) shows "1 of 3"; three Next calls give 2, 3 and then wrap to 1; two Previous
// calls wrap back to 3 and then give 2.
TEST(MatchCounter, StepsThroughTheMatchesAndWraps) {
  MatchCounter counter;
  EXPECT_EQ(counter.Text(), "");
  counter.Found(3);
  std::vector<std::string> seen{counter.Text()};
  for (int i = 0; i < 3; ++i) {
    counter.Next();
    seen.push_back(counter.Text());
  }
  for (int i = 0; i < 2; ++i) {
    counter.Previous();
    seen.push_back(counter.Text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 of 3", "2 of 3", "3 of 3", "1 of 3", "3 of 3", "2 of 3"}));
}

// With no matches, Next and Previous change nothing and Current stays 0. With a single match, Next
// wraps onto the same match. Clear empties the text.
TEST(MatchCounter, NoMatchesAndNoSearch) {
  MatchCounter counter;
  counter.Found(0);
  counter.Next();
  counter.Previous();
  EXPECT_EQ(counter.Text(), "No matches");
  EXPECT_EQ(counter.Current(), 0);
  counter.Found(1);
  counter.Next();
  EXPECT_EQ(counter.Text(), "1 of 1");
  counter.Clear();
  EXPECT_EQ(counter.Text(), "");
}

// The view shows the first match at once and counts afterwards: Enter pressed in between moves
// the current match before the count is known, and the count must not put it back on the first.
TEST(MatchCounter, StepsTakenBeforeTheCountArrivesAreKept) {
  // steps is signed: its magnitude is how many steps are taken and its sign picks Next or
  // Previous.
  struct Case {
    int steps;  // +1 Next, -1 Previous, before the count
    int total;
    std::string shown;
  };
  // Steps wrap modulo the total once it arrives: 7 steps on 3 give 7 mod 3 = 1, which shows "2 of
  // 3". -4 on 3 lands on the last match, "3 of 3". Steps on a total of 0 still give "No matches".
  for (const Case& c : {Case{2, 5, "3 of 5"}, Case{-1, 5, "5 of 5"}, Case{7, 3, "2 of 3"},
                        Case{-4, 3, "3 of 3"}, Case{3, 0, "No matches"}, Case{0, 4, "1 of 4"}}) {
    MatchCounter counter;
    // The earlier count and step are set up first so that Searching() is seen to discard both.
    counter.Found(9);  // an earlier search's count
    counter.Next();
    counter.Searching();
    EXPECT_EQ(counter.Text(), "") << "no count of the new search yet";
    for (int i = 0; i < std::abs(c.steps); ++i) c.steps > 0 ? counter.Next() : counter.Previous();
    counter.Found(c.total);
    EXPECT_EQ(counter.Text(), c.shown) << c.steps << " steps, " << c.total << " matches";
    // Skipped for a total of 0, because "No matches" does not change when stepping.
    counter.Next();  // and once counted, a step moves at once
    if (c.total > 0) {
      EXPECT_NE(counter.Text(), c.shown);
    }
  }
}

// The view and the bar as stand-ins that write down what they were asked, in order.
struct RecordingFind : PageSearch, FindBarView {
  // Every call, in the order it was made, for exact comparison with the expected sequences.
  std::vector<std::string> calls;
  // Backs FindBarShown, so a second Open or a Close can tell whether the bar is up.
  bool shown = false;
  // What FindText returns, that is, the field content read by Step and PageLoaded.
  std::string text;

  // The " case" suffix records that matchCase was passed as true.
  void Search(const std::string& utf8, bool matchCase) override {
    calls.push_back("search " + utf8 + (matchCase ? " case" : ""));
  }
  void Next() override { calls.push_back("next"); }
  void Previous() override { calls.push_back("previous"); }
  void Finish() override { calls.push_back("finish"); }
  void SetMarking(bool on) override { calls.push_back(on ? "marking on" : "marking off"); }
  void ShowFindBar(bool on) override {
    shown = on;
    calls.push_back(on ? "bar shown" : "bar hidden");
  }
  bool FindBarShown() const override { return shown; }
  void FocusFindField() override { calls.push_back("focus field"); }
  void FocusPage() override { calls.push_back("focus page"); }
  std::string FindText() const override { return text; }
  // An empty count is recorded as "count ", which is how the tests see the count being blanked.
  void ShowMatchCount(const std::string& count) override { calls.push_back("count " + count); }

  // What was asked since the last look.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

// The first Open turns marking on, shows the bar and focuses the field. Once the bar is shown,
// Open only moves focus back to the field.
TEST(FindInPage, OpensOnceAndThenOnlyTakesTheKeyboardBack) {
  RecordingFind view;
  FindInPage find(view, view);
  find.Open();
  EXPECT_EQ(view.Take(), (Calls{"marking on", "bar shown", "focus field"}));
  find.Open();
  EXPECT_EQ(view.Take(), (Calls{"focus field"}));
  EXPECT_TRUE(find.IsOpen());
}

// Lowercase text searches without case matching and a capital turns it on. An empty field finishes
// the search and blanks the count.
TEST(FindInPage, TypingSearchesWithTheCaseRuleAndAnEmptyFieldEndsTheSearch) {
  RecordingFind view;
  FindInPage find(view, view);
  find.Open();
  view.Take();
  find.TextChanged("quartz");
  find.TextChanged("Quartz");
  EXPECT_EQ(view.Take(), (Calls{"search quartz", "search Quartz case"}));
  find.Found(4);
  EXPECT_EQ(view.Take(), (Calls{"count 1 of 4"}));
  find.TextChanged("");
  EXPECT_EQ(view.Take(), (Calls{"finish", "count "}));
}

// The field text is set because a step only acts on a non-empty field. Before Found, each step
// asks the view for the next match and shows no count. Found(2) then shows "1 of 2", since two
// steps from the first of two wrap back to it.
TEST(FindInPage, StepsBeforeTheCountAreKeptAndWrap) {
  RecordingFind view;
  FindInPage find(view, view);
  find.Open();
  view.text = "q";
  find.TextChanged("q");
  view.Take();
  find.Step(true, false);
  find.Step(true, false);
  EXPECT_EQ(view.Take(), (Calls{"next", "count ", "next", "count "})) << "no count before the view's";
  find.Found(2);
  EXPECT_EQ(view.Take(), (Calls{"count 1 of 2"})) << "two steps from the first of two wrap to it";
  find.Step(false, false);
  EXPECT_EQ(view.Take(), (Calls{"previous", "count 2 of 2"}));
}

// A closed bar is opened by Step(true, true), but an empty field takes no step. Once text is
// present, the same call steps backward at once.
TEST(FindInPage, F3OpensAClosedBarAndStepsOnlyWithText) {
  RecordingFind view;
  FindInPage find(view, view);
  find.Step(true, true);
  EXPECT_EQ(view.Take(), (Calls{"marking on", "bar shown", "focus field"})) << "an empty field: no step";
  view.text = "q";
  find.Step(false, true);
  EXPECT_EQ(view.Take(), (Calls{"previous", "count "}));
}

// Close on a closed bar makes no calls. On an open bar it finishes the search, turns marking off,
// hides the bar and returns focus to the page, in that order.
TEST(FindInPage, CloseEndsTheSearchAndGivesThePageTheKeyboard) {
  RecordingFind view;
  FindInPage find(view, view);
  find.Close();
  EXPECT_EQ(view.Take(), Calls{}) << "a closed bar closes no further";
  find.Open();
  view.Take();
  find.Close();
  EXPECT_EQ(view.Take(), (Calls{"finish", "marking off", "bar hidden", "focus page"}));
}

// PageLoaded searches again only while the bar is open and the field holds text. The search for
// "q" carries no case flag.
TEST(FindInPage, ANewPageIsSearchedForTheSameTextWhileTheBarIsOpen) {
  RecordingFind view;
  FindInPage find(view, view);
  view.text = "q";
  find.PageLoaded();
  EXPECT_EQ(view.Take(), Calls{}) << "closed bar";
  find.Open();
  view.Take();
  find.PageLoaded();
  EXPECT_EQ(view.Take(), (Calls{"search q"}));
  view.text.clear();
  find.PageLoaded();
  EXPECT_EQ(view.Take(), Calls{}) << "empty field";
}

}  // namespace
}  // namespace vellumar::test
