#pragma once
// A dictd dictionary as a collection: one article per definition (headwords that share a definition
// share its article), numbered in title order, cross-references as links, subjects from the entries'
// "<field>" markers. The data is read entry by entry through the index's offsets, so only the index
// and the entries' titles are held.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/collection.h"

namespace vellumar::import {

// The dictionary's data, decompressed, read by an entry's offset and length.
class DictData {
 public:
  virtual ~DictData() = default;
  virtual std::uint64_t Size() const = 0;
  // The bytes at [offset, offset + length), which the caller has checked lie inside Size().
  virtual std::string Read(std::uint64_t offset, std::uint32_t length) const = 0;
};

class MemoryDictData final : public DictData {
 public:
  explicit MemoryDictData(std::string text) : text_(std::move(text)) {}
  std::uint64_t Size() const override { return text_.size(); }
  std::string Read(std::uint64_t offset, std::uint32_t length) const override {
    return text_.substr(static_cast<std::size_t>(offset), length);
  }

 private:
  std::string text_;
};

// The data in a file: a plain .dict is read where it is; a .dict.dz is inflated into an unnamed
// temporary file first (removed by the system when closed), so memory does not grow with it.
// Throws std::runtime_error naming `path` and the reason (unreadable, damaged compressed data).
class FileDictData final : public DictData {
 public:
  explicit FileDictData(const std::string& path);
  std::uint64_t Size() const override { return size_; }
  std::string Read(std::uint64_t offset, std::uint32_t length) const override;

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::string path_;
  std::unique_ptr<std::FILE, Closer> file_;
  std::uint64_t size_ = 0;
};

// The dictionary's own description, from its 00-database-* entries.
struct DictdInfo {
  std::string shortName;  // 00-database-short, blanks collapsed
  std::string infoText;   // 00-database-info as stored
  std::string url;        // 00-database-url, blanks collapsed
  // The dictionary's name as dictd shows it: the short entry's text, whether it follows the
  // headword after a blank line or on the next line.
  std::string name;
};

struct DictdOptions {
  CollectionText text;       // when its name is empty, DictdText(info, fallbackName) is used
  std::string fallbackName;  // the name of a dictionary without 00-database-short (its file's)
  std::vector<Picture> pictures;
  std::size_t limit = SIZE_MAX;                       // entries kept, the first in title order
  std::uint64_t pageLimit = std::uint64_t{32} << 20;  // longer definitions are left out, counted
  // The About article's body after its heading; empty: a plain description from DictdInfo.
  std::function<std::string(const DictdInfo& info, const Lookup& lookup, const Resolver& resolve)> about;
  // Called with (entries written, entries in all) as pages go out.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct DictdStats {
  CollectionStats collection;
  std::size_t tooLarge = 0;  // definitions longer than a page may be, left out
  DictdInfo info;
};

// Builds the collection from the index text and the data. Throws std::runtime_error naming the
// line or headword for a malformed index or one that points past the end of the data, and
// FormatLimitError (before any page is written) when the articles would not fit.
DatabaseLists BuildDictd(std::string_view indexText, const DictData& data, const DictdOptions& options,
                         PageSink& sink, DictdStats& stats);

// The words a plain import uses for a dictionary it knows only by its info.
CollectionText DictdText(const DictdInfo& info, std::string_view fallbackName);

}  // namespace vellumar::import
