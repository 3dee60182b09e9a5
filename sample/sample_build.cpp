// The sample's own part of the dictd import: what it says about itself and the dictionary's
// copyright, and its pictures.
#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "sample/foldoc.h"

namespace vellumar::sample {
namespace {

// Compresses the pages on up to four threads, using at least one when the hardware count is
// reported as zero. Worker w takes pages w, w + workers, and so on; with 4 workers and 10 pages,
// worker 1 does 1, 5 and 9. Each thread writes only its own slots of `stored`, so no lock is
// needed, and the result keeps page order.
std::vector<std::string> CompressAll(const std::vector<std::string>& pages) {
  std::vector<std::string> stored(pages.size());
  const LzmaOptions options = SampleEncoderOptions();
  const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> errors(workers);
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      try {
        for (std::size_t i = w; i < pages.size(); i += workers) stored[i] = EncodeLzma(pages[i], options);
      } catch (...) {
        errors[w] = std::current_exception();
      }
    });
  }
  // Every thread is joined before any rethrow, since destroying a joinable std::thread terminates
  // the program. The first failure in worker order is rethrown and any others are dropped.
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  return stored;
}

}  // namespace

// Used by CompressAll here and by make_sample's file writer, so both compress with the same
// settings. Only the dictionary size, 262144 bytes, is set; the other fields keep LzmaOptions'
// defaults.
LzmaOptions SampleEncoderOptions() {
  LzmaOptions options;
  // Pages are small; a small dictionary keeps the encoder's set-up cheap for thousands of them.
  options.dictionarySize = 1u << 18;
  return options;
}

DictdOptions SampleOptions(std::string packageCopyright, std::vector<SampleImage> images) {
  DictdOptions options;
  CollectionText& text = options.text;
  text.styleSheetHeading = "Pages of the Free On-line Dictionary of Computing sample.";
  text.name = "the Free On-line Dictionary of Computing";
  text.aboutTitle = "About this collection / Copyright";
  text.titlesItem0 = "FOLDOC sample titles";
  // Capitals keep items 0 and 1 from ever matching a typed word.
  text.keywordsItem0 = "FOLDOC";
  text.keywordsItem1 = "KEYWORDS";
  text.preamble = "Vellumar database: sample from the Free On-line Dictionary of Computing (GNU FDL)\n";
  options.pictures = std::move(images);
  // About this collection, with the dictionary's notice and the package's copyright.
  options.about = [copyright = std::move(packageCopyright)](const DictdInfo& info, const Lookup& lookup,
                                                            const Resolver& resolve) {
    std::string body =
        "<p>This collection is the Free On-line Dictionary of Computing (FOLDOC), edited by Denis Howe, "
        "as the Debian package dict-foldoc distributes it. Every definition of the dictionary is one "
        "article here; its cross-references became links, and the subject and title indexes were "
        "made from the entries themselves. The text of the definitions is unchanged.</p>\n";
    if (!info.shortName.empty())
      body += "<p class=\"edition\">Edition: " + EscapeHtml(info.shortName) + "</p>\n";
    body += "<h2>The dictionary's notice</h2>\n";
    // The dictionary's info text goes through the same entry parser and renderer as the
    // definitions, so its cross-references become links too.
    body += RenderBody(ParseEntry(info.infoText).body, resolve);
    body += "<h2>Copyright and licence</h2>\n";
    body += "<p>The dictionary is distributed under the GNU Free Documentation License";
    // The licence link is added only when the dictionary has that headword; its target uses the
    // "N.htm" article page form.
    if (const auto gfdl = lookup("gnu free documentation license")) {
      body += " (its text: <a href=\"" + std::to_string(*gfdl) + ".htm\">GNU Free Documentation License</a>)";
    }
    body += "; so is this collection. The package's copyright file reads:</p>\n";
    body += "<pre>" + EscapeHtml(copyright) + "</pre>\n";
    body += "<p>The pictures of this collection were drawn by the program that built it.</p>\n";
    return body;
  };
  return options;
}

// Positional initialisation, so this order must follow SampleStats' field order (entries become
// definitions, pictures become images). Reordering either struct would shift the values without
// any error.
SampleStats ToSampleStats(const DictdStats& stats) {
  const CollectionStats& c = stats.collection;
  return {c.entries, c.articles, c.pictures, c.keywords, c.links, c.unresolvedReferences, c.subjectPages};
}

// Runs the same dictd import as make_sample, but a MemorySink gathers the pages and images.
// Compression is done here by CompressAll rather than by a file writer.
SampleResult BuildSample(const SampleInput& input) {
  SampleResult result;
  MemorySink sink;
  DictdStats stats;
  const DatabaseLists lists = BuildDictd(input.indexText, MemoryDictData(input.dictText),
                                         SampleOptions(input.packageCopyright, input.images), sink, stats);
  DatabaseContent& content = result.content;
  content.titlesBlock = lists.titlesBlock;
  content.keywordsBlock = lists.keywordsBlock;
  content.postings = lists.postings;
  content.preamble = lists.preamble;
  // Must run before the move below, which empties sink.pages; result.pages keeps the uncompressed
  // texts.
  content.articles = CompressAll(sink.pages);
  content.images = std::move(sink.images);
  result.pages = std::move(sink.pages);
  result.stats = ToSampleStats(stats);
  return result;
}

}  // namespace vellumar::sample
