#pragma once
// The find box's logic, without any GUI: the typed text, the rows under it (the best matching
// titles, then "Search all articles for “…”"), the chosen row, and what choosing a row does. The
// window in app/wx shows the field and the rows and forwards keys and clicks here.
//
// Enter with no row chosen opens the article whose title is the typed text (compared as the
// suggestions compare, folded, blanks around it ignored), and runs the full-text search otherwise.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/library_suggestions.h"
#include "app/shell/reader.h"
#include "search/title_suggestions.h"

namespace vellumar {

struct FindRow {
  enum class Kind { Title, FullText };
  Kind kind = Kind::Title;
  std::string label;          // UTF-8, as the row shows it
  std::int32_t article = -1;  // the article a title row opens
  std::string database{};     // the identity of another database the article is in; empty: the open one
};

// Where the title suggestions come from: the open database, or every database of the library (the
// title of another database opens that database).
enum class FindScope { OpenDatabase, Library };

class FindBox {
 public:
  // Runs the full-text search for the typed text (the last row, or Enter with no row chosen and no
  // title that is the typed text).
  using FullTextAction = std::function<void(const std::string& text)>;

  // The most title rows the box lists; fewer when the window has no room for them.
  static constexpr std::size_t kTitleRows = 10;

  FindBox(Reader& reader, FullTextAction fullText);

  // Empties the field and the rows. Loads the title and keyword lists when they are still empty (as
  // the first search command would) and folds the titles once per database opened. Throws what the
  // list load throws.
  void Open();

  // Takes effect at once when the box is open (the rows are found again), else at the next Open().
  void SetScope(FindScope scope);
  FindScope Scope() const { return scope_; }
  // At most `rows` title rows (1 to kTitleRows) from the next SetText on.
  void SetTitleRows(std::size_t rows);
  std::size_t TitleRows() const { return titleRows_; }

  // The field now holds `text` (UTF-8): the rows are found again and no row is chosen.
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }
  const std::vector<FindRow>& Rows() const { return rows_; }
  // The chosen row, or -1 for none.
  int Selection() const { return selection_; }

  // Down (+1) and Up (-1): Down from no row chooses the first; Up from the first chooses none;
  // the choice stops at the last row.
  void MoveSelection(int delta);

  // The article whose title is the typed text (folded, blanks around either ignored; the lowest
  // article number of equal titles), or -1.
  std::int32_t ExactTitle() const { return exactTitle_; }

  // Enter: the chosen row; with no row chosen, the article ExactTitle names, or else the full-text
  // search. Returns true when it did something (the window then closes the box); blank typing does
  // nothing.
  bool Enter();
  // A click on row `row`: the same as choosing it and pressing Enter.
  bool Choose(int row);

 private:
  bool Run(const FindRow& row);

  Reader& reader_;
  FullTextAction fullText_;
  TitleSuggester suggester_;
  FindScope scope_ = FindScope::OpenDatabase;
  LibrarySuggestions library_;
  // The reader's database generation the titles were folded from.
  std::uint64_t builtFor_ = 0;
  std::string text_;
  std::vector<FindRow> rows_;
  int selection_ = -1;
  std::int32_t exactTitle_ = -1;
  std::size_t titleRows_ = kTitleRows;
};

// How many title rows (1 to FindBox::kTitleRows) fit in `height` pixels under a field of
// `fieldHeight`, beside the full-text row, each row `rowHeight` high.
std::size_t TitleRowsThatFit(int height, int fieldHeight, int rowHeight);

// The label of the full-text row: Search all articles for “text”, and while the index is being built
// a word that the search is being prepared.
std::string FullTextRowLabel(const std::string& text, bool preparing = false);
// The same for the search over every database of the library.
std::string LibraryFullTextRowLabel(const std::string& text);

}  // namespace vellumar
