// GTK and WebKitGTK side of the window operations: the only file of the reader that calls them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/gdicmn.h>
#include <wx/toplevel.h>

#include "app/wx/window_ops.h"

namespace vellumar::window_ops {

namespace {

GtkWindow* NativeWindow(wxTopLevelWindow& window) { return GTK_WINDOW(window.GetHandle()); }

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

}  // namespace

void SetUpFramelessResizable(wxTopLevelWindow& window) {
  // An undecorated GTK window otherwise loses the maximize and minimize functions in some
  // window managers.
  GtkWidget* widget = window.GetHandle();
  if (widget == nullptr) return;
  GdkWindow* gdkWindow = gtk_widget_get_window(widget);
  if (gdkWindow != nullptr) gdk_window_set_functions(gdkWindow, GDK_FUNC_ALL);
}

void BeginMoveDrag(wxTopLevelWindow& window, int mouseButton) {
  const wxPoint at = wxGetMousePosition();
  gtk_window_begin_move_drag(NativeWindow(window), mouseButton, at.x, at.y, gtk_get_current_event_time());
}

void BeginResizeDrag(wxTopLevelWindow& window, WindowEdge edge, int mouseButton) {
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
  if (nativeWebView == nullptr) return;
  GtkWidget* widget = GTK_WIDGET(nativeWebView);
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
}

void ProcessPendingEvents() {
  for (int i = 0; i < 200 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

void AppendUserAgentToken(void* nativeWebView, const char* token) {
  if (nativeWebView == nullptr) return;
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(nativeWebView));
  webkit_settings_set_user_agent_with_application_details(settings, token, nullptr);
}

}  // namespace vellumar::window_ops
