// The toolkit-side helper that carries logic of its own: the error box's full-stop rule. (The
// addresses and the form report are the shell's, tested in tests/shell/address_test.cpp.)
#include <gtest/gtest.h>

#include "app/wx/error_box.h"

namespace vellumar {
namespace {

TEST(WithFullStop, AppendsAfterCharactersAboveTheFullStop) {
  EXPECT_EQ(WithFullStop("Cannot create file \"x\". No such file"),
            "Cannot create file \"x\". No such file.");
  EXPECT_EQ(WithFullStop("List index out of bounds (3)"), "List index out of bounds (3)");
  EXPECT_EQ(WithFullStop("Done."), "Done.");
  EXPECT_EQ(WithFullStop("Stop!"), "Stop!");               // '!' is below '.'
  EXPECT_EQ(WithFullStop("path/"), "path/.");              // '/' is above '.'
  EXPECT_EQ(WithFullStop("caf\xC3\xA9"), "caf\xC3\xA9.");  // bytes above 127 count as above
  EXPECT_EQ(WithFullStop(""), "");
}

}  // namespace
}  // namespace vellumar
