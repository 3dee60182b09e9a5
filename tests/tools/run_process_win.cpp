/*
 * Runs a program with CreateProcessW, sending its standard output and error to inheritable files
 * in the scratch folder that are read back after it exits. Quote builds the command line so that
 * the child's C runtime splits it back into the same arguments. ProgramPath resolves a bare
 * program name against the folder of the running test executable.
 */
#include <windows.h>

#include <stdexcept>

#include "database/windows_text.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/run_process.h"

namespace vellumar::test {
namespace {

// One argument quoted the way CommandLineToArgvW and the C runtime split command lines.
std::wstring Quote(const std::wstring& word) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// A program named without a folder is looked for beside the running test (the build copies it there).
std::wstring ProgramPath(const std::string& program) {
  std::wstring wide = WideFromUtf8(program);
  if (wide.find_first_of(L"\\/:") != std::wstring::npos) return wide;
  wchar_t self[MAX_PATH * 4];
  // n is the number of characters written, not counting the terminating NUL, so the folder string
  // holds exactly the path.
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring folder(self, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + wide;
}

HANDLE OutputFile(const std::string& path) {
  // The handle is inheritable so the child can use it as its standard output or error, and
  // CREATE_ALWAYS empties any file left by an earlier run.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  return file;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratchFolder) {
  const std::string outPath = scratchFolder + "/process.out";
  const std::string errPath = scratchFolder + "/process.err";
  const std::wstring path = ProgramPath(program);
  std::wstring command = Quote(path);
  for (const auto& a : args) command += L" " + Quote(WideFromUtf8(a));

  const HANDLE out = OutputFile(outPath);
  const HANDLE err = OutputFile(errPath);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // The command line is passed as a writable buffer because CreateProcessW may change it; TRUE for
  // handle inheritance gives the two files to the child.
  const BOOL started = CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  // The child holds its own inherited copies, so the parent closes its handles before waiting.
  CloseHandle(out);
  CloseHandle(err);
  ProcessResult result;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  return result;
}

}  // namespace vellumar::test
