/*
 * Turns a dictd dictionary (an index text plus a data file, plain or gzip-compressed) into a
 * collection built by BuildCollection. FileDictData opens the data, inflating gzip input into a
 * temporary file so that Read can seek anywhere in it. BuildDictd parses the index, keeps the
 * 00-database- lines as facts about the dictionary, and groups headwords by the data range they
 * share. It then drops oversize pages, sorts by title, trims to the limit and only then parses the
 * kept entries in full. Finally it builds the reference keys and picture choices and hands
 * BuildCollection closures that re-read and render each body only when its page is written.
 */
#include "import/dictd_source.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace vellumar::import {
namespace {

// Call right after the failing call, while errno still describes that failure.
std::string Reason() { return std::strerror(errno); }

// Inflates a gzip file (several members allowed, as dictzip and concatenated files have) from `in`
// into `out`, a chunk at a time.
void InflateFile(std::FILE* in, std::FILE* out, const std::string& path) {
  // 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a bare zlib stream.
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error(path + ": zlib cannot start");
  // Frees zlib's state on every exit, the throws below included.
  struct End {
    z_stream* s;
    ~End() { inflateEnd(s); }
  } end{&stream};
  std::array<unsigned char, 1 << 16> input{};
  std::array<unsigned char, 1 << 16> output{};
  int status = Z_OK;
  bool any = false;
  // Input is refilled only once zlib has used all of it; each pass gets the whole 64 KiB output
  // buffer afresh.
  while (true) {
    if (stream.avail_in == 0) {
      const std::size_t got = std::fread(input.data(), 1, input.size(), in);
      // At end of file the loop stops; if the last member had not finished, status is not
      // Z_STREAM_END and the check below reports the data as cut short.
      if (got == 0) break;
      any = true;
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(got);
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = output.size() - stream.avail_out;
    if (made > 0 && std::fwrite(output.data(), 1, made, out) != made)
      throw std::runtime_error(path +
                               ": cannot write its decompressed data to a temporary file: " + Reason());
    // One gzip member ended. Peeking a byte tells whether another member follows; if so, the
    // stream is reset and inflating goes on, so two concatenated members come out as both bodies
    // in order.
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0) {
        const int c = std::fgetc(in);
        if (c == EOF) break;
        std::ungetc(c, in);
      }
      if (inflateReset(&stream) != Z_OK) break;
      status = Z_OK;
      continue;
    }
    // Any other status stops the loop, and since it is not Z_STREAM_END it is reported below as
    // damage.
    if (status != Z_OK) break;
  }
  // any stays false only when the very first read got no bytes.
  if (!any) throw std::runtime_error(path + ": the file is empty");
  if (status != Z_STREAM_END)
    throw std::runtime_error(path + ": the compressed data is damaged or cut short");
}

// One range of the data file and every headword the index points at it, with its entry filled in
// two stages.
struct Definition {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::vector<std::string> headwords;  // index spellings, lower case
  CollectionEntry entry;
};

}  // namespace

// Gzip is recognised by its magic bytes 1f 8b. The rewind puts both the inflater and the plain
// reader back at byte 0. For gzip input, size_ is the decompressed size, taken from the temporary
// file.
FileDictData::FileDictData(const std::string& path) : path_(path) {
  std::unique_ptr<std::FILE, Closer> in(std::fopen(path.c_str(), "rb"));
  if (!in) throw std::runtime_error(path + ": cannot open: " + Reason());
  unsigned char magic[2] = {0, 0};
  const std::size_t got = std::fread(magic, 1, 2, in.get());
  std::rewind(in.get());
  if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
    file_.reset(std::tmpfile());
    if (!file_)
      throw std::runtime_error(path + ": cannot make a temporary file to decompress into: " + Reason());
    InflateFile(in.get(), file_.get(), path);
  } else {
    file_ = std::move(in);
  }
  if (std::fseek(file_.get(), 0, SEEK_END) != 0)
    throw std::runtime_error(path + ": cannot seek: " + Reason());
  const long end = std::ftell(file_.get());
  if (end < 0) throw std::runtime_error(path + ": cannot tell its size: " + Reason());
  size_ = static_cast<std::uint64_t>(end);
}

// Seeks on every call, so ranges may be read in any order; a short read throws rather than
// returning partial bytes.
std::string FileDictData::Read(std::uint64_t offset, std::uint32_t length) const {
  std::string bytes(length, '\0');
  if (std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, length, file_.get()) != length)
    throw std::runtime_error(path_ + ": cannot read " + std::to_string(length) + " bytes at " +
                             std::to_string(offset));
  return bytes;
}

// When 00-database-short gave no name, the caller's fallback name is used. wideWords is on, so
// words in other scripts become keywords too.
CollectionText DictdText(const DictdInfo& info, std::string_view fallbackName) {
  CollectionText text;
  text.name = info.name.empty() ? std::string(fallbackName) : info.name;
  text.styleSheetHeading = "Pages imported from a dictd dictionary.";
  text.aboutTitle = "About this collection";
  text.titlesItem0 = TitleItem(text.name);
  text.keywordsItem0 = "IMPORTED";
  text.keywordsItem1 = "KEYWORDS";
  text.preamble = "Vellumar database: imported from the dictd dictionary " + CollapseBlanks(text.name) + "\n";
  text.wideWords = true;
  return text;
}

namespace {

// The dictionary's notice is parsed like an entry, so its cross-references become links through
// resolve.
std::string PlainAbout(const DictdInfo& info, const std::string& name, const Resolver& resolve) {
  std::string body = "<p>This collection is the dictd dictionary " + EscapeHtml(name) +
                     ". Every definition of the dictionary is one article here; its cross-references became "
                     "links, and the subject and title indexes were made from the entries themselves. The "
                     "text of the definitions is unchanged.</p>\n";
  if (!info.url.empty())
    body += "<p class=\"edition\">Source: <a class=\"outside\" href=\"" + EscapeHtml(info.url) + "\">" +
            EscapeHtml(info.url) + "</a></p>\n";
  if (!info.infoText.empty()) {
    body += "<h2>The dictionary's notice</h2>\n";
    body += RenderBody(ParseEntry(info.infoText).body, resolve);
  }
  return body;
}

}  // namespace

DatabaseLists BuildDictd(std::string_view indexText, const DictData& data, const DictdOptions& options,
                         PageSink& sink, DictdStats& stats) {
  // Definitions, in the dictionary's own order; several headwords may share one definition.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::string>> ranges;
  DictdInfo& info = stats.info;
  // The sum is taken in 64 bits, so an offset near 2^32 plus a length cannot wrap past the check;
  // for example, 0xFFFFFFF0 + 0x20 exceeds any smaller file.
  for (const IndexLine& line : ParseIndex(indexText)) {
    if (std::uint64_t{line.offset} + line.length > data.Size()) {
      throw std::runtime_error("the index points past the end of the data (" + std::to_string(data.Size()) +
                               " bytes) at the entry \"" + line.headword + "\"");
    }
    // Metadata lines never become articles; any longer than pageLimit are ignored without a count.
    if (line.headword.rfind("00-database-", 0) == 0) {
      if (line.length > options.pageLimit) continue;
      const std::string text = data.Read(line.offset, line.length);
      const Entry entry = ParseEntry(text);
      std::string value = CollapseBlanks(entry.body);
      // When the body is blank, the first alias (a spelling given on the heading line) serves as
      // the value.
      if (value.empty() && !entry.aliases.empty()) value = entry.aliases.front();
      if (line.headword == "00-database-info") info.infoText = text;
      if (line.headword == "00-database-short") {
        info.shortName = CollapseBlanks(entry.body);
        info.name = value;
      }
      if (line.headword == "00-database-url") info.url = value;
      continue;
    }
    // Keying by (offset, length) merges headwords that share one definition, and the map keeps
    // them in data-file order.
    ranges[{line.offset, line.length}].push_back(line.headword);
  }
  // Refused before any entry is read when even the entries alone would not fit.
  if (options.limit == SIZE_MAX && ranges.size() >= kArticleLimit)
    throw FormatLimitError(std::to_string(ranges.size()) +
                           " entries, and keyword postings name only articles 0 to " +
                           std::to_string(kArticleLimit - 1) + " (import fewer with --limit)");
  // A caller's text is used only when it names the collection.
  const CollectionText text =
      options.text.name.empty() ? DictdText(info, options.fallbackName) : options.text;

  std::vector<Definition> definitions;
  definitions.reserve(ranges.size());
  for (auto& [range, headwords] : ranges) {
    // A page larger than the reader shows would only be refused there.
    if (range.second > options.pageLimit) {
      ++stats.tooLarge;
      continue;
    }
    Definition d;
    d.offset = range.first;
    d.length = range.second;
    d.headwords = std::move(headwords);
    // Sorted so that front() is a fixed fallback title and the picture search below runs in a
    // repeatable order.
    std::sort(d.headwords.begin(), d.headwords.end());
    // Only the title for now: with --limit, most entries of a large dictionary go after sorting.
    const Entry parsed = ParseEntry(data.Read(d.offset, d.length));
    d.entry.title = parsed.title.empty() ? d.headwords.front() : parsed.title;
    definitions.push_back(std::move(d));
  }
  ranges.clear();
  if (definitions.empty()) throw std::runtime_error("the dictionary holds no entries");
  // Numbers follow the titles alphabetically, so neighbouring numbers are neighbouring entries.
  std::sort(definitions.begin(), definitions.end(), [](const Definition& a, const Definition& b) {
    // Orders by normalised key, then exact title, then offset and length, so the order is total
    // and repeatable even when titles collide.
    const std::string ka = NormalizeKey(a.entry.title);
    const std::string kb = NormalizeKey(b.entry.title);
    return std::tie(ka, a.entry.title, a.offset, a.length) < std::tie(kb, b.entry.title, b.offset, b.length);
  });
  // Trimming after the sort means --limit keeps the alphabetically first entries.
  if (definitions.size() > options.limit) {
    definitions.resize(options.limit);
    definitions.shrink_to_fit();
  }
  // The second, full parse runs only for the entries that were kept.
  for (Definition& d : definitions) {
    Entry parsed = ParseEntry(data.Read(d.offset, d.length));
    d.entry.aliases = std::move(parsed.aliases);
    d.entry.subjects = std::move(parsed.fields);
    d.entry.keywordText = FirstSentence(parsed.body);
  }
  const std::vector<std::uint32_t> numbers = EntryNumbers(definitions.size());

  // Reference keys: index headwords first (the dictionary's own lookup), then printed spellings.
  std::map<std::string, std::uint32_t> keys;
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    // emplace never overwrites, so the first definition to claim a key keeps it. All headwords go
    // in before any title or alias, so an index headword beats another entry's printed spelling.
    for (const std::string& h : definitions[i].headwords) keys.emplace(NormalizeKey(h), numbers[i]);
  }
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    keys.emplace(NormalizeKey(definitions[i].entry.title), numbers[i]);
    for (const std::string& a : definitions[i].entry.aliases) keys.emplace(NormalizeKey(a), numbers[i]);
  }
  // "compilers" that is not found retries as "compiler"; keys of three bytes or fewer, such as
  // "bus", are never trimmed.
  const Lookup lookup = [&keys](std::string_view key) -> std::optional<std::uint32_t> {
    auto found = keys.find(std::string(key));
    // Plural references ("{compilers}") name singular headwords.
    if (found == keys.end() && key.size() > 3 && key.back() == 's')
      found = keys.find(std::string(key.substr(0, key.size() - 1)));
    if (found == keys.end()) return std::nullopt;
    return found->second;
  };

  // Pictures go to the definitions that their headwords name.
  std::map<std::string, std::size_t> pictureByHeadword;
  // emplace keeps the first picture given for a headword.
  for (std::size_t i = 0; i < options.pictures.size(); ++i)
    pictureByHeadword.emplace(options.pictures[i].headword, i);
  std::vector<bool> pictureTaken(options.pictures.size(), false);
  // Each picture goes to at most one definition (the first in sorted order whose headword matches
  // it), and each definition takes at most one picture.
  for (Definition& d : definitions) {
    for (const std::string& h : d.headwords) {
      const auto found = pictureByHeadword.find(h);
      if (found != pictureByHeadword.end() && !pictureTaken[found->second]) {
        d.entry.picture = static_cast<int>(found->second);
        pictureTaken[found->second] = true;
        break;
      }
    }
  }

  // entries and where share index order; definitions is released before the pages are made.
  std::vector<CollectionEntry> entries;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> where;
  entries.reserve(definitions.size());
  where.reserve(definitions.size());
  for (Definition& d : definitions) {
    entries.push_back(std::move(d.entry));
    where.emplace_back(d.offset, d.length);
  }
  definitions.clear();
  definitions.shrink_to_fit();

  std::size_t done = 0;
  // Re-reads and re-parses the range by entry index; progress reports how many bodies have been
  // rendered out of all entries.
  const BodyMaker body = [&](std::size_t i, const Resolver& resolve) {
    const std::string html = RenderBody(ParseEntry(data.Read(where[i].first, where[i].second)).body, resolve);
    if (options.progress) options.progress(++done, entries.size());
    return html;
  };
  // A caller's about maker, when set, replaces PlainAbout and also gets the uncounting lookup.
  const AboutMaker about = [&](const Resolver& resolve) {
    return options.about ? options.about(info, lookup, resolve) : PlainAbout(info, text.name, resolve);
  };
  return BuildCollection(entries, options.pictures, text, lookup, body, about, sink, stats.collection);
}

}  // namespace vellumar::import
