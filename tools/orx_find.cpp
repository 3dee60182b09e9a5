// orx find DB QUERY [--index DIR]: the reader's full-text search, printed as "N<TAB>TITLE" lines.
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "fulltext/fulltext_search.h"
#include "fulltext/index_build.h"
#include "fulltext/index_location.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {

namespace {

// The folder the reader keeps its indexes in: $XDG_CACHE_HOME/vellumar/index, else ~/.cache/...
std::string ReaderIndexRoot() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
    return std::string(cache) + "/vellumar/index";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/vellumar/index";
  return {};
}

}  // namespace

int RunFind(const Args& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words;
  std::string folder;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--index") {
      if (i + 1 == args.size()) return UsageError("find", "--index needs a folder", err);
      folder = args[++i];
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.size() != 2) return UsageError("find", "expected DB and QUERY", err);
  const std::string& path = words[0];
  const std::string& query = words[1];

  try {
    if (folder.empty()) {
      // The reader's own index, built there first when it has none yet, as the reader would; the
      // indexes of the reader's other databases stay, as orx cannot know which the library holds.
      const std::string root = ReaderIndexRoot();
      if (root.empty()) return UsageError("find", "no cache folder: give --index DIR", err);
      folder = EnsureIndex(path, root, {}, nullptr, IdentitiesOfIndexes(root));
    } else if (!IsCompleteIndex(folder)) {
      err << "orx find: \"" << folder << "\" holds no complete index; build it with: orx index " << path
          << ' ' << folder << '\n';
      return 2;
    }
    const FullTextIndex index(folder, path);
    const FullTextResults results = index.Search(query, 0, index.ArticleCount());
    if (results.hits.empty()) {
      err << "orx find: no article matches \"" << query << "\"";
      if (!results.suggestion.empty())
        err << "; did you mean \"" << TerminalText(results.suggestion) << "\"?";
      err << '\n';
      return 1;
    }
    for (const FullTextHit& hit : results.hits) out << hit.number << '\t' << TerminalText(hit.title) << '\n';
  } catch (const std::exception& e) {
    err << "orx find: " << e.what() << '\n';
    return 2;
  }
  return 0;
}

}  // namespace vellumar::orx
