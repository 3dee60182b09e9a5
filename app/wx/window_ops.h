#pragma once
// What the main window asks of the window manager. One implementation per platform
// (window_ops_gtk.cpp); the window code itself never calls the platform.
#include <functional>

class wxTopLevelWindow;

namespace vellumar {

// Where a press on the window's margin grabs it for resizing.
enum class WindowEdge { None, North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };

namespace window_ops {

// Lets the window manager offer every function (move, resize, minimize, maximize, close) to a
// window that has no decorations of its own. Call after the window is shown.
void SetUpFramelessResizable(wxTopLevelWindow& window);

// Hands the pointer to the window manager, which moves the window until the mouse button that
// was pressed (1 left, 2 middle, 3 right) is released.
void BeginMoveDrag(wxTopLevelWindow& window, int mouseButton);

// Same for resizing at `edge`.
void BeginResizeDrag(wxTopLevelWindow& window, WindowEdge edge, int mouseButton);

void Maximize(wxTopLevelWindow& window);
void Restore(wxTopLevelWindow& window);
void Minimize(wxTopLevelWindow& window);

// Gives the keyboard focus to the web view (its native handle) unless it has it already.
void FocusWebView(void* nativeWebView);

// Handles the input and drawing events that are waiting, then returns; for long work on the
// event thread that must leave the window responsive. Handles at most a bounded number of them.
void ProcessPendingEvents();

// Appends `token` to the web view's user-agent text; `nativeWebView` is the toolkit's native
// handle of the web view.
void AppendUserAgentToken(void* nativeWebView, const char* token);

// True when the desktop prefers a dark appearance: GTK's dark-theme preference (or a dark theme),
// or the desktop portal's colour scheme.
bool DesktopPrefersDark();

// Every key pressed in `window` reaches `handler` first, before the control with the focus (the web
// view takes keys such as Alt+Left before wx hears of them). The handler gets the key's code and
// the modifier flags held, as the command table (app/shell/commands.h) writes them, and returns true
// when it used the key, which then goes no further. Set once, for the window's life.
void InterceptKeys(wxTopLevelWindow& window, std::function<bool(int key, int modifiers)> handler);

}  // namespace window_ops
}  // namespace vellumar
