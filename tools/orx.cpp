/*
 * Dispatches `orx` to a sub-command: the first word picks a runner and the remaining words go to
 * it. Help words are answered before any runner starts, and an exception a runner lets through
 * becomes exit code 2 with a message on err.
 */
#include <ostream>

#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {
namespace {

using Runner = int (*)(const Args&, std::ostream&, std::ostream&);

// Returns null for unknown words and for commands left out of the build, so those read as unknown.
Runner FindRunner(const std::string& command) {
  if (command == "info") return RunInfo;
  if (command == "extract") return RunExtract;
  if (command == "image") return RunImage;
  if (command == "check") return RunCheck;
  if (command == "pack") return RunPack;
  if (command == "export") return RunExport;
  if (command == "search") return RunSearch;
#if VELLUMAR_IMPORT
  if (command == "import") return RunImport;
#endif
#if VELLUMAR_FULLTEXT
  if (command == "index") return RunIndex;
  if (command == "find") return RunFind;
#endif
  return nullptr;
}

bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

}  // namespace

int Main(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << MainHelp();
    return 2;
  }
  const std::string& command = args.front();
  if (IsHelp(command)) {
    out << MainHelp();
    return 0;
  }
  Runner runner = FindRunner(command);
  if (!runner) {
    err << "orx: unknown command \"" << command << "\"\n\n" << MainHelp();
    return 2;
  }
  const Args rest(args.begin() + 1, args.end());
  // A help word anywhere after the command prints that command's help instead of running it.
  for (const auto& word : rest) {
    if (IsHelp(word)) {
      out << CommandHelp(command);
      return 0;
    }
  }
  try {
    return runner(rest, out, err);
  } catch (const std::exception& e) {
    // A command lets only unexpected failures through; they still end as a clean error.
    err << "orx " << command << ": " << e.what() << "\n";
    return 2;
  }
}

}  // namespace vellumar::orx
