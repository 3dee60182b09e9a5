#pragma once
// The find bar's logic without the view: the smart-case rule and the "n of m" count as the user
// steps through the matches. The view itself finds and highlights (app/wx/view_ops.h).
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

}  // namespace vellumar
