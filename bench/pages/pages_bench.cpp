// ShowArticle for a typical article with pictures (about 40 KB of HTML, three 30 KB images) against
// the bare work: decoding the same entry from memory to memory and copying the image bytes. A third
// series times the page folder's file work alone, done with bare C calls: with the bare work it is
// the least ShowArticle could take on this machine's file system.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "database/database_writer.h"
#include "database/ulzmadec.h"
#include "pages/article_page.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

constexpr int kArticle = 123;
constexpr int kImages[] = {7, 8, 9};

std::string ArticleHtml() {
  static const char* const kWords[] = {"the",     "computer",  "memory", "of",   "a",
                                       "program", "language",  "system", "data", "which",
                                       "network", "is",        "used",   "for",  "protocol",
                                       "and",     "algorithm", "in",     "file", "process"};
  std::mt19937 random(42);
  std::string html = "<html><head><link rel=stylesheet href=\"orrindex.css\"></head><body><h1>Article</h1>";
  int paragraph = 0;
  while (html.size() < 40 * 1024) {
    html += "<p>";
    for (int w = 0; w < 60; ++w) {
      html += kWords[random() % std::size(kWords)];
      html += w % 17 == 5 ? " <a href=\"" + std::to_string(random() % 15000) + ".htm\">link</a> " : " ";
    }
    html += "</p>\n";
    if (paragraph < 3 && html.size() > (paragraph + 1) * 10 * 1024u)
      html += "<img src=\"" + std::to_string(kImages[paragraph++]) + ".jpg\" width=200>";
  }
  return html + "</body></html>";
}

std::string ImageBytes(int n) {
  std::mt19937 random(static_cast<unsigned>(n));
  std::string bytes(30 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct Setup {
  Setup() {
    std::filesystem::create_directory(root + "HTML");

    DatabaseContent content;
    content.articles.resize(kArticle + 1);
    content.articles[0] = EncodeLzma("body { color: black; }");
    content.articles[kArticle] = EncodeLzma(ArticleHtml());
    content.images.resize(10);
    for (int n : kImages) content.images[static_cast<std::size_t>(n)] = ImageBytes(n);
    content.titlesBlock = TitlesBlock("", {});
    content.keywordsBlock = KeywordsBlock("", "", {});
    bytes = BuildDatabase(content);
    std::ofstream(root + "Orrindex.orx", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    database.Open(root + "Orrindex.orx");
  }
  test::TempDir folder;
  const std::string root = folder.path();
  std::string bytes;
  Database database;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void BM_ShowArticle(benchmark::State& state) {
  Setup& s = Shared();
  NullBrowser web;
  PageContext context{s.database, s.root + "HTML/", web, ""};
  const std::string name = std::to_string(kArticle) + ".htm";
  ShowArticle(context, name);
  // A failing page production is swallowed and would be very fast: make sure it really works.
  std::error_code ec;
  if (std::filesystem::file_size(context.PageFolder + name, ec) < 40 * 1024 ||
      !std::filesystem::exists(context.PageFolder + "9.jpg")) {
    state.SkipWithError("the article page was not produced");
    return;
  }
  for (auto _ : state) ShowArticle(context, name);
  benchmark::DoNotOptimize(context.CurrentPage);
}

void BM_DecodeInMemoryAndCopyImages(benchmark::State& state) {
  Setup& s = Shared();
  Database memory(std::make_unique<MemoryStream>(s.bytes));
  for (auto _ : state) {
    MemoryStream input(memory.ArticleEntry(kArticle));
    MemoryStream output;
    benchmark::DoNotOptimize(DecodeLzmaStream(input, output));
    for (int n : kImages) {
      std::string copy = memory.ImageEntry(n);
      benchmark::DoNotOptimize(copy.data());
    }
  }
}

// The file work ShowArticle cannot do without, with bare C calls: remove the last page's four files
// and write the same bytes into four new ones.
void BM_BareFileWork(benchmark::State& state) {
  Setup& s = Shared();
  const std::string folder = s.root + "bare/";
  std::filesystem::create_directory(folder);
  const std::string page = ArticleHtml();
  const std::string names[] = {"123.htm", "7.jpg", "8.jpg", "9.jpg"};
  const std::string bytes[] = {page, ImageBytes(7), ImageBytes(8), ImageBytes(9)};
  auto write = [&] {
    for (int i = 0; i < 4; ++i) {
      const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen((folder + names[i]).c_str(), "wb"),
                                                              &std::fclose);
      if (!f || std::fwrite(bytes[i].data(), 1, bytes[i].size(), f.get()) != bytes[i].size()) return false;
    }
    return true;
  };
  if (!write()) {
    state.SkipWithError("the bare files could not be written");
    return;
  }
  for (auto _ : state) {
    for (const std::string& name : names) std::remove((folder + name).c_str());
    write();
  }
}

BENCHMARK(BM_BareFileWork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeInMemoryAndCopyImages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowArticle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
