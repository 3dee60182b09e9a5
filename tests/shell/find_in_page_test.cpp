#include "app/shell/find_in_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vellumar::test {
namespace {

struct CaseRule {
  const char* label;
  std::string text;
  bool matchCase;
};

void PrintTo(const CaseRule& c, std::ostream* os) { *os << c.label; }

class SmartCase : public ::testing::TestWithParam<CaseRule> {};

TEST_P(SmartCase, MatchesCaseOnlyWhenTheTextHoldsACapital) {
  EXPECT_EQ(FindMatchesCase(GetParam().text), GetParam().matchCase);
}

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
  struct Case {
    int steps;  // +1 Next, -1 Previous, before the count
    int total;
    std::string shown;
  };
  for (const Case& c : {Case{2, 5, "3 of 5"}, Case{-1, 5, "5 of 5"}, Case{7, 3, "2 of 3"},
                        Case{-4, 3, "3 of 3"}, Case{3, 0, "No matches"}, Case{0, 4, "1 of 4"}}) {
    MatchCounter counter;
    counter.Found(9);  // an earlier search's count
    counter.Next();
    counter.Searching();
    EXPECT_EQ(counter.Text(), "") << "no count of the new search yet";
    for (int i = 0; i < std::abs(c.steps); ++i) c.steps > 0 ? counter.Next() : counter.Previous();
    counter.Found(c.total);
    EXPECT_EQ(counter.Text(), c.shown) << c.steps << " steps, " << c.total << " matches";
    counter.Next();  // and once counted, a step moves at once
    if (c.total > 0) {
      EXPECT_NE(counter.Text(), c.shown);
    }
  }
}

}  // namespace
}  // namespace vellumar::test
