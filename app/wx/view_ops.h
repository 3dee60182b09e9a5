#pragma once
// What the window asks of the web view beyond wxWebView's own calls: its context menu's Back and
// Forward, find in page, zoom, print. One implementation per platform (view_ops_gtk.cpp); every
// function takes the toolkit's native handle of the web view (wxWebView::GetNativeBackend()).
#include <functional>

namespace vellumar::view_ops {

// The reader's history, as the context menu needs it.
struct HistoryCommands {
  std::function<bool()> canGoBack, canGoForward;
  std::function<void()> goBack, goForward;
};

// The Back and Forward items of the view's context menu run `commands` instead of the view's own
// list of loaded files (whose article files the clean-up removes). Set once, for the view's life.
void RouteContextMenuHistory(void* nativeWebView, HistoryCommands commands);

// The mouse's back and forward buttons (8 and 9) over the view run `back` and `forward`, and the
// view itself never sees them. Set once, for the view's life.
void RouteMouseHistoryButtons(void* nativeWebView, std::function<void()> back, std::function<void()> forward);

}  // namespace vellumar::view_ops
