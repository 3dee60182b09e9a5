#pragma once
// A database's identity: what names its full-text index folder (and whatever else is kept per
// database), computed in one place so every keeper agrees.
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumar {

// "<hash>-<size>", hexadecimal: a 64-bit hash of every byte of the file at `path` and its size. Any
// byte that a page, a title, a keyword or an image comes from is in the hash, so two files that
// differ anywhere get different identities, and a copy of the same bytes keeps its identity.
//
// Hashing reads the whole file (about a second per GiB from the system's cache), so the result is
// kept per file version (device, inode, size, modification and change times): in memory for the
// process, and in `cacheFolder` when one is given (one small file per database path, named
// "identity-<hash of the path>", rewritten when the version changes; a cache that cannot be read or
// written is only a slower start). Throws FileError naming the file when it cannot be read.
std::string DatabaseIdentity(const std::string& path, const std::string& cacheFolder = {});

// The hash DatabaseIdentity uses, over `bytes` (exposed for tests and the benchmark).
std::uint64_t ContentHash(std::string_view bytes);

}  // namespace vellumar
