// The store's needs from Windows: the per-user roaming application data folder, a probe for
// writable folders (the system's access lists decide, so the attributes alone cannot answer) and
// the local time zone.
#include <windows.h>

#include <ctime>
#include <stdexcept>
#include <string>

#include "database/windows_text.h"
#include "store/store_platform.h"

namespace vellumar {
namespace {

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

// An absolute path names a drive (X:\ or X:/) or a network share (\\server\share).
bool IsAbsolute(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace

std::string StoreFolder() {
  // Only an absolute APPDATA counts; a relative one would depend on the working directory.
  std::wstring folder = Environment(L"APPDATA");
  if (!IsAbsolute(folder)) return {};
  if (!IsDelimiter(folder.back())) folder += L'\\';
  return Utf8FromWide(folder + L"Vellumar\\");
}

bool IsWritableStoreFolder(const std::string& folder) {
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

CalendarTime LocalCalendarTime(std::int64_t time) {
  const auto seconds = static_cast<__time64_t>(time);
  std::tm local{};
  if (_localtime64_s(&local, &seconds) != 0) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::int64_t CurrentTime() { return static_cast<std::int64_t>(_time64(nullptr)); }

}  // namespace vellumar
