#pragma once
// What the window asks of the web view beyond wxWebView's own calls: its context menu's Back and
// Forward, find in page, zoom, print. One implementation per platform (view_ops_gtk.cpp); every
// function takes the toolkit's native handle of the web view (wxWebView::GetNativeBackend()).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/find_in_page.h"

namespace vellumar::view_ops {

// An item that the reader puts in the view's context menu.
struct MenuCommand {
  std::string label;  // with its mnemonic: "_Back"
  std::function<bool()> enabled;
  std::function<void()> run;
};

// `commands` take the place of the view's own Back and Forward items (which go through the view's
// list of loaded files, whose article files the clean-up removes); on a plain spot of the page they
// lead the menu. Set once, for the view's life.
void RouteContextMenu(void* nativeWebView, std::vector<MenuCommand> commands);

// The mouse's back and forward buttons (8 and 9) over the view run `back` and `forward`, and the
// view itself never sees them. Set once, for the view's life.
void RouteMouseHistoryButtons(void* nativeWebView, std::function<void()> back, std::function<void()> forward);

// The mouse wheel turned with Ctrl held over the view runs `zoom` with +1 (away from the user:
// larger) or -1, and does not scroll the page. Set once, for the view's life.
void RouteControlWheel(void* nativeWebView, std::function<void(int direction)> zoom);

// The ground of the dark pages (0xRRGGBB), also what the window shows where the page will be
// before the view has painted anything.
inline constexpr std::uint32_t kDarkPageGround = 0x1D2128;

// Shows every page dark: a style sheet that the view lays over each page (the page files stay as
// they are) with light text, readable link colours and a light ground behind pictures, and a dark
// ground before a page paints. Set once, before the first page.
void ShowPagesDark(void* nativeWebView);

// Find in page over the view's own find controller: it selects the current match and scrolls it
// into view at once, and marks and counts every match once the typing pauses. Results come back
// later, from the event loop.
class PageFinder : public PageSearch {
 public:
  // `found` gets the number of matches of each new search (0 when there is none), after the
  // search's first match has been shown; `highlighted` runs whenever a match has been selected and
  // shown.
  PageFinder(void* nativeWebView, std::function<void(unsigned matches)> found,
             std::function<void()> highlighted);
  ~PageFinder() override;
  PageFinder(const PageFinder&) = delete;
  PageFinder& operator=(const PageFinder&) = delete;

  // A new search from the top of the page, wrapping at the end; `matchCase` as the smart-case rule
  // decides.
  void Search(const std::string& utf8, bool matchCase) override;
  void Next() override;
  void Previous() override;
  // Ends the search and takes its highlighting away.
  void Finish() override;
  // While on, the current match is marked in find-highlight yellow instead of the grey of a
  // selection in a view without the focus (the focus is in the find bar's field).
  void SetMarking(bool on) override;

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace vellumar::view_ops
