#pragma once
// Where a database's full-text index lives, and whether what is there may be used.
//
// An index folder is named after the database's identity, so a changed database gets a new index.
// It is built under a temporary name beside its final one and renamed when complete, with a marker
// file written last inside it: a folder without the marker (a crash, a full disk) is never used.
#include <string>
#include <vector>

namespace vellumar {

// "v3-" and the database's identity (database/identity.h), kept per file version in `cacheFolder`
// when one is given. The leading version changes when the index layout does. Throws FileError naming
// the file.
std::string IndexFolderName(const std::string& databasePath, const std::string& cacheFolder = {});
// The same name for a database whose identity is already known.
std::string IndexFolderNameOf(const std::string& identity);

// True when `folder` holds a complete index of the current layout (its marker is present and right).
bool IsCompleteIndex(const std::string& folder);

// Removes the index folders under `root` other than those named in `keep`: folders (not links) named
// as IndexFolderName names them, of this layout or earlier ones, and their temporary folders unless
// another running process is building there. Nothing else is touched, and nothing at all when
// `root` itself is a link. Failures are ignored: a stale index only costs disk space.
void RemoveOtherIndexes(const std::string& root, const std::vector<std::string>& keep);

// The identities of the folders under `root` named as this layout names indexes (complete or not),
// so a caller that knows nothing of the reader's library can keep them all.
std::vector<std::string> IdentitiesOfIndexes(const std::string& root);

// The temporary folder a build of `folder` by this process uses.
std::string PartialFolder(const std::string& folder);

// Writes the marker into `folder` (what BuildIndex does last). Throws FileError.
void MarkIndexComplete(const std::string& folder, const std::string& summary);

}  // namespace vellumar
