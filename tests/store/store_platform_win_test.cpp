// Where the store lives on Windows: %APPDATA%\Vellumar\, only for an absolute APPDATA.
#include <gtest/gtest.h>

#include "store/store_platform.h"
#include "tests/support/scoped_state.h"

namespace vellumar::test {
namespace {

// Each case pairs an APPDATA value with the folder expected: a trailing backslash is not doubled,
// a network share counts as absolute, and a relative or unset value gives an empty string.
TEST(StoreFolder, IsVellumarInTheRoamingApplicationData) {
  struct Case {
    std::optional<std::string> appData;
    std::string folder;
  };
  const std::vector<Case> cases{
      {"C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u\\AppData\\Roaming\\Vellumar\\"},
      {"C:\\Users\\u\\AppData\\Roaming\\", "C:\\Users\\u\\AppData\\Roaming\\Vellumar\\"},
      {"\\\\server\\home\\u", "\\\\server\\home\\u\\Vellumar\\"},
      {"Roaming", ""},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // Restores the variable's earlier value when the iteration ends, so one case does not leak
    // into the next.
    ScopedEnv appData("APPDATA", c.appData);
    EXPECT_EQ(StoreFolder(), c.folder) << c.appData.value_or("(unset)");
  }
}

}  // namespace
}  // namespace vellumar::test
