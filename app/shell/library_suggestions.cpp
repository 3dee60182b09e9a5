#include "app/shell/library_suggestions.h"

#include <algorithm>
#include <tuple>

#include "app/shell/reader.h"
#include "database/database.h"
#include "search/search_lists.h"

namespace vellumar {

struct LibrarySuggestions::Source {
  KnownDatabase known;
  SearchLists lists;
  TitleSuggester suggester;
};

LibrarySuggestions::LibrarySuggestions() = default;
LibrarySuggestions::~LibrarySuggestions() = default;

void LibrarySuggestions::Update(const std::vector<KnownDatabase>& databases) {
  std::vector<std::unique_ptr<Source>> ready;
  for (const KnownDatabase& known : databases) {
    const auto kept = std::find_if(sources_.begin(), sources_.end(), [&](const std::unique_ptr<Source>& s) {
      return s && s->known.database.identity == known.database.identity;
    });
    if (kept != sources_.end()) {
      ready.push_back(std::move(*kept));
      continue;
    }
    // Every database is untrusted: one that cannot be read is only left out of the suggestions.
    try {
      auto source = std::make_unique<Source>();
      source->known = known;
      Database database;
      database.Open(known.database.path);
      if (!DatabaseProblem(database).empty()) continue;
      LoadSearchLists(database, source->lists);
      source->suggester.Build(source->lists.Titles, database.header().ArticleCount);
      ready.push_back(std::move(source));
    } catch (const std::exception&) {
    }
  }
  sources_ = std::move(ready);
}

std::vector<LibraryMatch> LibrarySuggestions::Suggest(std::string_view typed, std::size_t limit) const {
  struct Ranked {
    TitleMatchKind kind;
    std::string folded;
    std::size_t source;
    TitleMatch match;
  };
  std::vector<Ranked> all;
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    for (const TitleMatch& match : sources_[s]->suggester.Suggest(typed, limit))
      all.push_back({match.kind, FoldForMatching(match.title), s, match});
  }
  const auto key = [](const Ranked& r) {
    return std::make_tuple(r.kind, r.folded.size(), std::string_view(r.folded), r.source, r.match.article);
  };
  const std::size_t kept = std::min(limit, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                    [&](const Ranked& a, const Ranked& b) { return key(a) < key(b); });
  std::vector<LibraryMatch> matches;
  for (std::size_t i = 0; i < kept; ++i) {
    const Source& source = *sources_[all[i].source];
    const std::string& name = source.known.title.empty() ? source.known.database.name : source.known.title;
    matches.push_back({source.known.database.identity, name, all[i].match.article,
                       TitleAsUtf8(all[i].match.title), all[i].kind});
  }
  return matches;
}

}  // namespace vellumar
