#pragma once
// What the shell needs from the operating system; one implementation per platform
// (platform_posix.cpp, platform_win.cpp).
#include <cstdint>
#include <string>

namespace vellumar {

// The folder of the running executable, ending in the path delimiter, taken from the system's
// record of the executable's own path (never the working directory). Throws std::runtime_error
// when the system cannot report it.
std::string ExecutableFolder();

// True when `folder` exists and this process may create and delete files in it.
bool IsWritableFolder(const std::string& folder);

// The per-user cache folder, ending in the path delimiter; empty when none can be found. POSIX:
// $XDG_CACHE_HOME, else $HOME/.cache/. Windows: %LOCALAPPDATA%. Relative settings do not count.
std::string UserCacheFolder();

// A local path as the path of a file URL, percent-encoded but for its separators. POSIX: the path
// as it is. Windows: '/' for '\\' and a slash before a drive ("C:\\a b" gives "/C:/a%20b"), so that
// the drive is not read as the URL's host.
std::string FileUrlPathFromLocalPath(const std::string& path);

// The reverse, for a file URL's decoded path: on Windows the slash before a drive goes ("/C:/a"
// gives "C:/a"); elsewhere the path as it is.
std::string LocalPathFromFileUrlPath(std::string path);

// A seed for the random subject: the low 32 bits of a high-resolution counter, or a millisecond
// tick where that counter cannot be read.
std::uint32_t RandomSeed();

}  // namespace vellumar
