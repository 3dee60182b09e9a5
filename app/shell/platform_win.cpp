// The shell's needs from Windows: the executable's path from the loader, the per-user local
// application data folder, a probe for writable folders (the system's access lists decide, so the
// attributes alone cannot answer) and the performance counter.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/shell/platform.h"
#include "database/windows_text.h"
#include "pages/html_escape.h"

namespace vellumar {
namespace {

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

// An absolute path names a drive (X:\ or X:/) or a network share (\\server\share).
bool IsAbsolute(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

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
      while (end > 0 && !IsDelimiter(buffer[end - 1])) --end;
      if (end == 0) throw std::runtime_error("Cannot find the executable's folder.");
      return Utf8FromWide(std::wstring_view(buffer).substr(0, end));
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool IsWritableFolder(const std::string& folder) {
  if (folder.empty()) return false;
  std::wstring wide;
  try {
    wide = WideFromUtf8(folder);
  } catch (const std::range_error&) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  // Create a probe file and let the system delete it on close: that is exactly the permission asked.
  if (!IsDelimiter(wide.back())) wide += L'\\';
  wide += L"vellumar-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE probe = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

std::string UserCacheFolder() {
  // Only an absolute LOCALAPPDATA counts; a relative one would depend on the working directory.
  std::wstring folder = Environment(L"LOCALAPPDATA");
  if (!IsAbsolute(folder)) return {};
  if (!IsDelimiter(folder.back())) folder += L'\\';
  return Utf8FromWide(folder);
}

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
