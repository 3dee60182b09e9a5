/*
 * Recognises what kind of source a path holds from its first bytes, finds a dictd dictionary's
 * second file, and drives one import into a DatabaseFileWriter. Import calls RecogniseSource and
 * then either BuildZim, or FindDictdFiles, ReadIndex, FileDictData and BuildDictd; both builders
 * hand their pages to a WriterSink over the same writer and return the lists that Finish needs.
 * The image count is read from the writer before Finish, and the output's size after it. In the
 * dictd branch, errors are prefixed with the file being worked on at that moment. SummaryLine
 * turns the resulting counts into one line of text.
 */
#include "import/importer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "database/database_writer.h"
#include "import/dictd_source.h"
#include "import/zim_source.h"

namespace vellumar::import {
namespace {

namespace fs = std::filesystem;

// An index this large would name far more entries than a database holds.
constexpr std::uintmax_t kIndexLimit = std::uintmax_t{256} << 20;

// The 64 characters that dictd's base-64 numbers are written with: letters of both cases, digits,
// '+' and '/'.
bool IsDictDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Needs a non-empty headword before the first tab, a non-empty offset between the tabs and a
// non-empty length after them, both numbers made only of base-64 digits. "word\tAB\tC" passes,
// while "word\t\tC" and "word\tA-B\tC" fail. A third tab fails too, because '\t' is not a digit.
bool LooksLikeIndexLine(std::string_view line) {
  const std::size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos || tab1 == 0) return false;
  const std::size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos || tab2 == tab1 + 1) return false;
  std::string_view length = line.substr(tab2 + 1);
  // A CRLF index ends its line with '\r', which is not part of the length.
  if (!length.empty() && length.back() == '\r') length.remove_suffix(1);
  if (length.empty()) return false;
  for (char c : line.substr(tab1 + 1, tab2 - tab1 - 1))
    if (!IsDictDigit(c)) return false;
  for (char c : length)
    if (!IsDictDigit(c)) return false;
  return true;
}

// The size is checked before the file is opened, so an oversized index is refused without reading
// any of it. The whole file is then read in binary.
std::string ReadIndex(const std::string& path) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable file into a SourceError instead of a
  // filesystem_error.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw SourceError(path + ": cannot read: " + ec.message());
  if (size > kIndexLimit)
    throw SourceError(path + ": an index of " + std::to_string(size) + " bytes is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path + ": cannot open: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Strips the suffix only when the path is strictly longer than it: "a.dict" gives "a", but ".dict"
// and "a.txt" stay as they are.
std::string WithoutSuffix(const std::string& path, std::string_view suffix) {
  return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0
             ? path.substr(0, path.size() - suffix.size())
             : path;
}

// False for folders and for any filesystem error; it never throws.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

// The tests run in order: ZIM magic, gzip magic, a first line shaped like an index line, then
// NUL-free text with an .index beside it. Only the first 4096 bytes are read, so an index whose
// first line is longer than that is not recognised from its line.
SourceKind RecogniseSource(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw SourceError(path + ": is a folder, not a ZIM file or a dictionary");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path + ": cannot open: " + std::strerror(errno));
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Shrinks the buffer to the bytes actually read, so a short file is compared only on its real
  // bytes and not on padding NULs.
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (head.empty()) throw SourceError(path + ": the file is empty");
  if (head.size() >= 4 && head.compare(0, 4, "ZIM\x04") == 0) return SourceKind::Zim;
  if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
      static_cast<unsigned char>(head[1]) == 0x8b)
    return SourceKind::DictdData;
  const std::size_t lineEnd = head.find('\n');
  if (lineEnd != std::string::npos && LooksLikeIndexLine(std::string_view(head).substr(0, lineEnd)))
    return SourceKind::DictdIndex;
  // Plain dictionary text: recognised by the index beside it.
  if (head.find('\0') == std::string::npos && Exists(WithoutSuffix(path, ".dict") + ".index"))
    return SourceKind::DictdData;
  return SourceKind::Unknown;
}

// Given the index, ".dict.dz" is preferred to ".dict" by the loop's order. Given the data, ".dz"
// and then ".dict" are stripped: both "a.dict.dz" and "a.dict" lead to "a.index".
DictdFiles FindDictdFiles(const std::string& path, SourceKind kind) {
  DictdFiles files;
  if (kind == SourceKind::DictdIndex) {
    files.index = path;
    const std::string stem = WithoutSuffix(path, ".index");
    for (const char* suffix : {".dict.dz", ".dict"}) {
      if (Exists(stem + suffix)) {
        files.data = stem + suffix;
        break;
      }
    }
    if (files.data.empty())
      throw SourceError(path + ": no " + stem + ".dict.dz or " + stem + ".dict beside it");
  } else {
    files.data = path;
    files.index = WithoutSuffix(WithoutSuffix(path, ".dz"), ".dict") + ".index";
    if (!Exists(files.index)) throw SourceError(path + ": no " + files.index + " beside it");
  }
  return files;
}

ImportSummary Import(const std::string& source, const std::string& output, const ImportOptions& options) {
  ImportSummary summary;
  summary.kind = RecogniseSource(source);
  if (summary.kind == SourceKind::Unknown)
    throw SourceError(source + ": neither a ZIM file nor a dictd dictionary (.index, .dict, .dict.dz)");

  FileWriterOptions writing;
  writing.threads = options.threads;
  // A dictionary fitted to pages: their encoder's set-up stays cheap, and a page rarely needs more.
  writing.lzma.dictionarySize = 1u << 18;
  writing.fitDictionary = true;
  DatabaseFileWriter writer(output, writing);
  WriterSink sink(writer);
  DatabaseLists lists;
  if (summary.kind == SourceKind::Zim) {
    ZimOptions zim;
    zim.limit = options.limit;
    zim.progress = options.progress;
    zim.pageLimit = options.pageLimit;
    ZimStats stats;
    lists = BuildZim(source, zim, sink, stats);
    summary.entries = stats.collection.entries;
    summary.articles = stats.collection.articles;
    summary.links = stats.links;
    summary.plainLinks = stats.plainLinks;
    summary.skipped = stats.skipped;
  } else {
    const DictdFiles files = FindDictdFiles(source, summary.kind);
    // Names the file the current step works on, so a failure can be reported against it: the index
    // while it is read, the data while it is opened, and the index again during the build.
    std::string where = files.index;
    try {
      const std::string index = ReadIndex(files.index);
      where = files.data;
      const FileDictData data(files.data);
      where = files.index;
      DictdOptions dictd;
      dictd.limit = options.limit;
      dictd.progress = options.progress;
      dictd.pageLimit = options.pageLimit;
      dictd.fallbackName = fs::path(WithoutSuffix(files.index, ".index")).filename().string();
      DictdStats stats;
      lists = BuildDictd(index, data, dictd, sink, stats);
      summary.entries = stats.collection.entries;
      summary.articles = stats.collection.articles;
      summary.links = stats.collection.links;
      summary.plainLinks = stats.collection.unresolvedReferences;
      if (stats.tooLarge > 0) summary.skipped["definitions larger than a page may be"] = stats.tooLarge;
    } catch (const SourceError&) {
      throw;
    } catch (const FormatLimitError& e) {
      throw FormatLimitError(where + ": " + e.what());
    } catch (const FileError&) {
      throw;
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      // FileDictData names its file itself.
      throw SourceError(message.rfind(where, 0) == 0 || message.rfind(files.data, 0) == 0
                            ? message
                            : where + ": " + message);
    }
  }
  // Read before Finish, while the writer still reports the images it took.
  summary.images = writer.ImagesAdded();
  writer.Finish(lists);
  std::error_code ec;
  // If the size cannot be read after a finished write, bytes stays 0 and no error is raised.
  summary.bytes = fs::file_size(output, ec);
  return summary;
}

// The total of skipped items comes first, then each reason in the map's alphabetical order. For
// example, {"a": 2, "b": 1} adds "; skipped 3: 2 a, 1 b".
std::string SummaryLine(const ImportSummary& s) {
  std::string line = std::to_string(s.articles) + " articles (" + std::to_string(s.entries) + " entries), " +
                     std::to_string(s.images) + " images, " + std::to_string(s.links) + " links, " +
                     std::to_string(s.plainLinks) + " links to missing entries made plain text";
  std::size_t skipped = 0;
  for (const auto& [reason, count] : s.skipped) skipped += count;
  if (skipped == 0) return line + "; nothing skipped";
  line += "; skipped " + std::to_string(skipped) + ":";
  bool first = true;
  for (const auto& [reason, count] : s.skipped) {
    line += std::string(first ? " " : ", ") + std::to_string(count) + " " + reason;
    first = false;
  }
  return line;
}

}  // namespace vellumar::import
