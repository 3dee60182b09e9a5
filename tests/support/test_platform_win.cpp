// clang-format off
#include <windows.h>  // first: the other system headers rely on its types
// clang-format on
#include <psapi.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "database/windows_text.h"
#include "tests/support/test_platform.h"

namespace vellumar::test {

std::string CreateUniqueFolder(const std::string& parent, const std::string& prefix) {
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const bool delimited = !parent.empty() && (parent.back() == '\\' || parent.back() == '/');
    const std::string path =
        parent + (delimited ? "" : "\\") + prefix + std::to_string(random() % 1000000000u);
    if (CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot create a folder in " + parent);
}

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
  // Both copies: the C runtime's (getenv) and the system's (GetEnvironmentVariableW).
  _putenv_s(name, value ? value->c_str() : "");
  SetEnvironmentVariableW(WideFromUtf8(name).c_str(), value ? WideFromUtf8(*value).c_str() : nullptr);
}

void SetReadOnly(const std::string& path, bool readOnly) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw std::runtime_error("no such file: " + path);
  const DWORD updated =
      readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  if (!SetFileAttributesW(wide.c_str(), updated)) throw std::runtime_error("cannot set attributes: " + path);
}

// No per-process limit on file size exists on Windows; the tests that need one say so and skip.
ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t) {}
ScopedFileSizeLimit::~ScopedFileSizeLimit() = default;

const char* const kTempFolderVariable = "TMP";
const char* const kUserCacheVariable = "LOCALAPPDATA";

std::size_t PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakWorkingSetSize
                                                                               : 0;
}

}  // namespace vellumar::test
