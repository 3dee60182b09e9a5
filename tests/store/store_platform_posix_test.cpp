// Where the store lives on POSIX: the XDG data folder, else ~/.local/share.
#include <gtest/gtest.h>

#include "store/store_platform.h"
#include "tests/support/scoped_state.h"

namespace vellumar::test {
namespace {

// An absolute XDG_DATA_HOME is used, with a trailing slash not doubled; a relative, empty or unset
// one falls back to HOME plus .local/share.
TEST(StoreFolder, FollowsTheXdgDataFolderElseHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string folder;
  };
  const std::vector<Case> cases{
      {"/x/data", "/home/u", "/x/data/vellumar/"},
      {"/x/data/", "/home/u", "/x/data/vellumar/"},
      {"relative/data", "/home/u", "/home/u/.local/share/vellumar/"},
      {std::nullopt, "/home/u/", "/home/u/.local/share/vellumar/"},
      {"", "/home/u", "/home/u/.local/share/vellumar/"},
  };
  for (const Case& c : cases) {
    // A nullopt value leaves the variable unset for this case.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(StoreFolder(), c.folder) << c.xdg.value_or("(unset)");
  }
}

TEST(StoreFolder, LocalTimeFollowsTheTimeZone) {
  ScopedEnv zone("TZ", "UTC");
  // The C library reads TZ again only when tzset is called, so this call must come before the
  // conversion.
  tzset();
  const CalendarTime t = LocalCalendarTime(1765636496);
  // Months count from 1 and years are full years, unlike the fields of struct tm.
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
            (std::vector<int>{2025, 12, 13, 14, 34, 56}));
}

}  // namespace
}  // namespace vellumar::test
