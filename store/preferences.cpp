/*
 * Converts between typed Preferences and WindowPlace values and the store's string settings.
 * Reading turns a malformed or out-of-range value into its default. Writing puts every key of one
 * struct into a single SetSettings call.
 */
#include "store/preferences.h"

#include <charconv>
#include <vector>

namespace vellumar {
namespace {

// The whole text must be a number within the range: "90" gives 90, while "90d", " 90" or "+90"
// give nothing, and "0" for history.days fails the least value of 1.
std::optional<int> ReadInt(const std::optional<std::string>& text, int least, int most) {
  if (!text) return std::nullopt;
  int value = 0;
  const char* end = text->data() + text->size();
  const auto [rest, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || rest != end || value < least || value > most) return std::nullopt;
  return value;
}

// Only exactly "1" or "0" count; anything else, "true" included, gives the fallback.
bool ReadBool(const std::optional<std::string>& text, bool fallback) {
  if (text == "1") return true;
  if (text == "0") return false;
  return fallback;
}

std::string Flag(bool value) { return value ? "1" : "0"; }

constexpr int kMaxCoordinate = 1000000;

}  // namespace

Preferences LoadPreferences(Store& store) {
  Preferences p;
  // Only "last" turns this on, so a missing or other value means the help page.
  p.startWithLastPage = store.Setting("start.page") == "last";
  p.rememberHistory = ReadBool(store.Setting("history.remember"), p.rememberHistory);
  p.keepHistoryDays =
      ReadInt(store.Setting("history.days"), 1, kMaxKeepHistoryDays).value_or(p.keepHistoryDays);
  p.rememberPlace = ReadBool(store.Setting("window.remember"), p.rememberPlace);
  const auto colours = store.Setting("page.colours");
  // "desktop", a missing value or an unknown value all keep FollowDesktop.
  p.colours = colours == "light" ? PageColours::Light : colours == "dark" ? PageColours::Dark : p.colours;
  return p;
}

void SavePreferences(Store& store, const Preferences& p) {
  const char* colours = p.colours == PageColours::Light  ? "light"
                        : p.colours == PageColours::Dark ? "dark"
                                                         : "desktop";
  store.SetSettings({{"start.page", p.startWithLastPage ? "last" : "help"},
                     {"history.remember", Flag(p.rememberHistory)},
                     {"history.days", std::to_string(p.keepHistoryDays)},
                     {"window.remember", Flag(p.rememberPlace)},
                     {"page.colours", colours}});
}

std::optional<WindowPlace> LoadWindowPlace(Store& store) {
  const auto x = ReadInt(store.Setting("window.x"), -kMaxCoordinate, kMaxCoordinate);
  const auto y = ReadInt(store.Setting("window.y"), -kMaxCoordinate, kMaxCoordinate);
  const auto width = ReadInt(store.Setting("window.width"), 1, kMaxCoordinate);
  const auto height = ReadInt(store.Setting("window.height"), 1, kMaxCoordinate);
  // All four values are needed: one missing or out of range, such as a width of "0", means no
  // place at all.
  if (!x || !y || !width || !height) return std::nullopt;
  WindowPlace place;
  place.x = *x;
  place.y = *y;
  place.width = *width;
  place.height = *height;
  place.maximized = ReadBool(store.Setting("window.maximized"), false);
  // A zoom outside 10 to 1000 percent keeps the default of 100.
  place.zoom = ReadInt(store.Setting("window.zoom"), 10, 1000).value_or(place.zoom);
  place.lastPage = store.Setting("window.page").value_or("");
  return place;
}

// All keys are written in one change, so a later load finds a complete place, as long as every
// value is within the ranges LoadWindowPlace accepts.
void SaveWindowPlace(Store& store, const WindowPlace& place) {
  store.SetSettings({{"window.x", std::to_string(place.x)},
                     {"window.y", std::to_string(place.y)},
                     {"window.width", std::to_string(place.width)},
                     {"window.height", std::to_string(place.height)},
                     {"window.maximized", Flag(place.maximized)},
                     {"window.zoom", std::to_string(place.zoom)},
                     {"window.page", place.lastPage}});
}

}  // namespace vellumar
