// The toolkit-side helpers that carry logic of their own: the error box's full-stop rule, the file
// URLs handed to the web view and the parsing of the form-reading script's report.
#include <gtest/gtest.h>

#include "app/wx/error_box.h"
#include "app/wx/web_browser.h"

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

TEST(FileUrlFromPath, EncodesEveryByteOutsideTheUnreservedSet) {
  EXPECT_EQ(FileUrlFromPath("/tmp/app/HTML/123.htm"), "file:///tmp/app/HTML/123.htm");
  EXPECT_EQ(FileUrlFromPath("/tmp/my app/#1%/a?.htm"), "file:///tmp/my%20app/%231%25/a%3F.htm");
  EXPECT_EQ(FileUrlFromPath("/t\xC3\xA9/x"), "file:///t%C3%A9/x");
}

TEST(ParseFormsReport, ReadsCountFormsNamesAndValues) {
  const DocumentForms forms =
      ParseFormsReport("2\nsearch_keyword=gr%C3%A9ek&search_submit=Go\n\nname%3D=a%26b%0Ac");
  EXPECT_EQ(forms.formElementCount, 2);
  ASSERT_EQ(forms.forms.size(), 3u);
  ASSERT_EQ(forms.forms[0].size(), 2u);
  EXPECT_EQ(forms.forms[0][0].name, "search_keyword");
  EXPECT_EQ(forms.forms[0][0].value,
            "gr\xC3\xA9"
            "ek");
  EXPECT_EQ(forms.forms[0][1].value, "Go");
  EXPECT_TRUE(forms.forms[1].empty());
  ASSERT_EQ(forms.forms[2].size(), 1u);
  EXPECT_EQ(forms.forms[2][0].name, "name=");
  EXPECT_EQ(forms.forms[2][0].value, "a&b\nc");
}

TEST(ParseFormsReport, DocumentWithoutForms) {
  const DocumentForms forms = ParseFormsReport("0");
  EXPECT_EQ(forms.formElementCount, 0);
  EXPECT_TRUE(forms.forms.empty());
}

TEST(ParseFormsReport, RejectsWhatTheScriptNeverProduces) {
  EXPECT_THROW(ParseFormsReport(""), std::runtime_error);
  EXPECT_THROW(ParseFormsReport("undefined"), std::runtime_error);
  EXPECT_THROW(ParseFormsReport("1\nno-equals-sign"), std::runtime_error);
}

}  // namespace
}  // namespace vellumar
