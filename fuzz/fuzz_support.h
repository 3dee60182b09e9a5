#pragma once
// Shared pieces of the fuzz targets: a private folder per process (the tests' self-removing
// temporary folder), the fixture databases the seeds and the fixed-database targets use, and the
// search form a null browser reports.
#include <string>
#include <vector>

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

// One form holding the search field with `keyword`, as the shown search page reports it.
DocumentForms KeywordForm(const std::string& keyword);

}  // namespace vellumar::fuzz
