/*
 * Runs the import command. It first strips --limit and --threads, each with its value, from the
 * arguments, and then requires exactly a source path and an output path, which go to
 * import::Import together with the collected options. When standard error is a terminal, a
 * progress callback redraws a single line with the count, the rate and an estimated time left. A
 * successful import prints one summary line with the byte count and the elapsed time and returns
 * 0. Any exception is reported on the error stream and returns 2.
 */
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>

#include "database/database_writer.h"
#include "import/importer.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {
namespace {

std::optional<std::size_t> ParseCount(const std::string& text) {
  // At most nine digits keep the value below 10^9, so the accumulation cannot overflow size_t, and
  // no sign is accepted.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  // Zero is refused, so "--limit 0", "--threads 0" and "--threads 000" are all usage errors.
  if (value == 0) return std::nullopt;
  return value;
}

// "12:05" or "1:02:03".
std::string Clock(double seconds) {
  // Rounds to the nearest whole second before splitting. For example, 3725.6 s becomes 3726 and
  // prints "1:02:06", while 59.4 s becomes 59 and prints "0:59".
  const auto total = static_cast<long>(seconds + 0.5);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

}  // namespace

int RunImport(const Args& given, std::ostream& out, std::ostream& err) {
  Args args;
  import::ImportOptions options;
  // Each flag is consumed together with its value, and every other word goes to args in its
  // original order, so the flags may appear anywhere on the command line.
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--limit" || given[i] == "--threads") {
      // A flag given as the last word has no value and is treated like an invalid number.
      const auto value = i + 1 < given.size() ? ParseCount(given[i + 1]) : std::nullopt;
      if (!value) return UsageError("import", given[i] + " expects a whole number from 1", err);
      if (given[i] == "--limit") {
        options.limit = *value;
      } else {
        options.threads = static_cast<unsigned>(*value);
      }
      // Steps over the value word that was just consumed.
      ++i;
    } else {
      args.push_back(given[i]);
    }
  }
  if (args.size() != 2) return UsageError("import", "expects a source and an output file", err);

  // The progress line rewrites itself, which only makes sense on a terminal.
  const bool terminal = &err == &std::cerr && isatty(STDERR_FILENO);
  const auto started = std::chrono::steady_clock::now();
  // Setting the last redraw one second in the past lets the very first callback draw at once
  // instead of waiting 200 ms.
  auto lastShown = started - std::chrono::seconds(1);
  // The callback is installed only for a terminal that is the real std::cerr; otherwise
  // options.progress keeps its default. It captures locals by reference, so it is valid only while
  // Import runs inside this function.
  if (terminal) {
    options.progress = [&](std::size_t done, std::size_t total) {
      const auto now = std::chrono::steady_clock::now();
      // Redraws at most once every 200 ms, but the call with done == total always draws, so the
      // line ends at the full count.
      if (done != total && now - lastShown < std::chrono::milliseconds(200)) return;
      lastShown = now;
      const double elapsed = std::chrono::duration<double>(now - started).count();
      const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
      // The time left is the remaining count divided by the average rate so far. For example, 500
      // of 2000 after 10 s gives 50/s and 30 s left, shown as "0:30". A zero rate shows zero time
      // left.
      const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
      char line[160];
      // The trailing spaces overwrite leftovers of a longer earlier line, because \r only moves
      // the cursor back to the start.
      std::snprintf(line, sizeof line, "\r%zu of %zu articles, %.0f/s, %s left   ", done, total, rate,
                    Clock(left).c_str());
      err << line << std::flush;
    };
  }
  try {
    const import::ImportSummary summary = import::Import(args[0], args[1], options);
    // Ends the progress line so that the summary starts on a fresh line.
    if (terminal) err << '\n';
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", elapsed);
    out << "orx import: " << args[1] << ": " << import::SummaryLine(summary) << ", " << summary.bytes
        << " bytes, " << time << "\n";
    return 0;
  } catch (const std::exception& e) {
    // Source, format limit and output errors alike: the message names the file and the reason.
    if (terminal) err << '\n';
    err << "orx import: " << e.what() << "\n";
    // Every failure, whether in the source, the format or the output, maps to exit status 2.
    return 2;
  }
}

}  // namespace vellumar::orx
