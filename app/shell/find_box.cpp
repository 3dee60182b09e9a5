#include "app/shell/find_box.h"

#include <algorithm>
#include <utility>

#include "search/search_lists.h"
#include "store/library_address.h"

namespace vellumar {

std::string FullTextRowLabel(const std::string& text, bool preparing) {
  std::string label = "Search all articles for \xE2\x80\x9C" + text + "\xE2\x80\x9D";
  if (preparing) label += " (full-text search is being prepared)";
  return label;
}

std::string LibraryFullTextRowLabel(const std::string& text) {
  return "Search all articles of every database for \xE2\x80\x9C" + text + "\xE2\x80\x9D";
}

FindBox::FindBox(Reader& reader, FullTextAction fullText) : reader_(reader), fullText_(std::move(fullText)) {}

void FindBox::Open() {
  text_.clear();
  rows_.clear();
  selection_ = -1;
  exactTitle_ = -1;
  // Titles of a database switched away from would open articles of the new one by their numbers.
  if (!suggester_.Built() || builtFor_ != reader_.DatabaseGeneration()) {
    LoadSearchLists(reader_.database(), reader_.lists());
    suggester_ = TitleSuggester{};
    suggester_.Build(reader_.lists().Titles, reader_.database().header().ArticleCount);
    builtFor_ = reader_.DatabaseGeneration();
  }
  if (scope_ == FindScope::Library) library_.Update(reader_.LibraryDatabases());
}

void FindBox::SetScope(FindScope scope) {
  scope_ = scope;
  // Not opened yet: Open() makes the titles ready.
  if (!suggester_.Built()) return;
  if (scope_ == FindScope::Library) library_.Update(reader_.LibraryDatabases());
  if (!text_.empty()) SetText(text_);
}

std::size_t TitleRowsThatFit(int height, int fieldHeight, int rowHeight) {
  if (rowHeight <= 0) return FindBox::kTitleRows;
  const int rows = (height - fieldHeight) / rowHeight - 1;
  return static_cast<std::size_t>(std::clamp(rows, 1, static_cast<int>(FindBox::kTitleRows)));
}

void FindBox::SetTitleRows(std::size_t rows) { titleRows_ = std::clamp<std::size_t>(rows, 1, kTitleRows); }

void FindBox::SetText(const std::string& text) {
  text_ = text;
  rows_.clear();
  selection_ = -1;
  exactTitle_ = -1;
  if (text_.find_first_not_of(" \t") == std::string::npos) return;
  if (scope_ == FindScope::Library && library_.DatabaseCount() > 0) {
    const std::string& open = reader_.DatabaseIdentity();
    for (const LibraryMatch& match : library_.Suggest(text_, titleRows_)) {
      // A title of another database says which.
      if (match.identity == open)
        rows_.push_back({FindRow::Kind::Title, match.title, match.article});
      else
        rows_.push_back({FindRow::Kind::Title, match.title + " \xE2\x80\x94 " + match.database, match.article,
                         match.identity});
    }
  } else {
    const std::vector<TitleMatch> matches = suggester_.Suggest(text_, titleRows_);
    exactTitle_ = suggester_.ExactTitle(text_, matches);
    for (const TitleMatch& match : matches)
      rows_.push_back({FindRow::Kind::Title, TitleAsUtf8(match.title), match.article});
  }
  rows_.push_back({FindRow::Kind::FullText,
                   scope_ == FindScope::Library
                       ? LibraryFullTextRowLabel(text_)
                       : FullTextRowLabel(text_, reader_.FullTextStatus() == FullTextState::Preparing),
                   -1});
}

void FindBox::MoveSelection(int delta) {
  if (rows_.empty()) return;
  selection_ = std::clamp(selection_ + delta, -1, static_cast<int>(rows_.size()) - 1);
}

bool FindBox::Enter() {
  if (rows_.empty()) return false;
  if (selection_ >= 0) return Run(rows_[static_cast<std::size_t>(selection_)]);
  if (exactTitle_ >= 0) return Run({FindRow::Kind::Title, {}, exactTitle_});
  return Run(rows_.back());
}

bool FindBox::Choose(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  selection_ = row;
  return Run(rows_[static_cast<std::size_t>(row)]);
}

bool FindBox::Run(const FindRow& row) {
  if (row.kind == FindRow::Kind::FullText) {
    fullText_(text_);
    return true;
  }
  // The road of a link click: the browser is sent to the page's file and its before-navigate event
  // runs the dispatcher, which decodes the article with ShowArticle (clean-ups included) unless it
  // is the current page, whose file is still there.
  const std::string page = std::to_string(row.article) + ".htm";
  // Another database's title goes through the library's address, which opens that database first.
  reader_.context().Web.Navigate(reader_.PageFolder() +
                                 (row.database.empty() ? page : LibraryOpenAddress(row.database, page)));
  return true;
}

}  // namespace vellumar
