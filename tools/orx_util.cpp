/*
 * Keeps the table of orx commands, each with its name, synopsis, help text and runner, and the
 * lookups built on it: RunnerOf for dispatch, Synopsis for usage lines, and CommandHelp and
 * MainHelp for help pages. Next to it are helpers shared by the commands: usage errors that return
 * exit status 2, parsing of entry numbers and of --limit, opening a database with an error
 * message, an ostream adapter, and TerminalText. The import, index and find rows are compiled in
 * only when VELLUMAR_IMPORT or VELLUMAR_FULLTEXT is nonzero, so the help pages and dispatch match
 * the build.
 */
#include "tools/orx_util.h"

#include <array>
#include <iterator>
#include <ostream>
#include <string_view>

#include "pages/text_rules.h"

namespace vellumar::orx {
namespace {

// One row per command: its name, its usage (synopsis and --help text) and the function that runs it.
struct CommandText {
  std::string_view name;
  std::string_view synopsis;
  std::string_view help;
  Runner run;
};

// Rows appear in MainHelp in this order. Names must be unique, since Find returns the first match.
constexpr std::array kCommands = {
    CommandText{"info", "orx info DB",
                "Prints the eight header values and the six block positions of the database DB,\n"
                "one \"Name: value\" line each, values as unsigned decimal numbers.\n",
                RunInfo},
    CommandText{"extract", "orx extract [--limit BYTES] DB N [OUT]",
                "Decodes article entry N of DB into the file OUT, or to standard output when OUT is\n"
                "not given. Entry 0 is the style sheet. N follows the reader's integer rule\n"
                "(decimal, or hexadecimal after $, x or 0x).\n"
                "The decode stops after 32M bytes, the reader's page size limit, and then counts as\n"
                "failed; --limit BYTES (a number, optionally with K, M or G) sets another limit.\n"
                "Exit status: 0 decoded, 1 the entry does not decode (OUT is still created and holds\n"
                "what was decoded, possibly nothing), 2 a usage or file error.\n",
                RunExtract},
    CommandText{"image", "orx image DB N [OUT]",
                "Copies the stored bytes of image N of DB into the file OUT, or to standard output.\n"
                "Exit status: 0 copied, 1 the entry is empty or the file ends inside it, 2 a usage\n"
                "or file error.\n",
                RunImage},
    CommandText{"check", "orx check DB",
                "Walks every block, table and entry of DB and prints each problem on its own line:\n"
                "header values that place blocks past the end of the file or wrap around 2^32,\n"
                "tables or entries outside the file, articles that do not decode or decode past the\n"
                "page size limit, postings that name an article without a title. Empty article\n"
                "entries are no damage. At most 20 lines are printed for each kind of problem\n"
                "(header, article, image, posting), then a count of the rest; the summary line\n"
                "counts them all. Entries that share one stored stream decode it once.\n"
                "Exit status: 0 clean, 1 damaged, 2 a usage or file error.\n",
                RunCheck},
    CommandText{"pack", "orx pack SRC DB",
                "Builds the database DB from the source folder SRC:\n"
                "  SRC/style.css          the style sheet (article 0)\n"
                "  SRC/articles/N.htm     article N; numbers without a file are empty entries\n"
                "  SRC/images/N.jpg       image N, stored as it is\n"
                "  SRC/titles.tsv         lines \"N<TAB>title\"\n"
                "  SRC/keywords.tsv       lines \"keyword<TAB>N N N\", in list order\n"
                "  SRC/lzma.tsv           optional encoder settings: \"default KEY=VALUE...\" and\n"
                "                         \"N KEY=VALUE...\" with lc=0..8 lp=0..4 pb=0..4 dict=BYTES\n"
                "                         size=declared|unknown eopm=yes|no level=0..9\n"
                "  SRC/raw/N.bin          stored bytes of article N, written as they are\n"
                "The same folder always gives the same bytes.\n"
                "Exit status: 0 written, 1 the source folder is malformed, 2 a usage or file error.\n",
                RunPack},
    CommandText{"export", "orx export [--limit BYTES] DB PAGE-NAME DIR",
                "Produces the article page PAGE-NAME (such as 123.htm) of DB and the images it names\n"
                "in the folder DIR, as the reader does, the page size limit included (see extract;\n"
                "--limit BYTES sets another).\n",
                RunExport},
    CommandText{"search", "orx search DB KEYWORD",
                "Prints the articles that carry KEYWORD in DB, as the reader's search lists them.\n",
                RunSearch},
#if VELLUMAR_IMPORT
    CommandText{"import", "orx import [--limit N] [--threads N] SOURCE DB",
                "Builds the database DB from a ZIM file or a dictd dictionary (its .index, .dict or\n"
                ".dict.dz; the other file is found beside it), recognised from its bytes. Every\n"
                "article or definition becomes an article, with a title index, a subject index and\n"
                "an About article; links become links between articles, pictures JPEG images.\n"
                "--limit N imports the first N entries; --threads N compresses on N cores (all by\n"
                "default). DB appears only when complete. On a terminal a progress line shows how\n"
                "far it is; a summary line counts articles, images and what was skipped and why.\n"
                "Exit status: 0 written, 2 a usage, source or file error, or a source that does not\n"
                "fit the format.\n",
                RunImport},
#endif
#if VELLUMAR_FULLTEXT
    CommandText{"index", "orx index DB DIR",
                "Builds the full-text index of DB into the folder DIR, as the reader builds its own:\n"
                "every article's text and title, the index articles and damaged articles left out\n"
                "(the damaged ones are counted). DIR is replaced only when the build completes.\n"
                "On a terminal a progress line shows how far it is.\n"
                "Exit status: 0 built, 2 a usage or file error.\n",
                RunIndex},
    CommandText{"find", "orx find DB QUERY [--index DIR]",
                "Runs the reader's full-text search for QUERY and prints every matching article as\n"
                "\"N<TAB>title\", best first, in the order the reader's results page shows them.\n"
                "Several words must all appear; \"quoted words\" form a phrase; word* is a prefix.\n"
                "Without --index the reader's own index is used (built first when missing);\n"
                "with it, DIR must hold a complete index made by orx index.\n"
                "Exit status: 0 found, 1 nothing matches (a spelling suggestion goes to standard\n"
                "error), 2 a usage, file or index error.\n",
                RunFind},
#endif
};

const CommandText* Find(const std::string& command) {
  for (const auto& c : kCommands)
    if (c.name == command) return &c;
  // An unknown name gives nullptr, which each public lookup below turns into an empty result.
  return nullptr;
}

}  // namespace

Runner RunnerOf(const std::string& command) {
  const CommandText* c = Find(command);
  return c ? c->run : nullptr;
}

std::string Synopsis(const std::string& command) {
  const CommandText* c = Find(command);
  // For an unknown command the synopsis is empty, so UsageError then prints "Usage: " with nothing
  // after it.
  return c ? std::string(c->synopsis) : std::string();
}

std::string CommandHelp(const std::string& command) {
  const CommandText* c = Find(command);
  if (!c) return {};
  // For example, "info" gives "Usage: orx info DB", a blank line, and then the help text.
  return "Usage: " + std::string(c->synopsis) + "\n\n" + std::string(c->help);
}

std::string MainHelp() {
  std::string text =
      "Usage: orx COMMAND ARGS...\n"
      "Inspects, checks and builds Vellumar encyclopedia databases.\n\nCommands:\n";
  for (const auto& c : kCommands) text += "  " + std::string(c.synopsis) + "\n";
  text +=
      "\nRun \"orx COMMAND --help\" for the details of one command.\n"
      "Exit status: 0 success, 1 the command's own failure, 2 a usage or file error.\n";
  return text;
}

int UsageError(const std::string& command, const std::string& message, std::ostream& err) {
  err << "orx " << command << ": " << message << "\nUsage: " << Synopsis(command) << "\n";
  // Always returns 2, so a caller can return the call directly as the usage exit status.
  return 2;
}

std::optional<std::int32_t> ParseEntryNumber(const std::string& command, const std::string& text,
                                             std::ostream& err) {
  try {
    // A conversion error is printed as a usage error, and nullopt tells the caller the message is
    // already out.
    return StrToInt(text);
  } catch (const ConvertError& e) {
    UsageError(command, e.what(), err);
    return std::nullopt;
  }
}

std::optional<std::uint64_t> TakePageSizeLimit(const std::string& command, Args& args, std::ostream& err) {
  // Removes every "--limit V" and "--limit=V" from args and keeps the other words. The last
  // occurrence wins, and kPageSizeLimit applies when none is given.
  std::uint64_t limit = kPageSizeLimit;
  for (auto it = args.begin(); it != args.end();) {
    std::string value;
    if (*it == "--limit") {
      if (std::next(it) == args.end()) {
        UsageError(command, "--limit needs a number of bytes", err);
        return std::nullopt;
      }
      value = *std::next(it);
      // erase returns the element after the removed pair, so the loop resumes without skipping a
      // word.
      it = args.erase(it, std::next(it, 2));
    } else if (it->rfind("--limit=", 0) == 0) {
      value = it->substr(8);
      it = args.erase(it);
    } else {
      ++it;
      continue;
    }
    std::size_t digits = 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    const std::string suffix = value.substr(digits);
    // The value is leading digits plus an optional K, M or G, meaning shifts by 10, 20 or 30 bits.
    // For example, "32M" gives 32 << 20 = 33554432, while "1.5M" fails on the suffix ".5M" and
    // "-1" fails for having no digits.
    const int shift = suffix.empty() ? 0 : suffix == "K" ? 10 : suffix == "M" ? 20 : suffix == "G" ? 30 : -1;
    // At most 16 digits and a G: far below 2^64 either way.
    if (digits == 0 || digits > 16 || shift < 0) {
      UsageError(command, "--limit takes a number of bytes, optionally with K, M or G: \"" + value + "\"",
                 err);
      return std::nullopt;
    }
    // 1 to 16 plain digits always fit stoull, so it cannot throw here. "0" and "0K" both reach
    // zero and are refused below.
    limit = std::stoull(value.substr(0, digits)) << shift;
    if (limit == 0) {
      UsageError(command, "--limit must be above 0", err);
      return std::nullopt;
    }
  }
  return limit;
}

bool OpenDatabase(const std::string& command, const std::string& path, Database& database,
                  std::ostream& err) {
  try {
    // Any exception is turned into a message, and the caller chooses the exit status.
    database.Open(path);
    return true;
  } catch (const std::exception& e) {
    err << "orx " << command << ": " << e.what() << "\n";
    return false;
  }
}

std::size_t OstreamStream::Write(const void* buffer, std::size_t count) {
  out_.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
  // A failed stream reports 0 bytes written and leaves written_ unchanged.
  if (!out_) return 0;
  written_ += static_cast<std::int64_t>(count);
  return count;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at], 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Only C2..DF, E0..EF and F0..F4 can start a sequence, so C0, C1 and F5..FF give 0 at once.
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text gives 0 before any byte past the end is read.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  // Rejects overlong forms, values above U+10FFFF and surrogates. For example, E0 80 80 decodes to
  // 0, below 0x800; ED A0 80 decodes to D800; and F4 90 80 80 decodes to 110000. All three give 0.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendHexEscape(std::string& out, unsigned char byte) {
  // Lowercase hex, so 0x9B is written as "\x9b".
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Valid UTF-8 is copied as it is, printable ASCII passes through, and everything else becomes an
  // escape. For example, "a", ESC, "[" becomes "a\e[".
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const std::size_t length = Utf8Length(text, i);
      // C2 80 to C2 9F are the C1 controls, which some terminals obey as escapes.
      const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      if (length == 0 || c1) {
        // A C1 control escapes both of its bytes (C2 9B gives "\xc2\x9b"). An invalid byte escapes
        // only itself, so the next byte is examined afresh.
        const std::size_t count = c1 ? 2 : 1;
        for (std::size_t k = 0; k < count; ++k) AppendHexEscape(out, static_cast<unsigned char>(text[i + k]));
        i += count;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (byte) {
      case '\\':
        // Doubling the backslash keeps a literal "\x41" in the text from reading as an escape.
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\v':
        out += "\\v";
        break;
      case 0x1B:
        out += "\\e";
        break;
      default:
        // The remaining C0 controls and DEL get hex escapes; for example, a NUL byte becomes
        // "\x00".
        if (byte < 0x20 || byte == 0x7F)
          AppendHexEscape(out, byte);
        else
          out += static_cast<char>(byte);
    }
    ++i;
  }
  return out;
}

}  // namespace vellumar::orx
