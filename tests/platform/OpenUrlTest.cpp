// The web-page address check: only plain http(s) addresses reach the browser, and
// a refused one never reaches the launcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/OpenUrl.h"

namespace {

struct UrlCase {
  const char* url;
  bool ok;
};

// a case's values in test listings, never its bytes
void PrintTo(const UrlCase& c, std::ostream* os) { *os << "\"" << c.url << (c.ok ? "\" opens" : "\" is refused"); }

class OpenUrlCheck : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenUrlCheck, AcceptsOnlyPlainWebAddresses) {
  const UrlCase c = GetParam();
  EXPECT_EQ(plat::isOpenableUrl(c.url), c.ok) << c.url;
}

// Several refusals sit one step from an accepted address: port 65536 is one past the largest, and
// the bytes EA B0 80 pass as %EA%B0%80 but fail when written raw. An escape needs two hex digits,
// so "%", "%4" and "%zz" all fail.
INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenUrlCheck,
    ::testing::Values(
        UrlCase{"https://example.com/planet-idle", true}, UrlCase{"http://example.com", true},
        UrlCase{"HTTPS://Example.COM/", true}, UrlCase{"https://example.com:8443/a?b=c&d=%EA%B0%80#top", true},
        UrlCase{"https://[2001:db8::1]/x", true}, UrlCase{"https://127.0.0.1:80", true},
        UrlCase{"https://example.com/a(b)*+,;=:@!~_.-%24%27", true},
        // other schemes, and things that only look like addresses
        UrlCase{"", false}, UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"ftp://example.com", false}, UrlCase{"example.com", false}, UrlCase{"https:/example.com", false},
        UrlCase{"--help", false}, UrlCase{" https://example.com", false}, UrlCase{"https://", false},
        UrlCase{"https:///path", false}, UrlCase{"https://-bad.example", false},
        // no user name or password, no bad ports
        UrlCase{"https://user:pw@example.com", false}, UrlCase{"https://example.com@evil.example", false},
        UrlCase{"https://example.com:", false}, UrlCase{"https://example.com:65536", false},
        UrlCase{"https://example.com:80a", false}, UrlCase{"https://[zz::1]/", false},
        // nothing a shell or a terminal could make something of, nothing unencoded
        UrlCase{"https://example.com/a b", false}, UrlCase{"https://example.com/$(reboot)", false},
        UrlCase{"https://example.com/'x'", false}, UrlCase{"https://example.com/`id`", false},
        UrlCase{"https://example.com/\"q\"", false}, UrlCase{"https://example.com/a\\b", false},
        UrlCase{"https://example.com/\n", false}, UrlCase{"https://example.com/\x1b[2J", false},
        UrlCase{"https://example.com/<script>", false}, UrlCase{"https://example.com/a|b", false},
        UrlCase{"https://example.com/\xea\xb0\x80", false}, UrlCase{"https://example.com/%", false},
        UrlCase{"https://example.com/%4", false}, UrlCase{"https://example.com/%zz", false}));

TEST(OpenUrl, CarriesNulAndOverlongAddressesNowhere) {
  using namespace std::string_literals;
  // The s suffix keeps the full length; as a plain C string the text would end at the NUL and look
  // like a good address.
  EXPECT_FALSE(plat::isOpenableUrl("https://example.com/\0rm"s));
  EXPECT_FALSE(plat::isOpenableUrl("https://exam\0ple.com"s));
  const std::string base = "https://example.com/";
  // The base is 20 characters long, so the filler brings the address to exactly kMaxUrlLength,
  // which is still accepted; the next line goes one over.
  EXPECT_TRUE(plat::isOpenableUrl(base + std::string(plat::kMaxUrlLength - base.size(), 'a')));
  EXPECT_FALSE(plat::isOpenableUrl(base + std::string(plat::kMaxUrlLength - base.size() + 1, 'a')));
}

class OpenUrlLaunch : public ::testing::Test {
 protected:
  // The launcher reads `answer` through `this` when it is called, so a test can change it between
  // two calls.
  bool open(std::string_view url) {
    return plat::openUrl(url, [this](const std::string& u) {
      launched.push_back(u);
      return answer;
    });
  }
  std::vector<std::string> launched;
  bool answer = true;
};

TEST_F(OpenUrlLaunch, HandsAcceptedAddressesOverAndReportsTheLaunchersAnswer) {
  EXPECT_TRUE(open("https://example.com/a"));
  answer = false;
  EXPECT_FALSE(open("http://example.com/b"));
  // Both addresses arrive unchanged and in order; the false from the second call came from the
  // launcher, not from a refusal.
  EXPECT_EQ(launched, (std::vector<std::string>{"https://example.com/a", "http://example.com/b"}));
}

TEST_F(OpenUrlLaunch, RefusedAddressesNeverReachTheLauncher) {
  // `answer` is still true here, so false can come only from the check.
  EXPECT_FALSE(open("file:///etc/passwd"));
  EXPECT_FALSE(open("https://example.com/$(id)"));
  EXPECT_TRUE(launched.empty());
}

}  // namespace
