/*
 * Converts the store's bookmarks and history to and from a JSON text, and moves that text to and
 * from a file. Writing is a straight serializer (AppendString, AppendEntries, MemoryToJson).
 * Reading is a recursive-descent Reader that walks one position through the text and builds
 * entries as it goes, throwing ExchangeError with line and column at the first problem.
 * ExportMemory writes through a ScratchFile that is renamed into place. ImportMemory checks the
 * size before reading, parses everything, and only then hands the entries to the store, oldest
 * first.
 */
#include "store/exchange.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

namespace vellumar {
namespace {

// Must equal the format value MemoryToJson writes literally; Document rejects a file whose format
// differs.
constexpr std::string_view kFormat = "vellumar-memory";

// ---- writing

void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendEntries(std::string& out, const std::vector<Entry>& entries) {
  out += "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    // Each entry starts on its own line indented four spaces; an empty list stays [] while a
    // filled one closes on a line indented two.
    out += i == 0 ? "\n    " : ",\n    ";
    out += "{\"database\": {\"identity\": ";
    AppendString(out, e.database.identity);
    out += ", \"path\": ";
    AppendString(out, e.database.path);
    out += ", \"name\": ";
    AppendString(out, e.database.name);
    out += "}, \"address\": ";
    AppendString(out, e.address);
    out += ", \"title\": ";
    AppendString(out, e.title);
    // The time is written as a bare decimal integer, which Reader::Integer reads back; address and
    // time are the two members the reader insists on.
    out += ", \"time\": " + std::to_string(e.time) + "}";
  }
  out += entries.empty() ? "]" : "\n  ]";
}

// ---- reading: a small JSON reader with the bounds above, turning the document into entries as it goes.

class Reader {
 public:
  // Both the text and the file name are held by reference, so they must outlive the Reader;
  // MemoryFromJson keeps it a temporary within one call.
  Reader(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}

  // Members of the top object may come in any order, and unknown ones are skipped under the same
  // depth bound. A missing version passes, while a missing format fails only after the whole
  // object is read. A repeated bookmarks or history key appends to the same list.
  MemoryContent Document() {
    MemoryContent content;
    bool formatSeen = false;
    Object(0, [&](const std::string& key, int depth) {
      if (key == "format") {
        if (String() != kFormat) Fail("this is not a file of Vellumar's bookmarks and history");
        formatSeen = true;
      } else if (key == "version") {
        if (Integer() != 1) Fail("the file's version is not one this Vellumar reads");
      } else if (key == "bookmarks") {
        Entries(depth, content.bookmarks);
      } else if (key == "history") {
        Entries(depth, content.history);
      } else {
        SkipValue(depth);
      }
    });
    // Only whitespace may follow the closing brace.
    Space();
    if (position_ != text_.size()) Fail("text after the end of the data");
    if (!formatSeen) Fail("this is not a file of Vellumar's bookmarks and history");
    return content;
  }

 private:
  // Line and column are counted up to the current position, column in bytes. The message therefore
  // points at where reading stopped, e.g. just past an entry that lacked its time.
  [[noreturn]] void Fail(const std::string& reason) const {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < position_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw ExchangeError("Cannot import \"" + fileName_ + "\": " + reason + " (line " + std::to_string(line) +
                        ", column " + std::to_string(column) + ").");
  }

  void Space() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                                        text_[position_] == '\n' || text_[position_] == '\r'))
      ++position_;
  }
  // Skips whitespace first, so every token check tolerates spacing; reaching the end here is
  // always a failure because a value or delimiter is still due.
  char Peek() {
    Space();
    if (position_ >= text_.size()) Fail("the file ends too early");
    return text_[position_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++position_;
  }

  // Depth counts open containers from the top object at 0; opening one at depth 16 fails, so at
  // most 16 levels nest. Each key is read with String, and after a comma another key is required,
  // so a trailing comma fails with a quote expected.
  template <typename OnMember>
  void Object(int depth, OnMember onMember) {
    if (depth >= kMaxImportDepth) Fail("the data is nested too deeply");
    Expect('{');
    if (Peek() == '}') {
      ++position_;
      return;
    }
    for (;;) {
      const std::string key = String();
      Expect(':');
      onMember(key, depth + 1);
      if (Peek() == ',') {
        ++position_;
        continue;
      }
      Expect('}');
      return;
    }
  }

  // Same shape as Object: an empty array returns at once, items are separated by commas, and each
  // item is handed the depth one deeper.
  template <typename OnItem>
  void Array(int depth, OnItem onItem) {
    if (depth >= kMaxImportDepth) Fail("the data is nested too deeply");
    Expect('[');
    if (Peek() == ']') {
      ++position_;
      return;
    }
    for (;;) {
      onItem(depth + 1);
      if (Peek() == ',') {
        ++position_;
        continue;
      }
      Expect(']');
      return;
    }
  }

  // Each array item must be an object. Within an entry, database sits at depth three below the top
  // and its fields at four. Title and database fields are optional and stay default. Address and
  // time must both appear or the entry fails, reported at the entry's closing brace.
  void Entries(int depth, std::vector<Entry>& entries) {
    Array(depth, [&](int itemDepth) {
      Entry entry;
      bool hasAddress = false, hasTime = false;
      Object(itemDepth, [&](const std::string& key, int memberDepth) {
        if (key == "database") {
          Object(memberDepth, [&](const std::string& field, int fieldDepth) {
            if (field == "identity")
              entry.database.identity = String();
            else if (field == "path")
              entry.database.path = String();
            else if (field == "name")
              entry.database.name = String();
            else
              SkipValue(fieldDepth);
          });
        } else if (key == "address") {
          entry.address = String();
          hasAddress = true;
        } else if (key == "title") {
          entry.title = String();
        } else if (key == "time") {
          entry.time = Integer();
          hasTime = true;
        } else {
          SkipValue(memberDepth);
        }
      });
      if (!hasAddress || !hasTime) Fail("an entry without its address or time");
      entries.push_back(std::move(entry));
    });
  }

  // Returns -1 for any non-hex character, which Unit turns into a failure.
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  unsigned Unit() {
    if (position_ + 4 > text_.size()) Fail("a broken \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = Hex(text_[position_++]);
      if (digit < 0) Fail("a broken \\u escape");
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
  }

  // UTF-8 encoding by range: 0xE9 gives bytes C3 A9, a code from 0x800 takes three bytes, and one
  // from 0x10000 up takes four.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Called with the position before the opening quote. The length bound is checked before each
  // character, so an over-long text fails before the rest of it is scanned. Unescaped bytes are
  // copied as they are.
  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      if (position_ >= text_.size()) Fail("a text that does not end");
      if (out.size() > kMaxImportText)
        Fail("a text longer than " + std::to_string(kMaxImportText) + " bytes");
      const char c = text_[position_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (position_ >= text_.size()) Fail("a text that does not end");
      const char escape = text_[position_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = Unit();
          if (code >= 0xD800 && code < 0xDC00 && position_ + 1 < text_.size() && text_[position_] == '\\' &&
              text_[position_ + 1] == 'u') {
            position_ += 2;
            const unsigned low = Unit();
            if (low < 0xDC00 || low >= 0xE000) Fail("a broken \\u escape");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          Fail("an unknown escape in a text");
      }
    }
  }

  // Only an optional minus and decimal digits are read, with no fraction or exponent: 1.5 stops at
  // the dot, and the caller's next Expect fails there. Digits accumulate in an unsigned value that
  // is compared with the int64 maximum after each one.
  std::int64_t Integer() {
    Space();
    const bool negative = position_ < text_.size() && text_[position_] == '-';
    if (negative) ++position_;
    const std::size_t first = position_;
    std::uint64_t value = 0;
    while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
      value = value * 10 + static_cast<unsigned>(text_[position_++] - '0');
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        Fail("a number out of range");
    }
    // A lone minus or a non-digit fails here.
    if (position_ == first) Fail("a whole number expected");
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  }

  // Used for members this reader does not know. Containers still go through Object and Array, so
  // ignored data keeps the depth bound; numbers are skipped as a loose run of number characters
  // without checking their form.
  void SkipValue(int depth) {
    const char c = Peek();
    if (c == '{') {
      Object(depth, [&](const std::string&, int inner) { SkipValue(inner); });
    } else if (c == '[') {
      Array(depth, [&](int inner) { SkipValue(inner); });
    } else if (c == '"') {
      String();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      ++position_;
      while (position_ < text_.size() && std::strchr("0123456789.eE+-", text_[position_]) != nullptr)
        ++position_;
    } else {
      for (const std::string_view word : {"true", "false", "null"}) {
        if (text_.substr(position_, word.size()) == word) {
          position_ += word.size();
          return;
        }
      }
      Fail("a value expected");
    }
  }

  // position_ only moves forward; every reader method starts at it and leaves it just after what
  // it consumed.
  std::string_view text_;
  const std::string& fileName_;
  std::size_t position_ = 0;
};

// Paths cross as UTF-8 (char8_t): plain char would mean the ANSI code page on Windows.
std::filesystem::path PathOf(const std::string& path) { return std::u8string(path.begin(), path.end()); }

// errno is zeroed before each file operation, so a message reports the error that operation set,
// or unknown error when it set none.
std::string Reason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

// The scratch file an export is written to, removed unless it became the export.
class ScratchFile {
 public:
  // Non-copyable, so only one owner removes the file. The destructor removes it on every path,
  // exceptions included, unless Keep was called; removal errors are ignored.
  explicit ScratchFile(std::string path) : path_(std::move(path)) {}
  ~ScratchFile() {
    if (!kept_) {
      std::error_code ignored;
      std::filesystem::remove(PathOf(path_), ignored);
    }
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

}  // namespace

std::string MemoryToJson(const MemoryContent& content) {
  std::string out = "{\"format\": \"vellumar-memory\", \"version\": 1,\n  \"bookmarks\": ";
  AppendEntries(out, content.bookmarks);
  out += ",\n  \"history\": ";
  AppendEntries(out, content.history);
  out += "}\n";
  return out;
}

MemoryContent MemoryFromJson(std::string_view text, const std::string& fileName) {
  if (text.size() > kMaxImportBytes)
    throw ExchangeError("Cannot import \"" + fileName + "\": the file is larger than " +
                        std::to_string(kMaxImportBytes / (1024 * 1024)) + " MB.");
  return Reader(text, fileName).Document();
}

void ExportMemory(Store& store, const std::string& path) {
  MemoryContent content;
  // Entries are moved out of the store's results, which are not used afterwards; History with a
  // default query stands for every visit.
  for (auto& bookmark : store.AllBookmarks()) content.bookmarks.push_back(std::move(bookmark.entry));
  for (auto& visit : store.History({}).entries) content.history.push_back(std::move(visit.entry));
  const std::string text = MemoryToJson(content);

  // The export goes to the path plus .part, e.g. memory.json.part, and replaces the target only
  // through the rename below.
  ScratchFile scratch(path + ".part");
  {
    errno = 0;
    std::ofstream out(PathOf(scratch.Path()), std::ios::binary | std::ios::trunc);
    if (!out) throw ExchangeError("Cannot create file \"" + scratch.Path() + "\". " + Reason());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer; checking the stream after close catches a write that failed at
    // flush, such as a full disk.
    out.close();
    if (!out) throw ExchangeError("Cannot write file \"" + scratch.Path() + "\". " + Reason());
  }
  std::error_code error;
  std::filesystem::rename(PathOf(scratch.Path()), PathOf(path), error);
  if (error) throw ExchangeError("Cannot write file \"" + path + "\". " + error.message());
  // Keep is called only after the rename succeeds; any earlier throw leaves the destructor to
  // delete the partial file.
  scratch.Keep();
}

ImportCounts ImportMemory(Store& store, const std::string& path) {
  errno = 0;
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) throw ExchangeError("Cannot open file \"" + path + "\". " + Reason());
  // The size first, so a huge file is refused without reading it.
  in.seekg(0, std::ios::end);
  // tellg after seeking to the end gives the size; a negative value means the seek or tell failed.
  const std::streamoff size = in.tellg();
  if (size < 0) throw ExchangeError("Cannot read file \"" + path + "\". " + Reason());
  // The limit is checked here without reading; MemoryFromJson checks it again for callers that
  // pass text directly.
  if (static_cast<std::uint64_t>(size) > kMaxImportBytes)
    throw ExchangeError("Cannot import \"" + path + "\": the file is larger than " +
                        std::to_string(kMaxImportBytes / (1024 * 1024)) + " MB.");
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), size);
  // A short read, e.g. a file truncated meanwhile, fails rather than parsing the zero padding.
  if (in.gcount() != size) throw ExchangeError("Cannot read file \"" + path + "\". " + Reason());
  // Parsing finishes or throws before the store is touched, so a broken file adds nothing.
  const MemoryContent content = MemoryFromJson(text, path);

  ImportCounts counts;
  // Oldest first, so that bookmarks of the same time keep their order.
  counts.bookmarks =
      store.AddBookmarks(std::vector<Entry>(content.bookmarks.rbegin(), content.bookmarks.rend()));
  // The file lists newest first, so both lists are reversed to add oldest first. The visit count
  // is what the file held, not what the store added.
  store.AddVisits(std::vector<Entry>(content.history.rbegin(), content.history.rend()));
  counts.visits = content.history.size();
  return counts;
}

}  // namespace vellumar
