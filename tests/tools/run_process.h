#pragma once
#include <string>
#include <vector>

namespace vellumar::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs `program` with `args`, capturing standard output and standard error through files in `scratchFolder`.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratchFolder);

}  // namespace vellumar::test
