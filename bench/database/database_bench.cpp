// ExtractArticle of typical article sizes (stored entry read into memory, decoded into the page
// file) against a baseline in the same run: the same stored entry decoded memory to memory with
// liblzma's own LZMA-alone decoder. The ratio of the two medians is what the entry read, the file
// output and the streaming decoder cost; BareWrite times the file output alone, with bare C calls.
// DecodeLzmaStream between memory streams separates the decoder from the files. The memory series
// reports what one decode allocates.
#include <benchmark/benchmark.h>
#include <lzma.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/database_writer.h"
#include "database/decoder_memory.h"
#include "database/ulzmadec.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

using test::TempDir;

// An encyclopedia-like page of about `size` bytes: paragraphs of words drawn with a skewed
// frequency from a few thousand made-up words, with headings, links and emphasis, so it compresses
// about as well as real article HTML (roughly 3:1 to 4:1).
std::string ArticleHtml(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  static const char* syllables[] = {"ka", "lo",  "re",  "tan", "mi",  "sor", "ve",  "dul", "an",  "es",
                                    "ti", "gro", "phe", "na",  "quo", "rin", "sta", "um",  "ber", "lex"};
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int j = 0; j < n; ++j) w += syllables[rng() % std::size(syllables)];
    words.push_back(w);
  }
  auto word = [&] {
    // Squaring a uniform draw favours the first words, as natural text favours common words.
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    return words[static_cast<std::size_t>(u * u * u * static_cast<double>(words.size()))];
  };
  std::string html = "<html><head><link rel=stylesheet href=\"orrindex.css\"><title>" + word() +
                     "</title></head><body><h1>" + word() + " " + word() + "</h1>\n";
  while (html.size() < size) {
    if (rng() % 12 == 0) html += "<h2>" + word() + " " + word() + "</h2>\n";
    html += "<p>";
    const int sentences = 2 + static_cast<int>(rng() % 5);
    for (int s = 0; s < sentences; ++s) {
      const int length = 6 + static_cast<int>(rng() % 14);
      for (int k = 0; k < length; ++k) {
        const unsigned r = rng() % 40;
        if (r == 0)
          html += "<a href=\"" + std::to_string(1 + rng() % 9000) + ".htm\">" + word() + "</a>";
        else if (r == 1)
          html += "<i>" + word() + "</i>";
        else
          html += word();
        html += k + 1 < length ? " " : ". ";
      }
    }
    html += "</p>\n";
  }
  html += "</body></html>\n";
  return html;
}

struct Setup {
  explicit Setup(std::size_t size) : html(ArticleHtml(size, static_cast<unsigned>(size))) {
    DatabaseContent c;
    c.titlesBlock = TitlesBlock("", {"Style", "Article"});
    c.articles = {EncodeLzma("body { margin: 0 }"), EncodeLzma(html)};
    entry = c.articles[1];
    const std::string file = folder.path() + "Orrindex.orx";
    std::ofstream(file, std::ios::binary) << BuildDatabase(c);
    database.Open(file);
    target = folder.path() + "1.htm";
  }
  TempDir folder;
  std::string html;
  std::string entry;  // the stored LZMA stream of article 1
  Database database;
  std::string target;
};

Setup& Shared(std::size_t size) {
  static std::map<std::size_t, std::unique_ptr<Setup>> setups;
  auto& s = setups[size];
  if (!s) s = std::make_unique<Setup>(size);
  return *s;
}

bool SameAsFile(const std::string& path, const std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == bytes;
}

void SetBytes(benchmark::State& state, const Setup& s) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.html.size()));
  state.counters["stored"] = static_cast<double>(s.entry.size());
}

// As ShowArticle runs it: the clean-up before it has deleted the old page file (outside the timing).
void BM_ExtractArticle(benchmark::State& state) {
  Setup& s = Shared(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(s.target.c_str());
    state.ResumeTiming();
    s.database.ExtractArticle(1, s.target);
  }
  if (!SameAsFile(s.target, s.html)) state.SkipWithError("decoded page differs");
  SetBytes(state, s);
}

// Over a page file that is still there: emptying a file that has data costs a flush on some file
// systems (ext4 writes such a file back on close), which this shows.
void BM_ExtractArticleReplacingTheTarget(benchmark::State& state) {
  Setup& s = Shared(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) s.database.ExtractArticle(1, s.target);
  if (!SameAsFile(s.target, s.html)) state.SkipWithError("decoded page differs");
  SetBytes(state, s);
}

// The page file alone, written with bare C calls as ExtractArticle's timing sees it (the old file
// removed outside the timing): with the baseline it is the least ExtractArticle could take here.
void BM_BareWrite(benchmark::State& state) {
  Setup& s = Shared(static_cast<std::size_t>(state.range(0)));
  const std::string target = s.folder.path() + "bare.htm";
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(target.c_str());
    state.ResumeTiming();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(target.c_str(), "wb"), &std::fclose);
    if (!f || std::fwrite(s.html.data(), 1, s.html.size(), f.get()) != s.html.size()) {
      state.SkipWithError("the bare file could not be written");
      break;
    }
  }
  SetBytes(state, s);
}

// The baseline: liblzma's LZMA-alone decoder, stored bytes in memory to a buffer in memory.
void BM_DecodeInMemoryBaseline(benchmark::State& state) {
  Setup& s = Shared(static_cast<std::size_t>(state.range(0)));
  std::string out(s.html.size(), '\0');
  for (auto _ : state) {
    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&z, UINT64_MAX) != LZMA_OK) state.SkipWithError("decoder init");
    z.next_in = reinterpret_cast<const std::uint8_t*>(s.entry.data());
    z.avail_in = s.entry.size();
    z.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    z.avail_out = out.size();
    const lzma_ret ret = lzma_code(&z, LZMA_FINISH);
    lzma_end(&z);
    if (ret != LZMA_STREAM_END && ret != LZMA_OK) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != s.html) state.SkipWithError("decoded page differs");
  SetBytes(state, s);
}

void BM_DecodeLzmaStreamInMemory(benchmark::State& state) {
  Setup& s = Shared(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    MemoryStream in(s.entry);
    MemoryStream out;
    if (!DecodeLzmaStream(in, out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.Bytes().data());
  }
  SetBytes(state, s);
}

// One decode whose header claims the largest dictionary the format allows (2 GiB - 1) for a page of
// the given size: the counter gives the most bytes the decoder held at once (decoder state,
// dictionary, I/O buffers), counted by the allocator every decode goes through.
void BM_DecodeMemoryWithHugeDictionaryClaim(benchmark::State& state) {
  const std::string html = ArticleHtml(static_cast<std::size_t>(state.range(0)), 7);
  LzmaOptions options;
  options.declareSize = state.range(1) != 0;
  options.lc = static_cast<int>(state.range(2));
  std::string stream = EncodeLzma(html, options);
  SetStreamDictionarySize(stream, 0x7FFFFFFF);
  ResetDecoderMemoryPeak();
  for (auto _ : state) {
    MemoryStream in(stream);
    MemoryStream out;
    if (!DecodeLzmaStream(in, out) || out.Bytes() != html) state.SkipWithError("decode failed");
  }
  state.counters["decoder_peak_bytes"] = static_cast<double>(DecoderMemoryUse().peak);
}

constexpr std::int64_t kSizes[] = {2 << 10, 20 << 10, 40 << 10, 60 << 10, 200 << 10};

void Sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t size : kSizes) b->Arg(size);
}

BENCHMARK(BM_ExtractArticle)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractArticleReplacingTheTarget)->Arg(40 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWrite)->Arg(20 << 10)->Arg(40 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeInMemoryBaseline)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeLzmaStreamInMemory)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
// Arguments: page size, declared size (1) or end marker only (0), lc (8 takes the SDK decoder).
BENCHMARK(BM_DecodeMemoryWithHugeDictionaryClaim)
    ->Args({40 << 10, 1, 3})
    ->Args({40 << 10, 1, 8})
    ->Args({40 << 10, 0, 3})
    ->Args({1 << 20, 1, 3})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
