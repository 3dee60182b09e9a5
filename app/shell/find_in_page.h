#pragma once
// The find bar's logic without the view: the smart-case rule, the "n of m" count as the user
// steps through the matches, and what opening, typing, stepping and closing do. The view itself
// finds and highlights (app/wx/view_ops.h), the window shows the bar.
#include <string>
#include <string_view>

namespace vellumar {

// Smart case: the search matches case only when the typed text (UTF-8) holds a capital letter.
// Capitals are A to Z, those of Latin-1 (À to Þ), and the Greek and Cyrillic capitals.
bool FindMatchesCase(std::string_view text);

// Which match is the current one, "n of m", as the view reports the count and the user steps.
// The view counts after it has shown the first match, so the user may step before the count
// arrives: those steps are kept and applied to it.
class MatchCounter {
 public:
  // A new search has been asked for; its count is not known yet.
  void Searching();
  // The count of the latest search: `total` matches, the first one current (none when total is
  // 0), moved on by the steps taken since the search was asked for.
  void Found(int total);
  // The current match moves on, wrapping at either end.
  void Next();
  void Previous();
  // No search (the text is empty).
  void Clear() { total_ = 0, current_ = 0, pendingSteps_ = 0, searched_ = false, counting_ = false; }

  int Current() const { return current_; }
  int Total() const { return total_; }
  // "3 of 7", "No matches", or nothing before a search and while its count is awaited.
  std::string Text() const;

 private:
  void Step(int by);

  int total_ = 0;
  int current_ = 0;
  int pendingSteps_ = 0;
  bool searched_ = false;
  bool counting_ = false;
};

// What the page view does for find in page; results come back later through FindInPage::Found.
class PageSearch {
 public:
  virtual ~PageSearch() = default;
  // A new search from the top of the page, wrapping at the end.
  virtual void Search(const std::string& utf8, bool matchCase) = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  // Ends the search and takes its highlighting away.
  virtual void Finish() = 0;
  // While on, the current match is marked as found rather than as a selection without the focus.
  virtual void SetMarking(bool on) = 0;
};

// The find bar as the window shows it.
class FindBarView {
 public:
  virtual ~FindBarView() = default;
  // Shows the bar in the bottom panel's place, or the panel again.
  virtual void ShowFindBar(bool shown) = 0;
  virtual bool FindBarShown() const = 0;
  // The keyboard to the bar's field (its text selected), or back to the page.
  virtual void FocusFindField() = 0;
  virtual void FocusPage() = 0;
  virtual std::string FindText() const = 0;
  virtual void ShowMatchCount(const std::string& text) = 0;
};

// Find in page: the bar's commands over the view's search.
class FindInPage {
 public:
  FindInPage(PageSearch& search, FindBarView& bar) : search_(search), bar_(bar) {}

  // Ctrl+F: opens the bar, or gives its field the keyboard again.
  void Open();
  // Esc: closes the bar, ends the search and gives the page the keyboard.
  void Close();
  bool IsOpen() const { return bar_.FindBarShown(); }
  // The field's text (UTF-8) changed: a new search, or none for an empty text.
  void TextChanged(const std::string& text);
  // Enter, F3 and their Shift forms: the next or previous match; F3 opens a closed bar first. Nothing
  // while the field is empty.
  void Step(bool forward, bool openFirst);
  // The view's count of the latest search.
  void Found(unsigned matches);
  // A new page is shown: with the bar open, it is searched for the same text.
  void PageLoaded();

  const MatchCounter& counter() const { return matches_; }

 private:
  void ShowCount();

  PageSearch& search_;
  FindBarView& bar_;
  MatchCounter matches_;
};

}  // namespace vellumar
