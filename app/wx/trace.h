#pragma once
// The trace: one line on standard error for each event below, when VELLUMAR_TRACE is set. The GUI
// tests and the GUI benchmark read these lines, so their wording is defined here and nowhere else.
// Timed lines start with "[milliseconds of the steady clock] ".
#include <cstddef>
#include <string>

namespace vellumar::trace {

// Whether VELLUMAR_TRACE is set (read once).
bool On();

// The page view.
void Navigating(const std::string& url);
void RefusedNavigation(const std::string& url);
void Loaded(const std::string& url);
void LaidOut(const std::string& url);
void Failed(const std::string& url);
void NewWindow(const std::string& url, bool refused);
void ScriptGaveNoAnswer();
void WebsiteDataNotEphemeral();

// Commands.
void Help();
void Back();
void Forward();
void Zoom(int percent);
void Print();
void KeywordField(bool focused);

// Find in page.
void FindTyped(const std::string& text);
void FindCount(const std::string& text);
void FindHighlight();

// The find box.
void FindOpen();
// The find box's scope: "library" or "open".
void FindScope(const std::string& scope);
void FindClosed();
void FindLayout(int x, int y, int width, int rowHeight);
// The text heights of the field, the rows and the desktop's normal font, and the title rows shown.
void FindFont(int field, int rows, int desktop, std::size_t titleRows);
void FindRows(const std::string& line);

// The full-text index: `state` is its name (idle, preparing, ready, unavailable).
void FullText(const char* state, int percent);

// Messages to the user.
void Error(const std::string& message);
// A line the bottom panel shows.
void Status(const std::string& line);
void Failure(const std::string& message);

}  // namespace vellumar::trace
