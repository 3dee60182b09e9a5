// The shell's needs from Windows: the executable's path from the loader, the per-user local
// application data folder, a probe for writable folders (the system's access lists decide, so the
// attributes alone cannot answer) and the performance counter.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/shell/platform.h"
#include "database/windows_folders.h"
#include "database/windows_text.h"
#include "pages/html_escape.h"

namespace vellumar {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string ExecutableFolder() {
  // The loader truncates silently apart from the error code, so grow the buffer until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0)
      throw std::runtime_error("Cannot find the executable's path. " + SystemReason(GetLastError()));
    if (n < buffer.size()) {
      buffer.resize(n);
      std::size_t end = buffer.size();
      while (end > 0 && !IsWindowsPathDelimiter(buffer[end - 1])) --end;
      if (end == 0) throw std::runtime_error("Cannot find the executable's folder.");
      return Utf8FromWide(std::wstring_view(buffer).substr(0, end));
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool IsWritableFolder(const std::string& folder) { return IsWritableWindowsFolder(folder); }

std::string UserCacheFolder() { return AbsoluteFolderFromEnvironment(L"LOCALAPPDATA"); }

std::uint32_t RandomSeed() {
  LARGE_INTEGER counter{};
  if (QueryPerformanceCounter(&counter)) return static_cast<std::uint32_t>(counter.QuadPart);
  // No high-resolution counter: a millisecond tick, so clicks within one tick share a seed.
  return static_cast<std::uint32_t>(GetTickCount64());
}

std::string FileUrlPathFromLocalPath(const std::string& path) {
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // The drive's colon is the URL's own, not a byte of a name.
  if (slashed.size() >= 2 && IsDriveLetter(slashed[0]) && slashed[1] == ':')
    return "/" + slashed.substr(0, 2) + PercentEncode(std::string_view(slashed).substr(2), "/");
  return PercentEncode(slashed, "/");
}

std::string LocalPathFromFileUrlPath(std::string path) {
  if (path.size() >= 3 && path[0] == '/' && IsDriveLetter(path[1]) && path[2] == ':') path.erase(0, 1);
  return path;
}

}  // namespace vellumar
