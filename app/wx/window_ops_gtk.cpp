// GTK and WebKitGTK side of the window operations: the only file of the reader that calls them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/toplevel.h>

#include <memory>
#include <utility>

#include "app/shell/commands.h"
#include "app/wx/window_ops.h"

namespace vellumar::window_ops {

namespace {

// Casts the wx window's native widget to a GtkWindow; each window operation below that needs one
// gets it through this cast.
GtkWindow* NativeWindow(wxTopLevelWindow& window) { return GTK_WINDOW(window.GetHandle()); }

// Maps the toolkit-neutral edge to GDK's; SouthEast falls through to the final return, and None
// would land there too, though BeginResizeDrag returns before calling this with None.
GdkWindowEdge ToGdk(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::North:
      return GDK_WINDOW_EDGE_NORTH;
    case WindowEdge::South:
      return GDK_WINDOW_EDGE_SOUTH;
    case WindowEdge::East:
      return GDK_WINDOW_EDGE_EAST;
    case WindowEdge::West:
      return GDK_WINDOW_EDGE_WEST;
    case WindowEdge::NorthEast:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case WindowEdge::NorthWest:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case WindowEdge::SouthWest:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case WindowEdge::SouthEast:
    case WindowEdge::None:
      break;
  }
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// The command table's code of a key symbol (app/shell/commands.h), for the keys the table gives a
// meaning to; 0 for the others.
int CommandKeyCode(guint keyval) {
  // Keypad and main-keyboard forms share one code: GDK_KEY_KP_Left and GDK_KEY_Left both give
  // keys::kLeft, so either key triggers the same command.
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return keys::kLeft;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return keys::kRight;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return keys::kHome;
    case GDK_KEY_BackSpace:
      return keys::kBackspace;
    case GDK_KEY_Escape:
      return keys::kEscape;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return keys::kReturn;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
      return keys::kTab;
    case GDK_KEY_F1:
      return keys::kF1;
    case GDK_KEY_F3:
      return keys::kF3;
    case GDK_KEY_F11:
      return keys::kF11;
    case GDK_KEY_plus:
    case GDK_KEY_KP_Add:
      return '+';
    case GDK_KEY_equal:
      return '=';
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      return '-';
    case GDK_KEY_slash:
    case GDK_KEY_KP_Divide:
      return '/';
    case GDK_KEY_KP_0:
      return '0';
    case GDK_KEY_comma:
      return ',';
    default:
      break;
  }
  // Letters are folded to upper case, so 'a' and 'A' both give 'A', and digits pass as their
  // character codes; any other key, such as a bracket, gives 0 and is not intercepted.
  const guint upper = gdk_keyval_to_upper(keyval);
  if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) return static_cast<int>(upper);
  return 0;
}

using KeyHandler = std::function<bool(int key, int modifiers)>;

// Runs for every GDK event on the window. Only key presses with a command code reach the handler,
// and returning TRUE stops GTK from passing the key on to the focused widget.
gboolean OnWindowEvent(GtkWidget*, GdkEvent* any, gpointer data) {
  if (any->type != GDK_KEY_PRESS) return FALSE;
  const GdkEventKey* event = &any->key;
  const int key = CommandKeyCode(event->keyval);
  if (key == 0) return FALSE;
  // GDK's Mod1 mask is taken as Alt; other modifiers, such as Super, are not reported.
  int modifiers = kNoModifier;
  if ((event->state & GDK_MOD1_MASK) != 0) modifiers |= kAlt;
  if ((event->state & GDK_CONTROL_MASK) != 0) modifiers |= kCtrl;
  if ((event->state & GDK_SHIFT_MASK) != 0) modifiers |= kShift;
  // data is the KeyHandler that InterceptKeys stored on the widget, so it lives as long as the
  // widget does.
  return (*static_cast<const KeyHandler*>(data))(key, modifiers) ? TRUE : FALSE;
}

}  // namespace

void InterceptKeys(wxTopLevelWindow& window, std::function<bool(int key, int modifiers)> handler) {
  GtkWidget* widget = window.GetHandle();
  if (widget == nullptr) return;
  // The handler is moved to the heap so its address stays valid for the signal after this function
  // returns.
  auto held = std::make_unique<KeyHandler>(std::move(handler));
  // "event" comes before "key-press-event", whose handlers hand the key to the focused control
  // first.
  g_signal_connect(widget, "event", G_CALLBACK(OnWindowEvent), held.get());
  // The widget takes ownership of the handler: when the widget's data is destroyed, the destroy
  // callback wraps the pointer in a temporary unique_ptr, which deletes it.
  g_object_set_data_full(
      G_OBJECT(widget), "vellumar-key-handler", held.release(),
      +[](gpointer data) { std::unique_ptr<KeyHandler>(static_cast<KeyHandler*>(data)); });
}

namespace {

// The portal's org.freedesktop.appearance color-scheme: 1 is "prefer dark". Asked only where a
// session bus is named, so that no bus is started for the question, and not waited on for long.
bool PortalPrefersDark() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  // The call does not auto-start the portal service and gives up after 300 ms; a missing service,
  // timeout or error gives a null reply.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.portal.Settings", "Read",
      g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 300, nullptr, nullptr);
  // The reply does not need the connection, so its reference is dropped as soon as the call
  // returns.
  g_object_unref(bus);
  if (reply == nullptr) return false;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  // Older portals wrap the value in one more variant.
  while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  // Only a uint32 equal to 1 counts as dark; a missing value, another type or any other number
  // gives false.
  const bool dark = value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) &&
                    g_variant_get_uint32(value) == 1;
  if (value != nullptr) g_variant_unref(value);
  g_variant_unref(reply);
  return dark;
}

}  // namespace

// Sources are tried in order: GTK settings, then GTK_THEME, then the portal over D-Bus. The first
// one that says dark ends the search, so the bus is asked only when GTK gives no dark answer.
bool DesktopPrefersDark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings != nullptr) {
    gboolean preferDark = FALSE;
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &theme,
                 nullptr);
    // For example, a theme named "Name-dark" counts as dark; the suffix match is case-sensitive.
    const bool darkTheme = theme != nullptr && g_str_has_suffix(theme, "-dark");
    g_free(theme);
    if (preferDark || darkTheme) return true;
  }
  // GTK_THEME=Name:dark picks the theme's dark variant without telling the settings.
  const gchar* forced = g_getenv("GTK_THEME");
  if (forced != nullptr && g_str_has_suffix(forced, ":dark")) return true;
  return PortalPrefersDark();
}

// Does nothing when the widget has no GdkWindow yet, which is why it must be called after the
// window is shown.
void SetUpFramelessResizable(wxTopLevelWindow& window) {
  // An undecorated GTK window otherwise loses the maximize and minimize functions in some
  // window managers.
  GtkWidget* widget = window.GetHandle();
  if (widget == nullptr) return;
  GdkWindow* gdkWindow = gtk_widget_get_window(widget);
  if (gdkWindow != nullptr) gdk_window_set_functions(gdkWindow, GDK_FUNC_ALL);
}

void BeginMoveDrag(wxTopLevelWindow& window, int mouseButton) {
  // The drag starts at the pointer's current screen position. The current event's timestamp lets
  // the window manager order the grab among other input.
  const wxPoint at = wxGetMousePosition();
  gtk_window_begin_move_drag(NativeWindow(window), mouseButton, at.x, at.y, gtk_get_current_event_time());
}

void BeginResizeDrag(wxTopLevelWindow& window, WindowEdge edge, int mouseButton) {
  // None means the press was not on a resize margin, so no drag is started.
  if (edge == WindowEdge::None) return;
  const wxPoint at = wxGetMousePosition();
  gtk_window_begin_resize_drag(NativeWindow(window), ToGdk(edge), mouseButton, at.x, at.y,
                               gtk_get_current_event_time());
}

void Maximize(wxTopLevelWindow& window) { gtk_window_maximize(NativeWindow(window)); }

void Restore(wxTopLevelWindow& window) {
  // Restoring also brings back a window that was minimized meanwhile.
  gtk_window_deiconify(NativeWindow(window));
  gtk_window_unmaximize(NativeWindow(window));
}

void Minimize(wxTopLevelWindow& window) { gtk_window_iconify(NativeWindow(window)); }

void FocusWebView(void* nativeWebView) {
  // A null handle, for example before the web view exists, is ignored.
  if (nativeWebView == nullptr) return;
  GtkWidget* widget = GTK_WIDGET(nativeWebView);
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
}

void ProcessPendingEvents() {
  // The cap of 200 iterations keeps a steady stream of events from holding the caller here
  // indefinitely. FALSE makes each iteration return at once instead of waiting when nothing is
  // pending.
  for (int i = 0; i < 200 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

void AppendUserAgentToken(void* nativeWebView, const char* token) {
  if (nativeWebView == nullptr) return;
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(nativeWebView));
  // The token is passed as the application name with no version; WebKit adds it to its standard
  // user-agent string rather than replacing that string.
  webkit_settings_set_user_agent_with_application_details(settings, token, nullptr);
}

}  // namespace vellumar::window_ops
