// WebKitGTK side of the web view's extra features: the only file of the reader that calls WebKit
// for them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/wx/trace.h"
#include "app/wx/view_ops.h"

namespace vellumar::view_ops {

namespace {

WebKitWebView* View(void* nativeWebView) { return WEBKIT_WEB_VIEW(nativeWebView); }

// One GAction per menu item; its "activate" runs the command.
GSimpleAction* CommandAction(const char* name, bool enabled, const std::function<void()>* command) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_simple_action_set_enabled(action, enabled);
  g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                     const auto* run = static_cast<const std::function<void()>*>(data);
                     if (*run) (*run)();
                   }),
                   const_cast<std::function<void()>*>(command));
  return action;
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                       gpointer data) {
  const auto* commands = static_cast<const std::vector<MenuCommand>*>(data);
  // Where the view put its own Back / Forward, ours go; on a plain spot of the page they lead the
  // menu even when the view's list is empty and it left them out.
  int position = -1;
  GList* items = webkit_context_menu_get_items(menu);
  int index = 0;
  for (GList* item = items; item != nullptr;) {
    auto* menuItem = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    item = item->next;
    const WebKitContextMenuAction stock = webkit_context_menu_item_get_stock_action(menuItem);
    if (stock == WEBKIT_CONTEXT_MENU_ACTION_GO_BACK || stock == WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD) {
      if (position < 0) position = index;
      webkit_context_menu_remove(menu, menuItem);
      continue;
    }
    ++index;
  }
  const guint context = webkit_hit_test_result_get_context(hit);
  if (position < 0 && context != WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT) return FALSE;
  if (position < 0) position = 0;

  for (const MenuCommand& command : *commands) {
    const std::string name = "vellumar-" + std::to_string(&command - commands->data());
    GSimpleAction* action = CommandAction(name.c_str(), command.enabled(), &command.run);
    webkit_context_menu_insert(
        menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action), command.label.c_str(), nullptr),
        position++);
    // The menu item holds its action from here on.
    g_object_unref(action);
  }
  return FALSE;
}

struct MouseCommands {
  std::function<void()> back, forward;
};

// Runs before the view's own handler of the signal, which would take the press.
gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  const auto* commands = static_cast<const MouseCommands*>(data);
  if (event->type != GDK_BUTTON_PRESS) return event->button == 8 || event->button == 9;
  if (event->button == 8) {
    if (commands->back) commands->back();
    return TRUE;
  }
  if (event->button == 9) {
    if (commands->forward) commands->forward();
    return TRUE;
  }
  return FALSE;
}

// Hands `held` to the view, which drops it when it goes.
template <typename T>
T* GiveToView(void* nativeWebView, const char* key, std::unique_ptr<T> held) {
  T* raw = held.get();
  g_object_set_data_full(
      G_OBJECT(View(nativeWebView)), key, held.release(),
      +[](gpointer data) { std::unique_ptr<T>(static_cast<T*>(data)); });
  return raw;
}

}  // namespace

struct PageFinder::Native {
  WebKitWebView* view = nullptr;
  WebKitUserStyleSheet* marking = nullptr;
  WebKitFindController* controller = nullptr;
  std::function<void(unsigned)> found;
  std::function<void()> highlighted;
  gulong countedHandler = 0, foundHandler = 0;
  // The whole-page pass of the latest search, waiting for the typing to pause.
  std::string pendingText;
  guint32 pendingOptions = 0;
  guint pendingSource = 0;

  void CancelWholePage() {
    if (pendingSource != 0) g_source_remove(pendingSource);
    pendingSource = 0;
  }
  void RunWholePage();
};

namespace {

// As many matches as a page can sensibly show; the count stops there.
constexpr guint kMostMatches = 10000;
// Marking and counting every match of one common letter on a long page takes the web process a
// few hundred milliseconds, and each keystroke's search would wait behind it: that work waits for
// a pause in the typing, longer than the usual gap between two keys.
constexpr guint kTypingPauseMs = 250;

}  // namespace

void PageFinder::Native::RunWholePage() {
  CancelWholePage();
  if (pendingText.empty()) return;
  // A search starts in the selection and steps past a match that is selected whole; collapsed to
  // its start, the current match stays current while every match is marked.
  webkit_web_view_evaluate_javascript(view, "getSelection().collapseToStart();", -1, "vellumar", nullptr,
                                      nullptr, nullptr, nullptr);
  webkit_find_controller_search(controller, pendingText.c_str(), pendingOptions, kMostMatches);
  webkit_find_controller_count_matches(controller, pendingText.c_str(), pendingOptions, kMostMatches);
  pendingText.clear();
}

PageFinder::PageFinder(void* nativeWebView, std::function<void(unsigned matches)> found,
                       std::function<void()> highlighted)
    : native_(std::make_unique<Native>()) {
  native_->found = std::move(found);
  native_->highlighted = std::move(highlighted);
  if (nativeWebView == nullptr) return;
  native_->view = View(nativeWebView);
  native_->controller = webkit_web_view_get_find_controller(View(nativeWebView));
  g_object_ref(native_->controller);
  // The count of all matches answers a new search (0 when it finds none).
  native_->countedHandler =
      g_signal_connect(native_->controller, "counted-matches",
                       G_CALLBACK(+[](WebKitFindController*, guint count, gpointer data) {
                         static_cast<Native*>(data)->found(count);
                       }),
                       native_.get());
  native_->foundHandler = g_signal_connect(native_->controller, "found-text",
                                           G_CALLBACK(+[](WebKitFindController*, guint, gpointer data) {
                                             const auto* native = static_cast<Native*>(data);
                                             if (native->highlighted) native->highlighted();
                                           }),
                                           native_.get());
}

PageFinder::~PageFinder() {
  if (native_->marking != nullptr) webkit_user_style_sheet_unref(native_->marking);
  if (native_->controller == nullptr) return;
  native_->CancelWholePage();
  g_signal_handler_disconnect(native_->controller, native_->countedHandler);
  g_signal_handler_disconnect(native_->controller, native_->foundHandler);
  g_object_unref(native_->controller);
}

void PageFinder::Search(const std::string& utf8, bool matchCase) {
  trace::FindTyped(utf8);
  if (native_->controller == nullptr) return;
  guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  if (!matchCase) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
  // The first match at once; marking every match and counting them when the typing pauses.
  webkit_find_controller_search(native_->controller, utf8.c_str(), options, 1);
  native_->CancelWholePage();
  native_->pendingText = utf8;
  native_->pendingOptions = options;
  native_->pendingSource = g_timeout_add(
      kTypingPauseMs,
      +[](gpointer data) -> gboolean {
        auto* native = static_cast<Native*>(data);
        native->pendingSource = 0;
        native->RunWholePage();
        return G_SOURCE_REMOVE;
      },
      native_.get());
}

void PageFinder::Next() {
  if (native_->controller == nullptr) return;
  native_->RunWholePage();  // the step goes from the match shown, with every match marked
  webkit_find_controller_search_next(native_->controller);
}

void PageFinder::Previous() {
  if (native_->controller == nullptr) return;
  native_->RunWholePage();
  webkit_find_controller_search_previous(native_->controller);
}

void PageFinder::Finish() {
  if (native_->controller == nullptr) return;
  native_->CancelWholePage();
  native_->pendingText.clear();
  webkit_find_controller_search_finish(native_->controller);
}

void PageFinder::SetMarking(bool on) {
  if (native_->view == nullptr) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native_->view);
  if (native_->marking == nullptr) {
    // Added over the page's own style, in every frame; the page's file stays as it is.
    native_->marking = webkit_user_style_sheet_new(
        "::selection { background: #ffd400 !important; color: #000000 !important; }",
        WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  }
  if (on) {
    webkit_user_content_manager_add_style_sheet(content, native_->marking);
  } else {
    webkit_user_content_manager_remove_style_sheet(content, native_->marking);
  }
}

namespace {

using ZoomCommand = std::function<void(int)>;

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  int direction = 0;
  if (event->direction == GDK_SCROLL_UP) direction = 1;
  if (event->direction == GDK_SCROLL_DOWN) direction = -1;
  if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0) direction = event->delta_y < 0 ? 1 : -1;
  if (direction != 0) (*static_cast<const ZoomCommand*>(data))(direction);
  return TRUE;
}

}  // namespace

void RouteControlWheel(void* nativeWebView, std::function<void(int direction)> zoom) {
  if (nativeWebView == nullptr) return;
  ZoomCommand* command =
      GiveToView(nativeWebView, "vellumar-zoom-command", std::make_unique<ZoomCommand>(std::move(zoom)));
  g_signal_connect(View(nativeWebView), "scroll-event", G_CALLBACK(OnScroll), command);
}

namespace {

// User-level and !important: it wins over the pages' own rules, the help page's inline ones too.
std::string DarkPagesSheet() {
  char ground[8];
  std::snprintf(ground, sizeof ground, "#%06x", static_cast<unsigned>(kDarkPageGround));
  return std::string("html, body { background-color: ") + ground +
         " !important; color: #dfe3e8 !important; }"
         "body * { color: inherit !important; background-color: transparent !important;"
         " border-color: #5a6270 !important; }"
         "a:link, a:link * { color: #8ab4ff !important; }"
         "a:visited, a:visited * { color: #c6a6ff !important; }"
         "a:active, a:active * { color: #ffc266 !important; }"
         "hr { background-color: #5a6270 !important; }"
         "img { background-color: #ffffff !important; }"
         "input, textarea, select, button { background-color: #2b313b !important;"
         " color: #e8ebef !important; }"
         "::selection { background-color: #3d6db5 !important; color: #ffffff !important; }";
}

}  // namespace

void ShowPagesDark(void* nativeWebView) {
  if (nativeWebView == nullptr) return;
  WebKitWebView* view = View(nativeWebView);
  WebKitUserStyleSheet* sheet =
      webkit_user_style_sheet_new(DarkPagesSheet().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view), sheet);
  webkit_user_style_sheet_unref(sheet);
  const GdkRGBA ground{(kDarkPageGround >> 16 & 0xFF) / 255.0, (kDarkPageGround >> 8 & 0xFF) / 255.0,
                       (kDarkPageGround & 0xFF) / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &ground);
}

void RouteMouseHistoryButtons(void* nativeWebView, std::function<void()> back,
                              std::function<void()> forward) {
  if (nativeWebView == nullptr) return;
  MouseCommands* commands =
      GiveToView(nativeWebView, "vellumar-mouse-commands",
                 std::make_unique<MouseCommands>(MouseCommands{std::move(back), std::move(forward)}));
  g_signal_connect(View(nativeWebView), "button-press-event", G_CALLBACK(OnButtonPress), commands);
}

void RouteContextMenu(void* nativeWebView, std::vector<MenuCommand> commands) {
  if (nativeWebView == nullptr) return;
  auto* held = GiveToView(nativeWebView, "vellumar-menu-commands",
                          std::make_unique<std::vector<MenuCommand>>(std::move(commands)));
  g_signal_connect(View(nativeWebView), "context-menu", G_CALLBACK(OnContextMenu), held);
}

}  // namespace vellumar::view_ops
