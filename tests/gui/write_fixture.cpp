// Writes the small fixture encyclopedia to the file named by the first argument, for the GUI tests
// and the GUI benchmark, which run the real executable beside it. The subject index gains a second
// link, to a long article 4 that scrolls and holds words to find.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/fixtures.h"

namespace {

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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_fixture <path of Orrindex.orx>\n";
    return 2;
  }
  vellumar::test::Fixture fixture = vellumar::test::SmallEncyclopedia();
  fixture.articles[4] = LongArticle();
  fixture.titles[4] = "Delta";
  fixture.articles[2670] =
      "<html><body><h1>Subjects Index</h1><a href=\"3.htm\">Gamma</a> <a "
      "href=\"4.htm\">Delta</a></body></html>";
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
