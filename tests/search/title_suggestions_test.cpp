/*
 * Tests the suggestion code that finds article titles as text is typed. FoldForMatching
 * lower-cases text and strips Latin accents from UTF-8 and CP1252 bytes, and TitleAsUtf8 turns
 * stray bytes into UTF-8. TitleSuggester builds from one or more title lists plus an article
 * count, then ranks hits on the typed text: prefix hits come before word-prefix hits, and those
 * come before contained hits, with shorter folded titles first. Article 0 is never suggested.
 * PlainScan applies the same rules by brute force over random titles, and the indexed suggester
 * must agree with it.
 */
#include "search/title_suggestions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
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

// Keeps only the titles, so the ranking cases compare text order alone.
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

// Lets gtest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.label; }

class Folding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Folding, LowerCasesAndStripsLatinAccents) {
  EXPECT_EQ(FoldForMatching(GetParam().text), GetParam().folded);
}

// Blanks, tabs, CR, LF and NUL all fold to one blank; that string is built with an explicit length
// of 8 so that the NUL stays in it. Signs, non-Latin scripts and non-letters pass through
// unchanged. The last case shows that an invalid two-byte sequence is not read as UTF-8: its bytes
// fall back to CP1252 one at a time. The lambda names each instance after its label.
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

// Valid UTF-8 is kept. Bytes that do not form valid UTF-8 are read as CP1252. The last case pins
// what a byte that CP1252 leaves undefined becomes.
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

// limit caps the number of suggestions; expected lists the titles in ranked order.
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
  // The count is the number of articles, and titles at or past it are left out; here it covers
  // every title.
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

// Articles are numbered from kTitles, not from list items.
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
  // With count 3, articles 0 to 2 are in range; article 0 is excluded, so two titles are indexed.
  EXPECT_EQ(suggester.Size(), 2u);

  // A count beyond the list takes what the list has.
  TitleSuggester whole;
  // The list holds only articles 0 and 1, so a count of 65536 indexes just "Alpha".
  whole.Build(TitleList({"Style sheet", "Alpha"}), 65536);
  EXPECT_EQ(Titles(whole.Suggest("al", 20)), std::vector<std::string>{"Alpha"});
  TitleSuggester empty;
  // An empty list indexes nothing and Suggest simply returns no hits.
  empty.Build(StringList{}, 10);
  EXPECT_TRUE(empty.Suggest("a", 5).empty());
}

TEST(TitleSuggester, TitleMayHoldTheSeparatorFreeBytesOfAnyItem) {
  // CR, LF and NUL stay inside a title item; they match as blanks and never join two titles.
  TitleSuggester suggester;
  // The NUL-ended title and "start" are separate items, so "end start" finds neither. CR and LF
  // fold to one blank, so "two lines" matches.
  suggester.Build(TitleList({"Style sheet", std::string("end\0", 4), "start", "two\r\nlines"}), 4);
  EXPECT_TRUE(suggester.Suggest("end start", 5).empty());
  EXPECT_EQ(Titles(suggester.Suggest("two lines", 5)), std::vector<std::string>{"two\r\nlines"});
}

// The suggester keeps indexes so that a keystroke does not look at every title; a plain scan of every
// folded title, ranked by the rules, must give the same answer for any text, limit and lists.
std::vector<std::tuple<TitleMatchKind, std::uint32_t, std::int32_t>> PlainScan(
    const std::vector<std::vector<std::string>>& sources, std::string_view typed, std::size_t limit) {
  std::string needle = FoldForMatching(typed);
  // Only leading blanks are dropped. A trailing blank, as in "bc ", must be matched by a blank in
  // the title, and an all-blank text becomes empty.
  needle.erase(0, needle.find_first_not_of(' '));
  std::vector<std::tuple<TitleMatchKind, std::size_t, std::string, std::uint32_t, std::int32_t>> all;
  if (needle.empty()) return {};
  for (std::uint32_t s = 0; s < sources.size(); ++s) {
    // Starting at 1 skips article 0 in every source.
    for (std::size_t v = 1; v < sources[s].size(); ++v) {
      std::string folded = FoldForMatching(sources[s][v]);
      if (!folded.empty() && folded.back() == ' ') folded.pop_back();
      // Folding collapses runs of blanks, so dropping one character at each end removes any edge
      // blank.
      if (!folded.empty() && folded.front() == ' ') folded.erase(0, 1);
      std::optional<TitleMatchKind> best;
      // Searching again from at + 1 visits every hit, overlapping ones included.
      for (auto at = folded.find(needle); at != std::string::npos; at = folded.find(needle, at + 1)) {
        const auto before = at == 0 ? 'a' : static_cast<unsigned char>(folded[at - 1]);
        // Letters, digits and any byte of 0x80 or above (such as part of an accented letter)
        // continue a word, so a hit after them only counts as contained; a hit after a blank,
        // hyphen or bracket starts a word. For "in" in "linking interpreter", the hits at 1 and 4
        // are contained and the hit at 8 is a word prefix.
        const bool word =
            (before >= 'a' && before <= 'z') || (before >= '0' && before <= '9') || before >= 0x80;
        const TitleMatchKind kind = at == 0 ? TitleMatchKind::Prefix
                                    : word  ? TitleMatchKind::Contains
                                            : TitleMatchKind::WordPrefix;
        // std::min keeps the best kind of hit, which relies on the enum ordering Prefix,
        // WordPrefix, Contains as the expected ranking does.
        best = best ? std::min(*best, kind) : kind;
      }
      if (best) all.emplace_back(*best, folded.size(), folded, s, static_cast<std::int32_t>(v));
    }
  }
  // The tuple order is the ranking: kind, then folded length, then folded text, then source, then
  // article.
  std::sort(all.begin(), all.end());
  std::vector<std::tuple<TitleMatchKind, std::uint32_t, std::int32_t>> ranked;
  // Keeps at most limit entries; a limit of 0 gives nothing.
  for (std::size_t i = 0; i < all.size() && i < limit; ++i)
    ranked.emplace_back(std::get<0>(all[i]), std::get<3>(all[i]), std::get<4>(all[i]));
  return ranked;
}

TEST(TitleSuggester, SeveralListsAgreeWithAPlainScanOfEveryTitle) {
  // Few letters, so that prefixes, word starts and contained texts are all common; blanks, a sign,
  // capitals and an accented letter; three lists with equal titles between them.
  const char* parts[] = {"ab", "ba", "c", "abc", " ", " ", "-", "A", "\xC3\xA9", "ca", "b"};
  std::uint32_t state = 12345;
  // A fixed-seed linear congruential generator makes every run build the same titles; the shift
  // keeps its higher bits.
  const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 16; };
  std::vector<std::vector<std::string>> sources(3);
  std::vector<StringList> lists(3);
  std::vector<TitleSource> built;
  for (std::size_t s = 0; s < sources.size(); ++s) {
    sources[s].push_back("Style sheet");  // article 0, never suggested
    for (int v = 0; v < 700; ++v) {
      std::string title;
      // Each title joins 1 to 6 parts. Blank appears twice in parts, so runs of blanks are common.
      for (std::uint32_t p = 1 + next() % 6; p > 0; --p) title += parts[next() % std::size(parts)];
      sources[s].push_back(title);
    }
    lists[s] = TitleList(sources[s]);
  }
  for (std::size_t s = 0; s < sources.size(); ++s)
    built.push_back({&lists[s], static_cast<std::int64_t>(sources[s].size())});
  TitleSuggester suggester;
  // A match's source is the index of its list in built, which PlainScan reproduces through s.
  suggester.Build(built);
  const char* typed[] = {"a",
                         "b",
                         "c",
                         "ab",
                         "ba",
                         "bab",
                         "abca",
                         "cab",
                         " ab",
                         "-",
                         "-a",
                         "a b",
                         "b -",
                         "e",
                         "E",
                         "\xC3\xA9\x62",  // "éb"
                         "abcab",
                         "zz",
                         "A-",
                         "cc",
                         "bc ",
                         "ab ab",
                         "aca",
                         "b-ab",
                         "ca",
                         "a c",
                         "ababab"};
  int compared = 0;
  for (const char* text : typed) {
    // The limits run from 1 past the 2100 titles in all, so full result sets are compared too.
    for (const std::size_t limit : {1u, 3u, 10u, 40u, 300u, 5000u}) {
      std::vector<std::tuple<TitleMatchKind, std::uint32_t, std::int32_t>> got;
      for (const TitleMatch& m : suggester.Suggest(text, limit))
        got.emplace_back(m.kind, m.source, m.article);
      EXPECT_EQ(got, PlainScan(sources, text, limit)) << "typed \"" << text << "\", limit " << limit;
      // Counts comparisons with hits, so the final check fails if the random titles stop producing
      // matches.
      compared += !got.empty();
    }
  }
  EXPECT_GT(compared, 120) << "most texts match something";
}

}  // namespace
}  // namespace vellumar
