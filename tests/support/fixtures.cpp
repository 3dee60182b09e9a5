/*
 * Turns a Fixture description into the database writer's input and supplies the small databases
 * the tests open. Articles are laid out densely from slot 0, which holds the style sheet, up to
 * the highest number in either article map, with the gaps left empty; images get the same
 * treatment. Titles fill a parallel list, and keywords split into two lists kept in the same
 * order. OpenOnDisk writes the built bytes to a file before opening it.
 */
#include "tests/support/fixtures.h"

#include <algorithm>

#include "tests/support/temp_dir.h"

namespace vellumar::test {

DatabaseContent Fixture::Content() const {
  DatabaseContent c;
  int lastArticle = 0;
  // Both maps are ordered, so rbegin gives the highest number; with neither set, the list has one
  // slot, the style sheet.
  if (!articles.empty()) lastArticle = std::max(lastArticle, articles.rbegin()->first);
  if (!rawArticles.empty()) lastArticle = std::max(lastArticle, rawArticles.rbegin()->first);
  // Example: articles 1 and 3 give four slots, with slot 2 left empty.
  c.articles.resize(static_cast<std::size_t>(lastArticle) + 1);
  c.articles[0] = EncodeLzma(styleSheet, lzma);
  for (const auto& [n, html] : articles) c.articles[static_cast<std::size_t>(n)] = EncodeLzma(html, lzma);
  // Raw bytes are written after the encoded ones, so a number present in both maps keeps its raw
  // bytes.
  for (const auto& [n, raw] : rawArticles) c.articles[static_cast<std::size_t>(n)] = raw;

  if (!images.empty()) {
    c.images.resize(static_cast<std::size_t>(images.rbegin()->first) + 1);
    for (const auto& [n, bytes] : images) c.images[static_cast<std::size_t>(n)] = bytes;
  }

  std::vector<std::string> titleOfArticle(static_cast<std::size_t>(lastArticle) + 1);
  for (const auto& [v, title] : titles)
    if (v <= lastArticle) titleOfArticle[static_cast<std::size_t>(v)] = title;
  c.titlesBlock = TitlesBlock("", titleOfArticle);
  std::vector<std::string> words;
  // Word k and postings k are pushed together, so index k means the same keyword in both lists.
  for (const auto& [word, postings] : keywords) {
    words.push_back(word);
    c.postings.push_back(postings);
  }
  c.keywordsBlock = KeywordsBlock("", "", words);
  return c;
}

Database OpenOnDisk(const std::string& path, const Fixture& fixture) {
  WriteFileBytes(path, fixture.Bytes());
  Database database;
  database.Open(path);
  return database;
}

std::string FakeJpeg(int n) {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  // For n = 2 the middle is "image-2" followed by five 'c' characters (2 % 7 + 3 copies of 'a' +
  // 2).
  bytes += "image-" + std::to_string(n) +
           std::string(static_cast<std::size_t>(n % 7 + 3), static_cast<char>('a' + n % 26));
  bytes += "\xFF\xD9";
  return bytes;
}

Fixture SmallEncyclopedia() {
  Fixture f;
  f.articles[1] = "<html><body><h1>Alpha</h1><p>See <a href=\"2.htm\">Beta</a>.</p></body></html>";
  f.articles[2] =
      "<html><body><h1>Beta</h1><p><img src=\"1.jpg\" width=10> and <img alt=\"x\" src=\"2.jpg\">"
      " back to <a href=\"1.htm\">Alpha</a></p></body></html>";
  f.articles[3] = "<html><body><h1>Gamma</h1><p>Plain text.</p></body></html>";
  f.articles[2537] = "<html><body><h1>Title Index</h1><a href=\"1.htm\">Alpha</a></body></html>";
  f.articles[2670] = "<html><body><h1>Subjects Index</h1><a href=\"3.htm\">Gamma</a></body></html>";
  f.images[1] = FakeJpeg(1);
  f.images[2] = FakeJpeg(2);
  f.titles = {{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}, {2537, "Title Index"}, {2670, "Subjects Index"}};
  f.keywords = {{"alpha", {1}}, {"greek", {1, 2, 3}}, {"letter", {3, 2}}, {"empty", {}}};
  return f;
}

}  // namespace vellumar::test
