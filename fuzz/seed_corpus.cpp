// Writes the seed corpora of the fuzz targets from the test fixtures, so no binary seed is kept in
// the tree: vellumar_fuzz_seeds FOLDER fills FOLDER/<target>/ (existing seeds are overwritten).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/database_writer.h"
#include "database/format.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fixtures.h"

namespace {
namespace fs = std::filesystem;
using vellumar::LzmaOptions;

// Writes numbered seed files into root/target. Numbering starts at 1 for each Corpus, so running
// again over the same folder overwrites earlier seeds of the same number.
class Corpus {
 public:
  Corpus(const fs::path& root, const std::string& target) : folder_(root / target) {
    fs::create_directories(folder_);
  }
  void Add(const std::string& bytes) {
    // The temporary ofstream is closed at the end of the statement. Binary mode keeps NUL, CR and
    // LF bytes unchanged.
    std::ofstream(folder_ / ("seed-" + std::to_string(++count_)), std::ios::binary) << bytes;
  }

 private:
  fs::path folder_;
  int count_ = 0;
};

// Encoder settings that take both decoders down each of their paths.
std::vector<LzmaOptions> LzmaVariants() {
  LzmaOptions plain;
  LzmaOptions marker;
  // The stream ends with an end marker.
  marker.endMarker = true;
  LzmaOptions unsized;
  // No size is declared, so the decoder must find the end by itself.
  unsized.declareSize = false;
  LzmaOptions wide;  // lc + lp above 4: the SDK decoder, each field at its largest
  wide.lc = 8;
  wide.pb = 4;
  LzmaOptions wideUnsized = wide;
  wideUnsized.declareSize = false;
  // lc 4 plus lp 4 is a sum of 8, still within kFuzzLiteralBits, so the LZMA target's
  // WideLiteralTable filter does not refuse this seed.
  wideUnsized.lc = 4;
  wideUnsized.lp = 4;
  LzmaOptions small;
  // A small dictionary with lc and pb at 0 covers the narrow end of each field.
  small.dictionarySize = 4096;
  small.lc = 0;
  small.pb = 0;
  return {plain, marker, unsized, wide, wideUnsized, small};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    // Without exactly one folder argument, the program prints usage and exits with 2.
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const vellumar::test::Fixture fixture = vellumar::test::SmallEncyclopedia();

  Corpus lzma(root, "lzma_decode");
  for (const LzmaOptions& options : LzmaVariants()) {
    // Each option set encodes two texts of different kinds, the style sheet and article 2. at()
    // throws if the fixture lacks article 2.
    lzma.Add(vellumar::EncodeLzma(fixture.styleSheet, options));
    lzma.Add(vellumar::EncodeLzma(fixture.articles.at(2), options));
  }
  // A long run of one byte followed by repeats gives a highly repetitive stream to decode.
  lzma.Add(vellumar::EncodeLzma(std::string(5000, 'a') + "abcabcabc", LzmaOptions{}));

  // Shapes of hostile databases: titles with a NUL, terminal escapes, line breaks and markup; an
  // article of lone '&'s and pages that refresh to each other.
  vellumar::test::Fixture hostile = fixture;
  // The count of 10 takes the literal through its terminating NUL, so the title keeps its inner
  // NUL. Building it from a const char* would cut it at the first NUL.
  hostile.titles[1] = std::string("nul\0title", 10);
  hostile.titles[2] = "esc\x1b[2J bell\a cr\r lf\n";
  hostile.titles[3] = "<a style=\"position:fixed;inset:0\" href=\"2.htm\">cover</a>";
  // 65,536 lone ampersands come before a named entity, a hexadecimal one and one with many leading
  // zeros.
  hostile.articles[1] = std::string(1u << 16, '&') + "&amp;&#x41;&#x0000000041;";
  hostile.articles[2] = "<meta http-equiv=refresh content=\"0; url=3.htm\"><iframe src=\"3.htm\"></iframe>";
  hostile.articles[3] = "<meta http-equiv=refresh content=\"0; url=2.htm\">";
  // The two index articles are dropped here too, as in the per-option fixtures below.
  hostile.articles.erase(vellumar::kTitleIndexArticle);
  hostile.articles.erase(vellumar::kSubjectsIndexArticle);
  const std::string hostileFile = hostile.Bytes();

  // Both targets get the same seeds, each in its own folder numbered from seed-1.
  for (const char* target : {"database", "database_file"}) {
    Corpus database(root, target);
    database.Add(vellumar::fuzz::TinyDatabaseBytes());
    for (const LzmaOptions& options : LzmaVariants()) {
      vellumar::test::Fixture f = fixture;
      f.articles.erase(vellumar::kTitleIndexArticle);
      f.articles.erase(vellumar::kSubjectsIndexArticle);
      // Each option set re-encodes the whole file's articles, so the database targets meet every
      // decoder path.
      f.lzma = options;
      database.Add(f.Bytes());
    }
    database.Add(hostileFile);
  }

  Corpus images(root, "image_extraction");
  // Each fixture article's HTML is a page text as the extractor sees it.
  for (const auto& [number, html] : fixture.articles) images.Add(html);
  images.Add("<img src=\"1.jpg\"><img src=\"2.jpg\"><img src=\"1.jpg\">");
  // These numbers come in unusual spellings: leading zeros, a plus sign, a doubled extension, a
  // negative number, a '$' prefix and a subfolder path.
  images.Add("<img alt=\"x\"> text <img src=\"0002.jpg\"> <img src=\"+1.jpg.jpg\">");
  images.Add("<img src=\"-1.jpg\"><img src=\"$7FFFFFFF.jpg\"><img src=\"images/1.jpg\">");

  Corpus rules(root, "text_rules");
  for (const char* text : {"123", " -42", "+$1F", "0x7FFFFFFF", "-2147483648", "12.htm", "C:\\page\\12.jpg",
                           "a/b.c", "\x01\x00\x00\x00\x05\x00\x00\x00needle in a haystack with a needle"})
    rules.Add(text);
  // The explicit length of 18 keeps the NUL bytes, so the text_rules target reads index 1 and
  // count 5 on a little-endian machine. The other 10 bytes split into the piece "pie" (10 / 3 = 3
  // bytes) and the haystack "cepiece".
  rules.Add(std::string("\x01\x00\x00\x00\x05\x00\x00\x00piecepiece", 18));

  const std::string tinyFile = vellumar::fuzz::TinyDatabaseBytes();
  Corpus search(root, "search");
  // Each seed is a keyword, a line feed, then the file, matching the search target's split at the
  // first line feed.
  for (const auto& [word, postings] : fixture.keywords) search.Add(word + "\n" + tinyFile);
  search.Add("Greek\n" + tinyFile);
  // An empty keyword before the line feed.
  search.Add("\n" + tinyFile);

  // The fixture's keywords are run again against the hostile file, whose titles hold a NUL,
  // control bytes and markup.
  for (const auto& [word, postings] : fixture.keywords) search.Add(word + "\n" + hostileFile);

  Corpus dispatcher(root, "dispatcher");
  // The full-text addresses carry an escaped NUL, terminal escapes with CR and LF, escaped markup
  // and a run of ampersands.
  for (const char* address : {"fulltext.htm?q=a%00b&start=0", "fulltext.htm?q=%1B%5B2J%07%0D%0A&start=50",
                              "fulltext.htm?q=%3Ca%20style%3D%22position%3Afixed%22%3Ex%3C%2Fa%3E&start=0",
                              "file:///reader/HTML/fulltext.htm?q=%26%26%26%26&start=0"})
    dispatcher.Add(address);
  for (const char* address :
       {"file:///reader/HTML/2.htm", "2.htm", "file://localhost/reader/HTML/0003.htm#top", "1.htm?x=1",
        "file:///reader/HTML/command_find?search_keyword=greek\ngreek", "command_find\nAlpha",
        "http://example.org/1.htm", "file:///reader/HTML/help.html", "file:///a%2Fb/..%2F12.htm",
        "about:blank", "C:\\pages\\2670.htm"})
    dispatcher.Add(address);

  Corpus memory(root, "memory_import");
  // The JSON has markup, escaped quotes and a surrogate pair in a title, a NUL escape, a negative
  // time and an unknown "extra" field.
  memory.Add(
      "{\"format\": \"vellumar-memory\", \"version\": 1,\n  \"bookmarks\": [{\"database\": {\"identity\": "
      "\"db-1\", "
      "\"path\": \"/d/Orrindex.orx\", \"name\": \"Orrindex.orx\"}, \"address\": \"12.htm\", \"title\": "
      "\"<b>Tree</b> \\\"x\\\" \\u00e9\\ud83d\\udcd6\", \"time\": 1765000000}],\n  \"history\": "
      "[{\"address\": "
      "\"fulltext.htm?q=a%20b&start=0\", \"title\": \"\\u0000\\t\", \"time\": -1, \"extra\": [1, 2.5e3, "
      "null]}]}");
  // The memory target also parses its bytes as a page address, so addresses are seeds there too.
  for (const char* address :
       {"history.htm?q=a+b%26c&start=400", "bookmarks.htm?key=k&remove=17", "History.HTM#x"})
    memory.Add(address);

  Corpus address(root, "address");
  for (const char* text :
       {"file:///reader/HTML/2.htm", "file://localhost/C:/x/HTML/fulltext.htm?q=greek+myth&start=50#top",
        "fulltext.htm?q=%22quantum%20computing%22&start=x", "/C:\\pages\\2.htm",
        "2\nsearch_keyword=gr%C3%A9ek&search_submit=Go\n", "0", "1\nno-equals-sign",
        "mailto:someone@example.org", "HTTPS://example.org/", "about:blank", "javascript:x"})
    address.Add(text);

  Corpus query(root, "fulltext_query");
  for (const char* text : {"compiler", "\"quantum computing\"", "comput*", "compiling", "mancala -board",
                           "compilr", "lexer OR parser", "<script>", "zebrafish", "\"machine code", "AND"})
    query.Add(text);

  // The importer's parsers: dictd index text, a NUL, then one entry; and a ZIM page's HTML.
  Corpus dictd(root, "dictd");
  // A dictd index goes first, then a NUL separator, then the entry text. Adding the NUL as a char
  // keeps it, where a literal would end at it.
  dictd.Add(std::string("lisp\tA\tBk\nLisp Machine\tBk\tC\n") + '\0' +
            "Lisp\nLISP\n\n   <language> A {list processing} language, see {Lisp Machine}.\n"
            "   (1958-10-01)\n\n   {Home (http://example.org/)}\n");
  // A malformed index line and an entry with an unclosed brace and nested braces.
  dictd.Add(std::string("a\tZZZZZZZZ\t/\n") + '\0' + "x\n\n   {unclosed <b>&amp; {{}}\n");
  Corpus rewrite(root, "html_rewrite");
  for (const char* page :
       {"<html><head><script>x()</script><style>p{}</style></head><body onload=\"x()\">"
        "<a href=\"A/Lisp\">Lisp</a> <a href=\"../../etc/passwd\">up</a> <a "
        "href=\"https://example.org/\">web</a>"
        "<img src=\"I/pic.png\" srcset=\"a 2x\"><iframe src=\"x\"></iframe></body></html>",
        "<a href=\"Missing%00\">cut</a><a href=\"javascript:alert(1)\">js</a><p style=\"background:url(x)\">",
        "<div <html a=\"1\" b='2' c=3 d>text</div><!-- <script> --><svg><script>y</script></svg>"})
    rewrite.Add(page);
  return 0;
}
