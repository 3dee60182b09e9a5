/*
 * Keeps one opened and loaded Source per library database and one TitleSuggester built over all of
 * their title lists. Update drops the sources whose identity is no longer listed, opens and loads
 * the new ones, and rebuilds the merged suggester only when the set changed or it was never built.
 * Suggest maps each match's source index back into sources_, which works because Build receives
 * the lists in sources_ order.
 */
#include "app/shell/library_suggestions.h"

#include <algorithm>
#include <tuple>

#include "app/shell/reader.h"
#include "database/database.h"
#include "search/search_lists.h"

namespace vellumar {

// Build is given the address of lists.Titles, and unique_ptr keeps that address fixed when
// sources_ is moved or regrown.
struct LibrarySuggestions::Source {
  KnownDatabase known;
  SearchLists lists;
  std::int64_t articleCount = 0;
};

// Defined here, where Source is complete, because destroying a unique_ptr<Source> needs the
// complete type.
LibrarySuggestions::LibrarySuggestions() = default;
LibrarySuggestions::~LibrarySuggestions() = default;

void LibrarySuggestions::Update(const std::vector<KnownDatabase>& databases) {
  const auto listed = [&](const std::string& identity) {
    return std::any_of(databases.begin(), databases.end(),
                       [&](const KnownDatabase& k) { return k.database.identity == identity; });
  };
  // The databases kept stay in the order they joined: opening another database reorders the
  // library, and ranking every title again for that would cost a noticeable moment each time.
  std::vector<std::unique_ptr<Source>> ready;
  for (auto& source : sources_)
    if (listed(source->known.database.identity)) ready.push_back(std::move(source));
  // True when some source was dropped: keeping 3 of 4 sources makes it true.
  bool changed = ready.size() != sources_.size();
  for (const KnownDatabase& known : databases) {
    const bool kept = std::any_of(ready.begin(), ready.end(), [&](const std::unique_ptr<Source>& s) {
      return s->known.database.identity == known.database.identity;
    });
    if (kept) continue;
    // Every database is untrusted: one that cannot be read is only left out of the suggestions.
    try {
      auto source = std::make_unique<Source>();
      source->known = known;
      Database database;
      database.Open(known.database.path);
      // Any reported problem skips the database without setting changed, and the continue discards
      // the half-filled source.
      if (!DatabaseProblem(database).empty()) continue;
      LoadSearchLists(database, source->lists);
      source->articleCount = database.header().ArticleCount;
      ready.push_back(std::move(source));
      changed = true;
    } catch (const std::exception&) {
    }
  }
  sources_ = std::move(ready);
  // No database joined or left and the suggester exists, so the costly ranking is not repeated.
  if (!changed && merged_.Built()) return;
  std::vector<TitleSource> lists;
  for (const auto& source : sources_) lists.push_back({&source->lists.Titles, source->articleCount});
  merged_ = TitleSuggester{};
  merged_.Build(lists);
}

std::vector<LibraryMatch> LibrarySuggestions::Suggest(std::string_view typed, std::size_t limit) const {
  std::vector<LibraryMatch> matches;
  for (const TitleMatch& match : merged_.Suggest(typed, limit)) {
    // match.source indexes the lists given to Build, which were pushed in sources_ order.
    const Source& source = *sources_[match.source];
    // The library's own title for the database, else its name.
    const std::string& name = source.known.title.empty() ? source.known.database.name : source.known.title;
    matches.push_back(
        {source.known.database.identity, name, match.article, TitleAsUtf8(match.title), match.kind});
  }
  return matches;
}

}  // namespace vellumar
