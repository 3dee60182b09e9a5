// orx search DB KEYWORD: the reader's keyword lookup, printed as "N<TAB>TITLE" lines.
#include <ostream>
#include <vector>

#include "database/database.h"
#include "pages/text_rules.h"
#include "search/search_lists.h"
#include "search/search_page.h"
#include "search/string_list.h"
#include "tools/orx_commands.h"
#include "tools/orx_util.h"

namespace vellumar::orx {

int RunSearch(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: orx search DB KEYWORD\n";
    return 2;
  }
  const std::string& path = args[0];
  // Lowercased once, and the lowered form is used both in the lookup and in every message.
  const std::string word = LowerCase(args[1]);

  Database database;
  SearchLists lists;
  try {
    database.Open(path);
    // A failure while opening the database or loading its lists exits with status 2.
    LoadSearchLists(database, lists);
  } catch (const std::exception& e) {
    err << "orx search: " << e.what() << '\n';
    return 2;
  }

  std::vector<SearchHit> hits;
  try {
    // False means the keyword is absent, which exits with status 1. A ListIndexError from a
    // damaged list also exits with 1, naming the path.
    if (!LookUpKeyword(database, lists, word, hits)) {
      err << "orx search: \"" << word << "\" is not in the keyword list of " << path << '\n';
      return 1;
    }
  } catch (const ListIndexError& e) {
    err << "orx search: " << path << ": " << e.what() << '\n';
    return 1;
  }

  // A keyword that is present but has no hits prints NoResultsText on standard output and still
  // exits with 0.
  if (hits.empty()) {
    out << NoResultsText(word) << '\n';
    return 0;
  }
  // Titles go through TerminalText, so control bytes from the database are shown as escapes
  // instead of reaching the terminal.
  for (const SearchHit& hit : hits) out << hit.number << '\t' << TerminalText(hit.title) << '\n';
  return 0;
}

}  // namespace vellumar::orx
