#pragma once
// Shared pieces of the fuzz targets: a private folder per process (the tests' self-removing
// temporary folder), the fixture databases the seeds and the fixed-database targets use, and the
// search form a null browser reports.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.h"
#include "pages/browser.h"

namespace vellumar::fuzz {

// A folder of its own under the system's temporary folder, made once per process and removed at exit.
const std::string& WorkFolder();
// WorkFolder() + name + "/", created when missing.
std::string SubFolder(const std::string& name);

// Removes everything inside `folder`, keeping the folder.
void EmptyFolder(const std::string& folder);
// Names of the entries in `folder`, sorted; empty for a missing folder.
std::vector<std::string> FolderEntries(const std::string& folder);
// Aborts with `what` on stderr: a broken invariant is a finding, just like a crash.
[[noreturn]] void Fail(const std::string& what);

// The test suite's small encyclopedia without its two index articles (the subjects and title indexes), so the
// whole file is a few hundred bytes and every table is within reach of the mutator.
std::string TinyDatabaseBytes();
// The test suite's small encyclopedia, index articles included.
std::string SmallDatabaseBytes();

// Whether an LZMA stream's properties byte asks for more literal coder state than the targets
// decode. The table the decoder sets up and fills before the first byte grows as 0x300 << (lc + lp)
// two-byte entries: 6 MiB at lc + lp = 12, some 80 ms of every input's time under the sanitizers,
// which the mutator then favours because those streams come first in the seeds. lc + lp up to 8
// (384 KiB) still takes the wide decoder, every lc up to 8 and every lp up to 4; the largest sums
// run the same code over bigger tables, and the decoder's tests decode them. A stream shorter than
// its properties byte is not wide.
inline constexpr unsigned kFuzzLiteralBits = 8;
bool WideLiteralTable(std::string_view stream, unsigned maxBits = kFuzzLiteralBits);

// The checks of a database's entries, tables and blocks that hold whatever its bytes: no read past
// the file, no table or block larger than the file backs. Aborts through Fail.
void CheckEntriesAndTables(Database& database);

// One form holding the search field with `keyword`, as the shown search page reports it.
DocumentForms KeywordForm(const std::string& keyword);

}  // namespace vellumar::fuzz
