/*
 * Checks which addresses count as web addresses and how the support page is found from the
 * settings. The first test feeds plain strings to the check; the second rewrites zuv.ini step by
 * step and asks one core for the resulting addresses.
 */
#include "program/weblinks.h"

#include "testsupport.h"
#include "program/core.h"

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(WebLinks, OnlyHttpAndHttpsAddressesOpen) {
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"http://example.org/", true},
      {"https://example.org/support/", true},
      {"  HTTPS://example.org  ", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"ftp://example.org/", false},
      {"http://", false},
      {"", false},
      {"example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(zuv::WebAddress(QString::fromLatin1(c.address)).isValid(), c.opens) << c.address;
}

TEST(WebLinks, SupportPageLiesUnderTheHomePagesServer) {
  zuvtest::CoreFixture f;
  // Before a home page is configured, both addresses are empty strings.
  EXPECT_EQ(zuv::HomePageAddress(*f.core), QString());
  EXPECT_EQ(zuv::SupportPageAddress(*f.core), QString());
  f.write(QStringLiteral("zuv.ini"), "HOMEPAGE=https://zuv.example.org/start.html?x=1\r\n");
  // Only scheme and server survive from the home page; start.html and its query give way to
  // /support/.
  EXPECT_EQ(zuv::SupportPageAddress(*f.core), QStringLiteral("https://zuv.example.org/support/"));
  f.write(QStringLiteral("zuv.ini"), "HOMEPAGE=https://zuv.example.org/\r\nSUPPORTPAGE=https://help.example.org/\r\n");
  // An explicit SUPPORTPAGE wins over the derived address.
  EXPECT_EQ(zuv::SupportPageAddress(*f.core), QStringLiteral("https://help.example.org/"));
  // A home page that is no web address gives no support page either.
  f.write(QStringLiteral("zuv.ini"), "HOMEPAGE=file:///etc\r\n");
  EXPECT_EQ(zuv::SupportPageAddress(*f.core), QString());
}
