#pragma once
// Folders at the Windows API boundary, shared by the platform files that need a per-user folder
// or must know whether they may write somewhere. Built only for Windows (windows_folders_win.cpp).
#include <string>

namespace vellumar {

// The folder named by environment variable `name`, in UTF-8 and ending in a delimiter; empty when
// the variable is unset or not absolute (a relative one would depend on the working directory).
std::string AbsoluteFolderFromEnvironment(const wchar_t* name);
// Whether a file can be created in `folder`: the system's access lists decide, so the attributes
// alone cannot answer.
bool IsWritableWindowsFolder(const std::string& folder);
// '\\', '/' and the drive's ':' all end a folder's name.
bool IsWindowsPathDelimiter(wchar_t c);

}  // namespace vellumar
