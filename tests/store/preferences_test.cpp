// The preferences and the window's place over the settings: defaults where nothing (or nonsense) was
// saved, and what was saved comes back.
#include "store/preferences.h"

#include <gtest/gtest.h>

#include "store/memory_store.h"
#include "store/null_store.h"

namespace vellumar::test {
namespace {

TEST(Preferences, AFirstStartGetsTheDefaultsAndSavedOnesComeBack) {
  MemoryStore store;
  EXPECT_EQ(LoadPreferences(store), Preferences{});
  EXPECT_EQ(LoadWindowPlace(store), std::nullopt);

  // Saving and loading these values must leave them unchanged.
  const Preferences changed{true, false, 7, false, PageColours::Dark};
  SavePreferences(store, changed);
  EXPECT_EQ(LoadPreferences(store), changed);
  // A negative position is kept as saved.
  const WindowPlace place{-20, 40, 900, 700, true, 125, "12.htm"};
  SaveWindowPlace(store, place);
  EXPECT_EQ(LoadWindowPlace(store), place);
}

TEST(Preferences, UnreadableValuesFallBackToTheDefaults) {
  MemoryStore store;
  struct Case {
    std::string key, value;
  };
  // Bad values pile up in the store across cases. After each one is added, the loaded preferences
  // must still equal the defaults: a zero, trailing text, an overflowing number, a non-boolean, an
  // unknown colour and an empty start page.
  for (const Case& c : std::vector<Case>{{"history.days", "0"},
                                         {"history.days", "12abc"},
                                         {"history.days", "99999999999"},
                                         {"history.remember", "yes"},
                                         {"page.colours", "purple"},
                                         {"start.page", ""}}) {
    store.SetSetting(c.key, c.value);
    EXPECT_EQ(LoadPreferences(store), Preferences{}) << c.key << "=" << c.value;
  }
  SaveWindowPlace(store, {10, 10, 800, 600, false, 100, ""});
  // One impossible width throws away the whole saved window place.
  store.SetSetting("window.width", "-5");
  EXPECT_EQ(LoadWindowPlace(store), std::nullopt);
  store.SetSetting("window.width", "800");
  // A zoom out of range falls back to 100 on its own, while the rest of the place is kept.
  store.SetSetting("window.zoom", "5000");
  EXPECT_EQ(LoadWindowPlace(store)->zoom, 100);
}

TEST(Preferences, TheNullStoreGivesDefaultsAndRefusesToSave) {
  // A NullStore holds nothing, so loading gives the defaults, and saving throws StoreError.
  NullStore store("Cannot save: no folder.");
  EXPECT_EQ(LoadPreferences(store), Preferences{});
  EXPECT_THROW(SavePreferences(store, Preferences{}), StoreError);
}

}  // namespace
}  // namespace vellumar::test
