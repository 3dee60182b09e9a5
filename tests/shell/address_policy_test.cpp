// Where addresses from untrusted pages may go: the desktop's opener and the embedded view.
#include "app/shell/address_policy.h"

#include <gtest/gtest.h>

namespace vellumar {
namespace {

TEST(AddressScheme, LowerCasedSchemeOrNothing) {
  EXPECT_EQ(AddressScheme("HTTPS://Example.org/"), "https");
  EXPECT_EQ(AddressScheme("file:///tmp/a.htm"), "file");
  EXPECT_EQ(AddressScheme("x-my.app+1:rest"), "x-my.app+1");
  EXPECT_EQ(AddressScheme("123.htm"), "");
  EXPECT_EQ(AddressScheme("/tmp/a:b"), "");  // a path, not a scheme
  EXPECT_EQ(AddressScheme(":x"), "");
  EXPECT_EQ(AddressScheme("1http://x"), "");  // a scheme starts with a letter
}

TEST(MayHandToDesktop, OnlyWebAndMailAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://foldoc.org/", true},
      {"http://example.org/a?b#c", true},
      {"HTTP://EXAMPLE.ORG/", true},
      {"mailto:someone@example.org", true},
      {"file:///etc/passwd", false},
      {"file:///tmp/app/HTML/help.html", false},
      {"/home/user/.bashrc", false},
      {"123.htm", false},
      {"foo://bar", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"ftp://example.org/", false},
      {"smb://server/share", false},
      {" http://example.org/", false},  // not a scheme once anything precedes it
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayHandToDesktop(c.url), c.allowed) << c.url;
}

TEST(MayNavigateInView, LocalAlwaysWebOnlyWhenClicked) {
  struct Case {
    const char* url;
    NavigationCause cause;
    bool allowed;
  };
  const Case cases[] = {
      {"file:///tmp/app/HTML/2.htm", NavigationCause::Other, true},
      {"file:///tmp/app/HTML/2.htm", NavigationCause::Click, true},
      {"about:blank", NavigationCause::Other, true},
      {"about:config", NavigationCause::Other, false},
      {"https://example.org/", NavigationCause::Click, true},
      {"http://example.org/", NavigationCause::Redirect, true},
      // A refresh, a script or a form submission to the web.
      {"https://example.org/", NavigationCause::Other, false},
      {"http://127.0.0.1:8000/pixel", NavigationCause::Other, false},
      {"data:text/html,x", NavigationCause::Click, false},
      {"foo://bar", NavigationCause::Click, false},
      {"ftp://example.org/", NavigationCause::Click, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayNavigateInView(c.url, c.cause), c.allowed)
        << c.url << " cause " << static_cast<int>(c.cause);
  }
}

}  // namespace
}  // namespace vellumar
