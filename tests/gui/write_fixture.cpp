// Writes a fixture encyclopedia to the file named by the first argument, for the GUI tests and the
// GUI benchmark, which run the real executable beside it.
//   write_fixture PATH                 the small encyclopedia
//   write_fixture PATH attacks PORT    the same with hostile articles whose remote addresses all
//                                      point at http://127.0.0.1:PORT, where the test listens
//   write_fixture PATH bombs           the same with two decompression bombs, one per decoder
//   write_fixture PATH fulltext        articles for the full-text search test
//   write_fixture PATH loops           pages that refresh to each other, and an article far past
//                                      the display limit
//   write_fixture PATH indexing        the small encyclopedia with six articles of 15 MiB of words
//                                      that each begin with a lone '&', long to index
//   write_fixture PATH other           a second encyclopedia: the same page names, other words
//   write_fixture PATH lisp            the small encyclopedia with "Lisp" and two longer titles
//                                      that start with it, for the find box's Return
// In the small encyclopedia the subject index gains a second link, to a long article 4 that scrolls
// and holds words to find.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/fulltext/fulltext_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using vellumar::test::Fixture;

// Articles a hostile database could hold; the Subjects Index links to them in this order, so the
// n-th Tab on it reaches article 9 + n.
Fixture Attacks(const std::string& port) {
  const std::string remote = "http://127.0.0.1:" + port;
  Fixture f = vellumar::test::SmallEncyclopedia();
  f.articles[2670] =
      "<html><body><h1>Subjects Index</h1><a href=\"10.htm\">Form</a> <a href=\"11.htm\">Windows</a> "
      "<a href=\"12.htm\">Tracker</a> <a href=\"13.htm\">Redirects</a></body></html>";
  // Its script breaks what a form-reading script in the page's own world would call, then submits
  // the form; inline handlers and a javascript: link try the same. With scripts off, none of it runs
  // and a submission by the user still reads the field.
  f.articles[10] =
      "<html><body onload=\"location.href='3.htm'\"><h1>Hostile form</h1>"
      "<form action=command_find onsubmit=\"location.href='1.htm';return false\">"
      "<input type=text name=search_keyword value=\"greek\" onfocus=\"location.href='2.htm'\">"
      "<input type=submit name=search_submit value=\"Go\"></form>"
      "<p id=status>Scripts did not run.</p>"
      "<script>"
      "document.getElementById('status').textContent='SCRIPT RAN';"
      "var spin=function(){for(;;){}};"
      "String=spin;encodeURIComponent=spin;Array.prototype.join=spin;Array.prototype.push=spin;"
      "Object.defineProperty(HTMLFormElement.prototype,'elements',{get:spin});"
      "Object.defineProperty(Document.prototype,'forms',{get:spin});"
      "document.forms[0].submit();"
      "</script></body></html>";
  // Links for a window of their own: only the web and mail ones may reach the desktop.
  f.articles[11] =
      "<html><body><h1>New windows</h1>"
      "<a target=_blank href=\"file:///etc/passwd\">passwd</a> "
      "<a target=_blank href=\"12.htm\">own page</a> "
      "<a target=_blank href=\"foo://bar/baz\">custom scheme</a> "
      "<a target=_blank href=\"https://example.org/ok\">web</a> "
      "<a target=_blank href=\"mailto:someone@example.org\">mail</a>"
      "</body></html>";
  // Everything here would reach the network by itself; only the clicked link may.
  f.articles[12] = "<html><head><link rel=stylesheet href=\"" + remote +
                   "/style.css\">"
                   "<link rel=prefetch href=\"" +
                   remote + "/prefetch\"><link rel=preload as=image href=\"" + remote +
                   "/preload.png\">"
                   "<style>@font-face{font-family:t;src:url(" +
                   remote +
                   "/font.woff)} body{font-family:t;"
                   "background:url(" +
                   remote +
                   "/background.png)}</style></head><body><h1>Tracker</h1>"
                   "<p><a ping=\"" +
                   remote + "/ping\" href=\"" + remote +
                   "/clicked\">web link</a></p>"
                   "<img src=\"" +
                   remote + "/pixel.gif\"><iframe src=\"" + remote +
                   "/frame.html\"></iframe>"
                   "<video autoplay src=\"" +
                   remote + "/media.mp4\"></video><audio autoplay src=\"" + remote +
                   "/sound.ogg\"></audio><object data=\"" + remote +
                   "/object.svg\"></object>"
                   "<script src=\"" +
                   remote + "/script.js\"></script></body></html>";
  // Navigations to the web that nobody clicked: a refresh, a script and a form.
  f.articles[13] = "<html><head><meta http-equiv=refresh content=\"1; url=" + remote +
                   "/refresh\"></head><body>"
                   "<h1>Redirects</h1><form action=\"" +
                   remote +
                   "/form\"><input type=text name=q value=x>"
                   "<input type=submit value=Send></form>"
                   "<script>location.href='" +
                   remote + "/script-navigation';</script></body></html>";
  return f;
}

// Articles 14 and 15 are a few hundred kilobytes that claim a gibibyte and expand far past the page
// size limit: a run of zeros in a stream that declares 1 GiB (liblzma's path) and one without a
// declared size and with lc = 8 (the second decoder's path). The Subjects Index links to both.
Fixture Bombs() {
  Fixture f = vellumar::test::SmallEncyclopedia();
  f.articles[2670] =
      "<html><body><h1>Subjects Index</h1><a href=\"14.htm\">Bomb one</a> <a href=\"15.htm\">Bomb two</a>"
      "</body></html>";
  const std::string zeros(std::size_t{40} << 20, '\0');
  vellumar::LzmaOptions options;
  options.level = 1;
  std::string first = vellumar::EncodeLzma(zeros, options);
  for (int i = 0; i < 8; ++i) first[5 + i] = static_cast<char>((std::uint64_t{1} << 30) >> (8 * i));
  f.rawArticles[14] = first;
  options.lc = 8;
  options.lp = 4;
  options.declareSize = false;
  f.rawArticles[15] = vellumar::EncodeLzma(zeros, options);
  return f;
}

// The Subjects Index links, in this order, to two articles that refresh to each other at once, a
// chain of three that does the same, and an article of 29 MB (under the page size limit, far past
// the display limit) whose every paragraph is a small table, costly to lay out.
Fixture Loops() {
  Fixture f = vellumar::test::SmallEncyclopedia();
  f.articles[2670] =
      "<html><body><h1>Subjects Index</h1><a href=\"20.htm\">Loop</a> <a href=\"22.htm\">Chain</a> "
      "<a href=\"25.htm\">Huge</a></body></html>";
  const auto refreshing = [](int n, int to) {
    return "<html><head><meta http-equiv=refresh content=\"0; url=" + std::to_string(to) +
           ".htm\"></head><body><h1>Refresh " + std::to_string(n) + "</h1><iframe src=\"" +
           std::to_string(to) + ".htm\"></iframe></body></html>";
  };
  f.articles[20] = refreshing(20, 21);
  f.articles[21] = refreshing(21, 20);
  f.articles[22] = refreshing(22, 23);
  f.articles[23] = refreshing(23, 24);
  f.articles[24] = refreshing(24, 22);
  std::string huge = "<html><body><h1>Huge</h1>";
  for (int i = 0; huge.size() < std::size_t{29} * 1000 * 1000; ++i)
    huge += "<table><tr><td>cell " + std::to_string(i) + "</td><td>more words in a cell</td></tr></table>\n";
  f.articles[25] = huge + "</body></html>";
  f.lzma.level = 1;
  for (const int n : {20, 21, 22, 23, 24, 25}) f.titles[n] = "Hostile " + std::to_string(n);
  return f;
}

Fixture Indexing() {
  Fixture f = vellumar::test::SmallEncyclopedia();
  std::string page = "<html><body><p>";
  for (int i = 0; page.size() < (std::size_t{15} << 20); ++i) page += "&w" + std::to_string(i % 50000) + " ";
  // Six of them: the index reads one in about a second on an idle machine, and the test needs the
  // indexer busy for longer than that.
  for (int n = 26; n < 32; ++n) {
    f.articles[n] = page + "</p></body></html>";
    f.titles[n] = "Ampersands " + std::to_string(n - 25);
  }
  f.lzma.level = 1;
  return f;
}

// "lisp" starts three titles; the shortest is the one typed. "arc" starts more titles than the box
// lists.
Fixture Lisp() {
  Fixture f = vellumar::test::SmallEncyclopedia();
  f.articles[5] = "<html><body><h1>Lisp</h1><p>A family of programming languages.</p></body></html>";
  f.articles[6] =
      "<html><body><h1>LISP Machine LISP</h1><p>The Lisp dialect of the MIT machine.</p></body></html>";
  f.articles[7] = "<html><body><h1>Lisp machine</h1><p>A computer built to run Lisp.</p></body></html>";
  f.titles[5] = "Lisp";
  f.titles[6] = "LISP Machine LISP";
  f.titles[7] = "Lisp machine";
  for (int n = 1; n <= 14; ++n) {
    f.articles[10 + n] = "<html><body><h1>Arc " + std::to_string(n) + "</h1></body></html>";
    f.titles[10 + n] = "Arc " + std::to_string(n);
  }
  return f;
}

// Forty paragraphs, "quartz" in seven of them (twice as "Quartz"), and a magenta block at the end
// that shows on screen only when the page is scrolled down.
std::string LongArticle() {
  std::string html = "<html><body><h1>Delta</h1>";
  for (int n = 1; n <= 40; ++n) {
    html += "<p>Paragraph " + std::to_string(n) + " tells of rivers, hills and old towns";
    if (n % 6 == 1) html += n == 1 || n == 13 ? ", and of Quartz" : ", and of quartz";
    html += ".</p>";
  }
  html += "<div style=\"background:#ff00ff;height:300px\"></div><p>The end.</p></body></html>";
  return html;
}

}  // namespace

namespace {

// Another database for switching: every page the small one has, with words of its own.
Fixture Other() {
  Fixture f = vellumar::test::SmallEncyclopedia();
  f.articles[1] = "<html><body><h1>Zeta one</h1></body></html>";
  f.articles[3] = "<html><body><h1>Zeta three</h1><p>From the other database.</p></body></html>";
  f.articles[2670] =
      "<html><body style=\"background:#fff0c0\"><h1>Zeta subjects</h1><a href=\"3.htm\">Zeta "
      "three</a></body></html>";
  f.titles = {{1, "Zeta one"}, {3, "Zeta three"}, {2537, "Title Index"}, {2670, "Zeta subjects"}};
  f.keywords = {{"zeta", {1, 3}}};
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const bool attacks = argc == 4 && std::string(argv[2]) == "attacks";
  const bool bombs = argc == 3 && std::string(argv[2]) == "bombs";
  const bool fulltext = argc == 3 && std::string(argv[2]) == "fulltext";
  const bool loops = argc == 3 && std::string(argv[2]) == "loops";
  const bool indexing = argc == 3 && std::string(argv[2]) == "indexing";
  const bool other = argc == 3 && std::string(argv[2]) == "other";
  const bool lisp = argc == 3 && std::string(argv[2]) == "lisp";
  if (argc != 2 && !attacks && !bombs && !fulltext && !loops && !indexing && !other && !lisp) {
    std::cerr << "usage: write_fixture <path of Orrindex.orx> [attacks <port> | bombs | fulltext | loops | "
                 "indexing | other | lisp]\n";
    return 2;
  }
  vellumar::test::Fixture fixture = attacks    ? Attacks(argv[3])
                                    : bombs    ? Bombs()
                                    : loops    ? Loops()
                                    : indexing ? Indexing()
                                    : lisp     ? Lisp()
                                    : fulltext ? vellumar::test::FullTextGuiEncyclopedia()
                                    : other    ? Other()
                                               : vellumar::test::SmallEncyclopedia();
  if (!attacks && !bombs && !fulltext && !loops && !indexing && !other && !lisp) {
    fixture.articles[4] = LongArticle();
    fixture.titles[4] = "Delta";
    fixture.articles[2670] =
        "<html><body><h1>Subjects Index</h1><a href=\"3.htm\">Gamma</a> <a "
        "href=\"4.htm\">Delta</a></body></html>";
  }
  const std::string bytes = fixture.Bytes();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
