#pragma once
// Pieces the `orx` commands share: usage texts, argument parsing, opening the database, and a Stream
// that writes to a std::ostream so a decode can go straight to standard output.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "database/database.h"
#include "database/stream.h"
#include "tools/orx_commands.h"

namespace vellumar::orx {

// The function that runs a command, or nullptr for an unknown command.
using Runner = int (*)(const Args&, std::ostream&, std::ostream&);
Runner RunnerOf(const std::string& command);
// The one-line synopsis of a command ("orx extract DB N [OUT]"), or empty for an unknown command.
std::string Synopsis(const std::string& command);
// The full --help text of a command, or empty for an unknown command.
std::string CommandHelp(const std::string& command);
// The text of `orx --help`.
std::string MainHelp();

// Prints "orx COMMAND: message" and the command's synopsis to `err`; returns 2.
int UsageError(const std::string& command, const std::string& message, std::ostream& err);

// Reads an entry number with the reader's integer rule; on failure reports to `err` and gives nothing.
std::optional<std::int32_t> ParseEntryNumber(const std::string& command, const std::string& text,
                                             std::ostream& err);

// Takes "--limit BYTES" out of `args`: the most one article decode writes, for looking into pages
// the reader refuses. BYTES is a decimal number, optionally followed by K, M or G (powers of 1024).
// Gives kPageSizeLimit when the option is absent; nothing, after a usage error, when it is malformed.
std::optional<std::uint64_t> TakePageSizeLimit(const std::string& command, Args& args, std::ostream& err);

// Text from the database made safe for a terminal and for line-based readers: control bytes (C0,
// DEL and the C1 range U+0080 to U+009F) and bytes that are no UTF-8 come out as C escapes (\t,
// \n, \r, \a, \b, \f, \v, \e, \xHH) and a backslash as \\, as `ls` and `printf %q` quote names.
// The result holds no line break, so one title stays one line.
std::string TerminalText(std::string_view text);

// Opens the database for shared reading; on failure reports the file and the reason and gives false.
bool OpenDatabase(const std::string& command, const std::string& path, Database& database, std::ostream& err);

// Write-only Stream over a std::ostream; reads give nothing and seeks are ignored.
class OstreamStream final : public Stream {
 public:
  explicit OstreamStream(std::ostream& out) : out_(out) {}
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override;
  void Seek(std::int64_t) override {}
  std::int64_t Position() const override { return written_; }
  std::int64_t Size() const override { return written_; }

 private:
  std::ostream& out_;
  std::int64_t written_ = 0;
};

}  // namespace vellumar::orx
