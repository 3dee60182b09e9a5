/*
 * Entry point: calls UseBinaryOutput before any output, gathers the arguments, runs the dispatcher
 * Main on the standard streams, and flushes standard output before returning Main's exit code.
 */
#include <iostream>

#include "tools/console.h"
#include "tools/orx_commands.h"

int main(int argc, char** argv) {
  vellumar::orx::UseBinaryOutput();
  const vellumar::orx::Args args = vellumar::orx::CommandLineArguments(argc, argv);
  const int code = vellumar::orx::Main(args, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
