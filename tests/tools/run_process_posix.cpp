/*
 * Runs a program through the shell with std::system, sending its standard output and error to
 * files in the scratch folder and reading them back once it ends. Each word is single-quoted, so
 * spaces and shell characters in arguments or paths pass through literally.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"
#include "tests/tools/run_process.h"

namespace vellumar::test {
namespace {

std::string Quote(const std::string& word) {
  std::string quoted = "'";
  // A quote inside a word becomes '\'', which ends the quoted part, adds an escaped quote and
  // reopens it: for example, it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratchFolder) {
  const std::string outPath = scratchFolder + "/process.out";
  const std::string errPath = scratchFolder + "/process.err";
  std::string command = Quote(program);
  for (const auto& a : args) command += " " + Quote(a);
  command += " >" + Quote(outPath) + " 2>" + Quote(errPath);
  const int status = std::system(command.c_str());
  ProcessResult result;
  // exitCode stays -1 when the shell could not be run or the program did not exit normally, for
  // example when a signal ended it.
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  return result;
}

}  // namespace vellumar::test
