#include <iostream>

#include "tools/orx_commands.h"

int main(int argc, char** argv) {
  const vellumar::orx::Args args(argv + 1, argv + argc);
  const int code = vellumar::orx::Main(args, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
