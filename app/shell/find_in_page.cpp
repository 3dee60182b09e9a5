/*
 * Turns the find bar's events into calls on the page search, and keeps the "n of m" count in step
 * with them. TextChanged starts a search whose case rule comes from FindMatchesCase and puts the
 * counter into its counting state. Steps taken before the view's Found arrives are held in the
 * counter and applied when the count comes. Open and Close switch the view's marking and the bar's
 * visibility together.
 */
#include "app/shell/find_in_page.h"

namespace vellumar {

namespace {

bool IsCapital(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||  // Latin-1, less ×
         (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||                           // Greek
         (c >= 0x400 && c <= 0x42F);                                           // Cyrillic
}

}  // namespace

bool FindMatchesCase(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The sequence length is read from the lead byte, and a stray continuation byte counts as one
    // character. For "É" (C3 89): length 2, c = 0xC3 & 0x1F = 3, then (3 << 6) | 0x09 = 0xC9,
    // which IsCapital accepts.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    // A sequence cut short at the end of the text reads no byte past it.
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (IsCapital(c)) return true;
    i += static_cast<std::size_t>(length);
  }
  return false;
}

void MatchCounter::Searching() {
  searched_ = true;
  counting_ = true;
  total_ = 0;
  current_ = 0;
  pendingSteps_ = 0;
}

void MatchCounter::Found(int total) {
  searched_ = true;
  counting_ = false;
  // A negative count is taken as no matches.
  total_ = total > 0 ? total : 0;
  current_ = total_ > 0 ? 1 : 0;
  // Steps taken while counting are applied here; with no matches, Step leaves the current match at
  // 0.
  Step(pendingSteps_);
  pendingSteps_ = 0;
}

void MatchCounter::Step(int by) {
  // Wraps within 1 to total, however far the step goes. With total 7, current 1 and by -1: ((0 -
  // 1) % 7 + 7) % 7 + 1 = 7.
  if (total_ > 0) current_ = ((current_ - 1 + by) % total_ + total_) % total_ + 1;
}

void MatchCounter::Next() {
  if (counting_) {
    ++pendingSteps_;
  } else {
    Step(1);
  }
}

void MatchCounter::Previous() {
  if (counting_) {
    --pendingSteps_;
  } else {
    Step(-1);
  }
}

std::string MatchCounter::Text() const {
  if (!searched_ || counting_) return {};
  if (total_ == 0) return "No matches";
  return std::to_string(current_) + " of " + std::to_string(total_);
}

void FindInPage::Open() {
  // Only a hidden bar turns marking on; the focus moves every time, so a second Ctrl+F refocuses
  // the field.
  if (!bar_.FindBarShown()) {
    search_.SetMarking(true);
    bar_.ShowFindBar(true);
  }
  bar_.FocusFindField();
}

void FindInPage::Close() {
  // Closing a hidden bar does nothing.
  if (!bar_.FindBarShown()) return;
  search_.Finish();
  search_.SetMarking(false);
  bar_.ShowFindBar(false);
  bar_.FocusPage();
}

void FindInPage::TextChanged(const std::string& text) {
  if (text.empty()) {
    search_.Finish();
    // Clearing makes Text() empty, so the bar shows no count.
    matches_.Clear();
    ShowCount();
    return;
  }
  matches_.Searching();
  search_.Search(text, FindMatchesCase(text));
}

void FindInPage::Step(bool forward, bool openFirst) {
  if (openFirst && !bar_.FindBarShown()) Open();
  // The check reads the bar's text, not the counter, so it also holds for a bar opened just above.
  if (bar_.FindText().empty()) return;
  if (forward) {
    search_.Next();
    matches_.Next();
  } else {
    search_.Previous();
    matches_.Previous();
  }
  ShowCount();
}

void FindInPage::Found(unsigned matches) {
  matches_.Found(static_cast<int>(matches));
  ShowCount();
}

void FindInPage::PageLoaded() {
  if (bar_.FindBarShown() && !bar_.FindText().empty()) TextChanged(bar_.FindText());
}

void FindInPage::ShowCount() { bar_.ShowMatchCount(matches_.Text()); }

}  // namespace vellumar
