#pragma once
// Building the full-text index of a database with Xapian.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellumar {

// The index articles (database/format.h) and the style sheet are left out: they list titles, not
// content.
inline constexpr std::int32_t kStyleSheetEntry = 0;
bool IsIndexedArticle(std::int32_t number);

// An index that cannot be built, opened or searched: the message names the folder and the reason.
class IndexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called after each entry with how many entries are done and how many there are, and also between
// the pieces of a long article with the count before it (so a stop is heard within a fraction of a
// second whatever the article); returning false stops the build.
using BuildProgress = std::function<bool(std::uint32_t done, std::uint32_t total)>;

struct BuildReport {
  bool complete = false;      // false: stopped through the progress callback
  std::uint32_t indexed = 0;  // articles in the index
  std::uint32_t skipped = 0;  // damaged articles left out
};

// Builds the index of the database at `databasePath` into `folder`: into PartialFolder(folder)
// first, then the marker, then a rename over whatever `folder` held. A stopped or failed build
// removes its temporary folder and leaves `folder` as it was. Each article is indexed with its title
// (weighted above the body) and its plain text; entries that are empty are no articles, damaged ones
// are skipped and counted. Throws FileError for a database that cannot be opened and IndexError
// when Xapian or the file system fails.
BuildReport BuildIndex(const std::string& databasePath, const std::string& folder,
                       const BuildProgress& progress = {});

// The folder of the index of `databasePath` under `root`, built when no complete one is there;
// other indexes under `root` are removed first, but for those of the identities in `keep` (the other
// databases of the library, whose indexes a switch back would otherwise build again). Returns an
// empty text when the build was stopped. Throws as BuildIndex does.
std::string EnsureIndex(const std::string& databasePath, const std::string& root,
                        const BuildProgress& progress = {}, BuildReport* report = nullptr,
                        const std::vector<std::string>& keep = {});

}  // namespace vellumar
