#pragma once
// The preferences and the window's place, as typed values over the store's settings. A setting that
// is missing or cannot be read gives its default, so a first start looks as it always did.
#include <optional>
#include <string>

#include "store/store.h"

namespace vellumar {

enum class PageColours { FollowDesktop, Light, Dark };

struct Preferences {
  bool startWithLastPage = false;  // else the help page, as without a store
  bool rememberHistory = true;     // off: no visit is recorded
  int keepHistoryDays = 90;        // 1 to kMaxKeepHistoryDays
  bool rememberPlace = true;       // window size, position, maximized state and zoom
  PageColours colours = PageColours::FollowDesktop;
  friend bool operator==(const Preferences&, const Preferences&) = default;
};

inline constexpr int kMaxKeepHistoryDays = 36500;

// Where the window was and what it showed when the reader last closed.
struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  int zoom = 100;        // percent
  std::string lastPage;  // the page address shown last, for "the page I was reading"
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

Preferences LoadPreferences(Store& store);
// All of them in one change. Throws StoreError.
void SavePreferences(Store& store, const Preferences& preferences);

// Nothing when no place was saved or a saved one cannot be read (the window then opens as specified).
std::optional<WindowPlace> LoadWindowPlace(Store& store);
void SaveWindowPlace(Store& store, const WindowPlace& place);  // throws StoreError

}  // namespace vellumar
