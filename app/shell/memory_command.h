#pragma once
// The reader's command-line moves of its memory, run before any window:
//   vellumar --export-memory FILE   writes every bookmark and visit to FILE (JSON)
//   vellumar --import-memory FILE   adds the bookmarks and visits of FILE
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vellumar {

struct ImportCounts;

// What an import of `file` added, as the command line and the preferences say it:
// "1 bookmark added and 12 visits read from FILE".
std::string ImportSummary(const ImportCounts& counts, const std::string& file);

// When `arguments` (without the program's name) ask for an export or import, does it on the store in
// `storeFolder` and returns the exit status (0 done, 2 a bad file, store or command line), having
// written a line to `out` or `error`; otherwise nothing, and the reader starts as usual.
std::optional<int> RunMemoryCommand(const std::vector<std::string>& arguments, const std::string& storeFolder,
                                    std::ostream& out, std::ostream& error);

}  // namespace vellumar
