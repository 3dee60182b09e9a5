// WebKitGTK side of the web view's safety settings: the only file of the reader that calls
// WebKit for them.
#include <glib.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "app/wx/web_view_ops.h"

namespace vellumar::web_view_ops {

namespace {

WebKitWebView* View(void* nativeWebView) { return WEBKIT_WEB_VIEW(nativeWebView); }

// Owns one reference to a GObject-like value, released with `unref`.
template <typename T, void (*unref)(T*)>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* value) : p(value) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p != nullptr) unref(p);
  }
};

void FreeError(GError* error) { g_error_free(error); }
void FreeText(char* text) { g_free(text); }

using ErrorRef = Ref<GError, FreeError>;
using TextRef = Ref<char, FreeText>;

// Runs the default main context until `done()` or `abandon()` turns true or `limit` passes.
// Returns whether `done()` held at the end.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
             const std::function<bool()>& abandon) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A wake-up at the deadline, so that a blocking iteration cannot outlast it.
  bool expired = false;
  const guint timer = g_timeout_add_full(
      G_PRIORITY_HIGH, static_cast<guint>(limit.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  while (!done() && !expired && !(abandon && abandon()) && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  if (!expired) g_source_remove(timer);
  return done();
}

// The state of one asynchronous call, shared between the waiting caller and the callback, which
// may arrive after the caller has given up.
struct ScriptCall {
  bool finished = false;
  std::optional<std::string> text;
};

void ScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::shared_ptr<ScriptCall>> call(static_cast<std::shared_ptr<ScriptCall>*>(data));
  GError* rawError = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &rawError);
  const ErrorRef error(rawError);
  if (value != nullptr) {
    if (jsc_value_is_string(value)) {
      const TextRef text(jsc_value_to_string(value));
      if (text.p != nullptr) (*call)->text = std::string(text.p);
    }
    g_object_unref(value);
  }
  (*call)->finished = true;
}

struct FilterSave {
  bool finished = false;
  WebKitUserContentFilter* filter = nullptr;
  ~FilterSave() {
    if (filter != nullptr) webkit_user_content_filter_unref(filter);
  }
};

void FilterSaved(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::shared_ptr<FilterSave>> save(static_cast<std::shared_ptr<FilterSave>*>(data));
  GError* rawError = nullptr;
  (*save)->filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source),
                                                                 result, &rawError);
  const ErrorRef error(rawError);
  (*save)->finished = true;
}

// Content-blocker rules: everything is blocked, then local schemes are let through, then the
// documents themselves (navigations are decided one by one by the navigation guard), then
// everything on a page the user chose to open from the web, which loads as it would in a browser.
constexpr const char* kBlockRules = R"([
{"trigger":{"url-filter":".*"},"action":{"type":"block"}},
{"trigger":{"url-filter":"^file:"},"action":{"type":"ignore-previous-rules"}},
{"trigger":{"url-filter":"^data:"},"action":{"type":"ignore-previous-rules"}},
{"trigger":{"url-filter":"^blob:"},"action":{"type":"ignore-previous-rules"}},
{"trigger":{"url-filter":"^about:"},"action":{"type":"ignore-previous-rules"}},
{"trigger":{"url-filter":".*","resource-type":["document"]},"action":{"type":"ignore-previous-rules"}},
{"trigger":{"url-filter":".*","if-top-url":["^https?:"]},"action":{"type":"ignore-previous-rules"}}
])";

class FilterFolder : public RemoteLoadBlock {
 public:
  explicit FilterFolder(std::string path) : path_(std::move(path)) {}
  ~FilterFolder() override {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct GuardHolder {
  NavigationGuard guard;
};

gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationCause cause = NavigationCause::Other;
  if (webkit_navigation_action_is_redirect(action)) {
    cause = NavigationCause::Redirect;
  } else if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
             webkit_navigation_action_is_user_gesture(action)) {
    cause = NavigationCause::Click;
  }
  if (static_cast<GuardHolder*>(data)->guard(uri != nullptr ? uri : "", cause)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

using Constructor = GObject* (*)(GType, guint, GObjectConstructParam*);
Constructor originalContextConstructor = nullptr;

GObject* ConstructEphemeralContext(GType type, guint count, GObjectConstructParam* params) {
  std::vector<GObjectConstructParam> own(params, params + count);
  GValue manager = G_VALUE_INIT;
  for (GObjectConstructParam& param : own) {
    if (std::strcmp(param.pspec->name, "website-data-manager") == 0 &&
        g_value_get_object(param.value) == nullptr) {
      g_value_init(&manager, WEBKIT_TYPE_WEBSITE_DATA_MANAGER);
      g_value_take_object(&manager, webkit_website_data_manager_new_ephemeral());
      param.value = &manager;
    }
  }
  GObject* context = originalContextConstructor(type, count, own.data());
  if (G_IS_VALUE(&manager)) g_value_unset(&manager);
  return context;
}

void (*originalSettingsConstructed)(GObject*) = nullptr;

void ConstructedWithoutCompositing(GObject* settings) {
  if (originalSettingsConstructed != nullptr) originalSettingsConstructed(settings);
  webkit_settings_set_hardware_acceleration_policy(WEBKIT_SETTINGS(settings),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// What the early policy handler needs: who hears of refusals, and per view the addresses the reader
// announced and that have not been decided yet.
std::function<void(const std::string&)>* refusedListener = nullptr;
constexpr const char* kExpectedKey = "vellumar-expected-navigations";
// Announced loads are decided in order within milliseconds; a few are enough to hold any backlog.
constexpr std::size_t kExpectedLimit = 16;

using ExpectedList = std::deque<std::string>;

// Addresses compare decoded: the engine may escape a file name differently than the reader did.
std::string Comparable(const char* uri) {
  const TextRef decoded(g_uri_unescape_string(uri, nullptr));
  return decoded.p != nullptr ? decoded.p : uri;
}

gboolean DecideBeforeToolkit(WebKitWebView* view, WebKitPolicyDecision* decision,
                             WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  // A click or a key, and a server's redirect of what one started, go on to the dispatcher.
  if (webkit_navigation_action_is_user_gesture(action) || webkit_navigation_action_is_redirect(action))
    return FALSE;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) uri = "";
  if (std::strcmp(uri, "about:blank") == 0) return FALSE;
  auto* expected = static_cast<ExpectedList*>(g_object_get_data(G_OBJECT(view), kExpectedKey));
  if (expected != nullptr) {
    const std::string wanted = Comparable(uri);
    for (auto it = expected->begin(); it != expected->end(); ++it) {
      if (*it == wanted) {
        expected->erase(it);
        return FALSE;
      }
    }
  }
  webkit_policy_decision_ignore(decision);
  if (refusedListener != nullptr && *refusedListener) (*refusedListener)(uri);
  return TRUE;
}

void (*originalViewConstructed)(GObject*) = nullptr;

void ConstructedWithEarlyPolicy(GObject* view) {
  if (originalViewConstructed != nullptr) originalViewConstructed(view);
  // Connected while the view is being made, before the toolkit connects its own handler, so it is
  // asked first and its refusal ends the signal's emission.
  g_signal_connect(view, "decide-policy", G_CALLBACK(DecideBeforeToolkit), nullptr);
}

}  // namespace

void RefuseUnrequestedNavigations(std::function<void(const std::string& url)> refused) {
  static std::function<void(const std::string&)> listener;
  listener = std::move(refused);
  refusedListener = &listener;
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto* viewClass = static_cast<GObjectClass*>(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW));
  originalViewConstructed = viewClass->constructed;
  viewClass->constructed = ConstructedWithEarlyPolicy;
}

void ExpectNavigation(void* nativeWebView, const std::string& url) {
  if (nativeWebView == nullptr) return;
  GObject* view = G_OBJECT(nativeWebView);
  auto* expected = static_cast<ExpectedList*>(g_object_get_data(view, kExpectedKey));
  if (expected == nullptr) {
    // Owned by the view from here on, freed with it.
    auto owned = std::make_unique<ExpectedList>();
    expected = owned.get();
    g_object_set_data_full(view, kExpectedKey, owned.release(), [](gpointer data) {
      std::unique_ptr<ExpectedList>(static_cast<ExpectedList*>(data));
    });
  }
  if (expected->size() == kExpectedLimit) expected->pop_front();
  expected->push_back(Comparable(url.c_str()));
}

void KeepWebsiteDataInMemory() {
  // wxWebView makes its view in WebKit's default context, which is created on first use with a
  // persistent data manager (storage, caches, HSTS list under the user's data and cache folders)
  // and cannot be given another. Its data manager is a construct-only property, so the context
  // class's constructor is wrapped to hand an in-memory manager to every context that names none.
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto* contextClass = static_cast<GObjectClass*>(g_type_class_ref(WEBKIT_TYPE_WEB_CONTEXT));
  originalContextConstructor = contextClass->constructor;
  contextClass->constructor = ConstructEphemeralContext;
  // The class stays referenced for the life of the program, as WebKit's own default context does.
}

void PaintWithoutCompositing() {
  // wxWebView loads its first page inside its constructor, before the reader can reach the view's
  // settings; for the engine to start without a compositor the policy has to be there already. So
  // the settings class's construction is wrapped, as the context's is above.
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto* settingsClass = static_cast<GObjectClass*>(g_type_class_ref(WEBKIT_TYPE_SETTINGS));
  originalSettingsConstructed = settingsClass->constructed;
  settingsClass->constructed = ConstructedWithoutCompositing;
}

bool IsEphemeral(void* nativeWebView) {
  // The view's own flag tells only whether it was made ephemeral itself; what it stores goes through
  // its context's data manager.
  if (nativeWebView == nullptr) return false;
  WebKitWebsiteDataManager* manager =
      webkit_web_context_get_website_data_manager(webkit_web_view_get_context(View(nativeWebView)));
  return webkit_web_view_is_ephemeral(View(nativeWebView)) ||
         (manager != nullptr && webkit_website_data_manager_is_ephemeral(manager));
}

void DisablePageScripts(void* nativeWebView) {
  WebKitSettings* settings = webkit_web_view_get_settings(View(nativeWebView));
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
}

void RefusePageDrops(void* nativeWebView) {
  // GTK hands a drop to the innermost widget registered as a destination; without the engine's
  // registration that is the scrolled window around it, where wxWidgets keeps the window's target.
  gtk_drag_dest_unset(GTK_WIDGET(View(nativeWebView)));
}

void GuardNavigations(void* nativeWebView, NavigationGuard guard) {
  auto holder = std::make_unique<GuardHolder>(GuardHolder{std::move(guard)});
  g_signal_connect_data(
      View(nativeWebView), "decide-policy", G_CALLBACK(DecidePolicy), holder.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<GuardHolder>(static_cast<GuardHolder*>(data)); },
      static_cast<GConnectFlags>(0));
}

std::unique_ptr<RemoteLoadBlock> BlockRemoteSubresources(void* nativeWebView,
                                                         std::chrono::milliseconds limit) {
  // The engine compiles the rules into a store on disk; a private folder holds it for this run.
  GError* rawError = nullptr;
  const TextRef folder(g_dir_make_tmp("vellumar-rules-XXXXXX", &rawError));
  const ErrorRef error(rawError);
  if (folder.p == nullptr) return nullptr;
  auto block = std::make_unique<FilterFolder>(folder.p);

  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(block->path().c_str());
  GBytes* rules = g_bytes_new_static(kBlockRules, std::char_traits<char>::length(kBlockRules));
  auto save = std::make_shared<FilterSave>();
  webkit_user_content_filter_store_save(store, "offline", rules, nullptr, FilterSaved,
                                        std::make_unique<std::shared_ptr<FilterSave>>(save).release());
  g_bytes_unref(rules);
  WaitFor([&] { return save->finished; }, limit, nullptr);
  g_object_unref(store);
  if (save->filter == nullptr) return nullptr;
  webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(View(nativeWebView)),
                                         save->filter);
  return block;
}

std::optional<std::string> RunIsolatedScript(void* nativeWebView, const std::string& script,
                                             std::chrono::milliseconds limit,
                                             const std::function<bool()>& abandon) {
  if (nativeWebView == nullptr) return std::nullopt;
  auto call = std::make_shared<ScriptCall>();
  GCancellable* cancellable = g_cancellable_new();
  webkit_web_view_evaluate_javascript(View(nativeWebView), script.data(), static_cast<gssize>(script.size()),
                                      "vellumar", nullptr, cancellable, ScriptFinished,
                                      std::make_unique<std::shared_ptr<ScriptCall>>(call).release());
  const bool finished = WaitFor([&] { return call->finished; }, limit, abandon);
  // A late answer is not waited for; the callback still runs and frees its share.
  if (!finished) g_cancellable_cancel(cancellable);
  g_object_unref(cancellable);
  if (!finished) return std::nullopt;
  return call->text;
}

}  // namespace vellumar::web_view_ops
