#pragma once
// The command line and standard output as `orx` needs them; one implementation per platform
// (console_posix.cpp, console_win.cpp).
#include <string>
#include <vector>

namespace vellumar::orx {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes standard output and standard error carry bytes unchanged: `orx extract` and `orx image`
// write page and image bytes there, and every command's text reads the same on every system.
void UseBinaryOutput();

}  // namespace vellumar::orx
