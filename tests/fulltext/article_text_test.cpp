/*
 * Checks PlainText, which turns an HTML page into plain text, against a table of pages and their
 * expected output, and checks that it handles a mebibyte of lone ampersands in well under a
 * second. Each table row becomes one parameterised test named by its label, and the timing test
 * measures elapsed time on a steady clock.
 */
#include "fulltext/article_text.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vellumar {
namespace {

// One table row: label names the generated test and is all PrintTo shows, html is the input and
// text the exact string PlainText must return.
struct TextCase {
  const char* label;
  std::string html;
  std::string text;
};

// Without this overload gtest would print a failing row as raw struct bytes; the label is enough
// to find it in the table.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class PlainTextOf : public ::testing::TestWithParam<TextCase> {};

TEST_P(PlainTextOf, StripsTagsAndDecodesReferences) {
  EXPECT_EQ(PlainText(GetParam().html), GetParam().text);
}

// The last lambda names each instance after its row's label, so labels must be unique and usable
// as test names. SemicolonTooFarAway shows that a reference's ';' must lie within a bounded
// distance of its '&': "&#x000000041;" decodes while the one with one more zero stays as written.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainTextOf,
    ::testing::Values(
        TextCase{"Empty", "", ""}, TextCase{"PlainWords", "just words", "just words"},
        TextCase{"TagsSeparateWords", "<h1>Title</h1><p>first</p><p>second</p>", "Title first second"},
        TextCase{"HeadScriptStyleDropped",
                 "<html><head><title>T</title><style>p{x}</style></head><body>a<script>var s='<b>';</script>b"
                 "<STYLE type=x>q</STYLE>c</body>",
                 "a b c"},
        TextCase{"UnclosedScriptHidesTheRest", "seen<script>unseen", "seen"},
        TextCase{"ScriptPrefixIsNoScript", "<scripture>kept</scripture>", "kept"},
        TextCase{"Comment", "a<!-- <p>hidden</p> -->b", "a b"},
        TextCase{"QuotedGreaterThanInAttribute", "<a title=\"x > y\" href='1.htm'>link</a>", "link"},
        TextCase{"LessThanThatIsNoTag", "1 < 2 and 3<4", "1 < 2 and 3<4"},
        TextCase{"NamedReferences", "AT&amp;T &lt;b&gt; &quot;q&quot; caf&eacute; &copy;",
                 "AT&T <b> \"q\" caf\xC3\xA9 \xC2\xA9"},
        TextCase{"NumericReferences", "&#65;&#x42;&#X43; &#8364; &#x1F600;",
                 "ABC \xE2\x82\xAC \xF0\x9F\x98\x80"},
        TextCase{"BadNumericReferences", "&#0; &#xD800; &#99999999;",
                 "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
        TextCase{"UnknownOrUnterminatedReferencesStay", "&bogus; &amp &#; &#xZZ; & alone",
                 "&bogus; &amp &#; &#xZZ; & alone"},
        TextCase{"SemicolonTooFarAway", "&amp&amp&amp; &#x0000000041; &#x000000041;",
                 "&amp&amp& &#x0000000041; A"},
        TextCase{"WhiteSpaceAndNoBreakSpaceFold", "  a\r\n\t b&nbsp;&nbsp;c \xC2\xA0 d  ", "a b c d"},
        TextCase{"UnclosedTagEndsText", "text <a href=\"x", "text"}),
    [](const auto& p) { return std::string(p.param.label); });

// Every '&' once looked for a ';' through the rest of the page: a mebibyte of them took seconds and
// 16 MiB half an hour. Linear work does a mebibyte in milliseconds; the bound leaves room for a
// loaded machine and a sanitizer build.
TEST(PlainText, AMebibyteOfLoneAmpersandsTakesMilliseconds) {
  // 1u << 20 is 1,048,576 ampersands, none followed by a name and ';', so every one must come
  // through unchanged.
  const std::string page(1u << 20, '&');
  const auto started = std::chrono::steady_clock::now();
  // The trailing "&amp;" proves that references are still decoded after the long run, which is why
  // the expected text ends in a single '&'.
  const std::string text = PlainText(page + "&amp;");
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(text, page + "&");
  // Elapsed time is measured around the PlainText call alone, not the equality check.
  EXPECT_LT(seconds, 1.0);
}

}  // namespace
}  // namespace vellumar
