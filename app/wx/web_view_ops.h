#pragma once
// What the reader asks of the embedded web engine beyond wxWebView: page scripts off, remote
// loads refused, website data in memory, and its own scripts run where pages cannot reach them.
// One implementation per platform (web_view_ops_gtk.cpp); `nativeWebView` is the toolkit's native
// handle of the web view (wxWebView::GetNativeBackend()).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/address_policy.h"

namespace vellumar::web_view_ops {

// Call before the first web view is created: every web view made afterwards keeps cookies,
// storage, caches and the HSTS list in memory only.
void KeepWebsiteDataInMemory();

// Call before the first web view is created: every web view made afterwards draws its pages
// without accelerated compositing. A page of text and pictures gains nothing from it, and it costs
// the engine a compositor in each process (memory and start-up time; see bench/measured.md).
void PaintWithoutCompositing();

// Whether the web view keeps its website data in memory only.
bool IsEphemeral(void* nativeWebView);

// Scripts that come with pages do not run; scripts the reader runs through the engine's API do.
void DisablePageScripts(void* nativeWebView);

// The page takes no drops: what is dropped on it goes to the drop target of the widget around the
// view (the window's, which opens a dropped database), and the engine never turns a dropped file
// into a navigation the page could be mistaken for.
void RefusePageDrops(void* nativeWebView);

// Call before the first web view is created: every web view made afterwards refuses navigations
// that no user gesture started (a refresh, a frame's page, a reload) unless the reader announced
// them with ExpectNavigation; about:blank passes. The refusal comes before the toolkit's own
// handler, so the reader's dispatcher never hears of such a navigation: two pages that refresh to
// each other cannot take the window over. `refused` hears of each refusal (for the trace).
void RefuseUnrequestedNavigations(std::function<void(const std::string& url)> refused);

// Announces that the reader itself is about to load `url` into the view (before LoadURL).
void ExpectNavigation(void* nativeWebView, const std::string& url);

// Decides whether a navigation of the view may go ahead; `cause` says how it started.
using NavigationGuard = std::function<bool(const std::string& url, NavigationCause cause)>;

// Asks `guard` about every navigation that the toolkit's own handler lets through (after the
// reader's dispatcher) and refuses it quietly when the guard says no.
void GuardNavigations(void* nativeWebView, NavigationGuard guard);

// Blocks every load of a page's parts (images, style sheets, fonts, media, frames' contents,
// requests) that is not local, for pages shown from local files. Waits at most `limit` for the
// engine to accept the rules. The returned object keeps what the rules need on disk and removes
// it when destroyed; it is null when the rules could not be set up.
class RemoteLoadBlock {
 public:
  virtual ~RemoteLoadBlock() = default;
};
std::unique_ptr<RemoteLoadBlock> BlockRemoteSubresources(void* nativeWebView,
                                                         std::chrono::milliseconds limit);

// Runs `script` in a script world of the reader's own, which page scripts cannot tamper with, and
// returns its result as text. Gives up (nullopt) when the script fails, when `limit` passes, or as
// soon as `abandon()` turns true while waiting; events keep being processed during the wait.
std::optional<std::string> RunIsolatedScript(void* nativeWebView, const std::string& script,
                                             std::chrono::milliseconds limit,
                                             const std::function<bool()>& abandon);

}  // namespace vellumar::web_view_ops
