/*
 * Answers two questions for the platform files: which absolute folder an environment variable
 * names, in UTF-8 and ending in a delimiter, and whether a file can be created in a folder,
 * settled by creating one. Paths stay UTF-16 inside and are converted at the edges.
 */
#include <windows.h>

#include <stdexcept>
#include <string>

#include "database/windows_folders.h"
#include "database/windows_text.h"

namespace vellumar {
namespace {

// An absolute path names a drive (X:\ or X:/) or a network share (\\server\share).
bool IsAbsolute(const std::wstring& path) {
  // Example: C:\x and C:/x are absolute; C:x and \x are not.
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // The sizing call counts the terminator and this one does not; a value that grew between the
  // calls (length not below size) gives empty.
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace

bool IsWindowsPathDelimiter(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

std::string AbsoluteFolderFromEnvironment(const wchar_t* name) {
  std::wstring folder = Environment(name);
  // An unset variable gives an empty string, which fails here, so back() below never sees an empty
  // folder.
  if (!IsAbsolute(folder)) return {};
  if (!IsWindowsPathDelimiter(folder.back())) folder += L'\\';
  return Utf8FromWide(folder);
}

bool IsWritableWindowsFolder(const std::string& folder) {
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
  if (!IsWindowsPathDelimiter(wide.back())) wide += L'\\';
  wide += L"vellumar-probe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE probe = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

}  // namespace vellumar
