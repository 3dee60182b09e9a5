// orx index DB DIR: builds the reader's full-text index of DB into DIR.
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <ostream>

#include "fulltext/index_build.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {

int RunIndex(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return UsageError("index", "expected DB and DIR", err);
  const std::string& path = args[0];
  const std::string& folder = args[1];
  // The progress line rewrites itself, which only makes sense on a terminal.
  const bool terminal = &err == &std::cerr && isatty(STDERR_FILENO);
  // Holds the last percentage printed. Starting at -1 ensures that the first callback prints, even
  // at 0 %.
  int shown = -1;
  const auto started = std::chrono::steady_clock::now();
  BuildReport report;
  try {
    report = BuildIndex(path, folder, [&](std::uint32_t done, std::uint32_t total) {
      // Widening to 64 bits keeps done * 100 from overflowing 32 bits on large databases. A total
      // of 0 counts as 100 %. For example, 1 of 3 gives 33.
      const int percent = total ? static_cast<int>(std::uint64_t{done} * 100 / total) : 100;
      // Redraws only when the whole-number percentage changes, so the line is written at most 101
      // times.
      if (terminal && percent != shown) {
        shown = percent;
        err << "\rIndexing articles\xE2\x80\xA6 " << percent << " %" << std::flush;
      }
      return true;
    });
  } catch (const std::exception& e) {
    if (terminal) err << '\n';
    err << "orx index: " << e.what() << '\n';
    return 2;
  }
  if (terminal) err << '\n';
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  out << "Indexed " << report.indexed << " articles of " << path << " into " << folder << " in " << seconds
      << " s";
  // The damaged count is mentioned only when it is nonzero.
  if (report.skipped) out << "; " << report.skipped << " damaged articles skipped";
  out << '\n';
  return 0;
}

}  // namespace vellumar::orx
