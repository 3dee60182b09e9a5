/*
 * Each public function formats one fixed wording and passes it to Line or Timed. Neither writes
 * anything unless On() is true. Timed adds a steady-clock stamp so that lines can be compared as
 * durations; Line adds none. On reads the environment on its first call and keeps the answer for
 * the rest of the run.
 */
#include "app/wx/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vellumar::trace {

namespace {

long long MonotonicMilliseconds() {
  // A steady clock never steps back, but its epoch is unspecified, so only differences between
  // stamps carry meaning.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Line(const char* event) {
  // Each line goes out in a single fprintf call.
  if (On()) std::fprintf(stderr, "%s\n", event);
}

void Line(const char* event, const std::string& detail) {
  if (On()) std::fprintf(stderr, "%s %s\n", event, detail.c_str());
}

void Timed(const char* event) {
  if (On()) std::fprintf(stderr, "[%lld] %s\n", MonotonicMilliseconds(), event);
}

void Timed(const char* event, const std::string& detail) {
  if (On()) std::fprintf(stderr, "[%lld] %s %s\n", MonotonicMilliseconds(), event, detail.c_str());
}

}  // namespace

bool On() {
  // Only whether the variable exists is checked, not its value. The function-local static is set
  // once, on the first call.
  static const bool on = std::getenv("VELLUMAR_TRACE") != nullptr;
  return on;
}

void Navigating(const std::string& url) { Timed("navigating", url); }
void RefusedNavigation(const std::string& url) { Timed("refused navigation", url); }
void Loaded(const std::string& url) { Timed("loaded", url); }
void LaidOut(const std::string& url) { Timed("laid out", url); }
void Failed(const std::string& url) { Timed("failed", url); }
void NewWindow(const std::string& url, bool refused) {
  // New-window lines carry no stamp, and a refused window gets its own wording.
  Line(refused ? "refused newwindow" : "newwindow", url);
}
void ScriptGaveNoAnswer() { Timed("script gave no answer"); }
void WebsiteDataNotEphemeral() { Line("website data is not ephemeral"); }

void Help() { Timed("help"); }
void Back() { Timed("back"); }
void Forward() { Timed("forward"); }
void Zoom(int percent) { Timed("zoom", std::to_string(percent)); }
void Print() { Timed("print"); }
void KeywordField(bool focused) { Line("keyword field", focused ? "focused" : "not focused"); }

void FindTyped(const std::string& text) { Timed("find-typed", text); }
void FindCount(const std::string& text) { Timed("find-count", text); }
void FindHighlight() { Timed("find-highlight"); }

void FindOpen() { Line("find open"); }
void FindScope(const std::string& scope) { Line("find scope", scope); }
void FindClosed() { Line("find closed"); }
void FindLayout(int x, int y, int width, int rowHeight) {
  // The numbers are joined by single spaces: x 10, y 40, width 300 and row height 18 give "find
  // layout 10 40 300 18".
  Line("find layout", std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                          std::to_string(rowHeight));
}
void FindFont(int field, int rows, int desktop, std::size_t titleRows) {
  Line("find font", std::to_string(field) + " " + std::to_string(rows) + " " + std::to_string(desktop) + " " +
                        std::to_string(titleRows));
}
void FindRows(const std::string& line) { Line("find rows", line); }

void FullText(const char* state, int percent) {
  // For example, a stamp followed by "fulltext preparing 40".
  Timed("fulltext", std::string(state) + " " + std::to_string(percent));
}

void Error(const std::string& message) { Line("error", message); }
void Status(const std::string& line) { Timed("status", line); }
void Failure(const std::string& message) { Line("failure", message); }

}  // namespace vellumar::trace
