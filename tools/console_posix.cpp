#include "tools/console.h"

namespace vellumar::orx {

// POSIX hands the arguments over as the bytes typed, and standard output is always binary.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryOutput() {}

}  // namespace vellumar::orx
