#pragma once
// `orx import`'s work: recognises the kind of a source from its bytes, builds the collection and
// writes it through the streaming writer. The output appears under its name only when complete.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "import/source_error.h"

namespace vellumar::import {

enum class SourceKind { Zim, DictdIndex, DictdData, Unknown };

// Reads the first bytes: the ZIM magic number, gzip's (a .dict.dz), an index line (headword, tab,
// two dictd numbers) or plain dictionary text. Throws SourceError for a file that cannot be read or
// is empty.
SourceKind RecogniseSource(const std::string& path);

// The .index and the data (.dict or .dict.dz) of a dictionary given by either file.
struct DictdFiles {
  std::string index;
  std::string data;
};
// Throws SourceError naming what is missing.
DictdFiles FindDictdFiles(const std::string& path, SourceKind kind);

struct ImportOptions {
  std::size_t limit = SIZE_MAX;
  unsigned threads = 0;  // compression threads; 0: every core
  // Entries larger than this are left out (counted): the reader refuses larger pages.
  std::uint64_t pageLimit = std::uint64_t{32} << 20;
  // Called as pages go out with (done, total).
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct ImportSummary {
  SourceKind kind = SourceKind::Unknown;
  std::size_t entries = 0;   // articles made from the source's entries
  std::size_t articles = 0;  // every article, index pages and style sheet included
  std::size_t images = 0;
  std::size_t links = 0;
  std::size_t plainLinks = 0;
  std::map<std::string, std::size_t> skipped;  // reason -> count
  std::uintmax_t bytes = 0;
};

// Throws SourceError (the source), FormatLimitError (the format's limits) and FileError (the
// output); in every case nothing is left under `output`.
ImportSummary Import(const std::string& source, const std::string& output, const ImportOptions& options);

// "12 articles (9 entries), 3 images, 40 links; skipped: 2 entries with an unsafe path"
std::string SummaryLine(const ImportSummary& summary);

}  // namespace vellumar::import
