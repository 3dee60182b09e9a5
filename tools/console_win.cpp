// clang-format off
#include <windows.h>  // first: the other system headers rely on its types
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "database/windows_text.h"
#include "tools/console.h"

namespace vellumar::orx {

// The narrow argv is in the ANSI code page, which cannot hold every file name: the wide command
// line is the faithful one.
std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

// The C runtime's text mode turns every \n into \r\n, which would corrupt pages and images.
void UseBinaryOutput() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace vellumar::orx
