#pragma once
// Title suggestions over every database of the library at once: the titles of every database folded
// and ranked together once per change of the library, then searched as one list per keystroke, each
// match naming its database.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/title_suggestions.h"
#include "store/store.h"

namespace vellumar {

struct LibraryMatch {
  std::string identity;  // of the database the title belongs to
  std::string database;  // its name, as the library shows it
  std::int32_t article = 0;
  std::string title;  // UTF-8
  TitleMatchKind kind = TitleMatchKind::Contains;
};

class LibrarySuggestions {
 public:
  LibrarySuggestions();
  ~LibrarySuggestions();

  // Makes the titles of `databases` ready, keeping the ones already folded in the order they joined
  // (which breaks ties between equal matches) and adding new ones in the order given; the titles are
  // ranked together again only when a database joined or left. A file that is gone, cannot be read or is no
  // usable database is left out; nothing is thrown.
  void Update(const std::vector<KnownDatabase>& databases);
  std::size_t DatabaseCount() const { return sources_.size(); }

  // At most `limit` titles over every database, ranked as one database ranks its own: how the title
  // matches, then shorter titles first, then by folded text; then by the databases' order above.
  std::vector<LibraryMatch> Suggest(std::string_view typed, std::size_t limit) const;

 private:
  struct Source;
  std::vector<std::unique_ptr<Source>> sources_;
  TitleSuggester merged_;
};

}  // namespace vellumar
