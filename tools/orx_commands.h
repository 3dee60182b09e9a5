#pragma once
// One function per `orx` sub-command. `args` are the words after the command name. Each returns the
// process exit code: 0 success, 1 the command's own failure, 2 a usage or file error. Messages go to
// `err`, naming the file and the reason.
#include <iosfwd>
#include <string>
#include <vector>

namespace vellumar::orx {

using Args = std::vector<std::string>;

int RunInfo(const Args& args, std::ostream& out, std::ostream& err);
int RunExtract(const Args& args, std::ostream& out, std::ostream& err);
int RunImage(const Args& args, std::ostream& out, std::ostream& err);
int RunCheck(const Args& args, std::ostream& out, std::ostream& err);
int RunPack(const Args& args, std::ostream& out, std::ostream& err);
int RunExport(const Args& args, std::ostream& out, std::ostream& err);
int RunSearch(const Args& args, std::ostream& out, std::ostream& err);
// Only in builds with the importer (VELLUMAR_IMPORT).
int RunImport(const Args& args, std::ostream& out, std::ostream& err);
// Only in builds with full text (VELLUMAR_FULLTEXT).
int RunIndex(const Args& args, std::ostream& out, std::ostream& err);
int RunFind(const Args& args, std::ostream& out, std::ostream& err);

// `orx` with its arguments (argv[1..]); dispatches, prints --help texts.
int Main(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace vellumar::orx
