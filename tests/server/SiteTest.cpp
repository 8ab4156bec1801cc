// The browser site beside the API, at the same origin: its files with their media
// types and the page's cache headers, and nothing outside its folder.
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

class SiteServing : public ServerTest {
 protected:
  void SetUp() override {
    site = dir_ / "site";
    fs::create_directories(site / "v" / "b1");
    std::ofstream(site / "index.html") << "<!doctype html><title>플래닛 아이들</title>";
    std::ofstream(site / "sw.js") << "self.x = 1;";
    std::ofstream(site / "v" / "b1" / "planet-idle.wasm") << std::string("\0asm\1\0\0\0", 8);
    std::ofstream(site / "v" / "b1" / "planet-idle.js") << "plain";
    std::ofstream(site / "v" / "b1" / "planet-idle.js.gz") << "gzipped";
    std::ofstream(dir_ / "secret.txt") << "not for players";
    fs::create_symlink(dir_ / "secret.txt", site / "leak.txt");
    ServerTest::SetUp();
    start({"--site", site.string()});
  }
  fs::path site;
};

TEST_P(SiteServing, ServesTheSiteWithItsTypesAndCacheHeadersAndNothingOutside) {
  httplib::Client http("127.0.0.1", port());
  struct Case {
    const char* path;
    int status;
    const char* type;
    const char* cache;
  };
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", "no-cache"},
      {"/sw.js", 200, "text/javascript; charset=utf-8", "no-cache"},
      {"/v/b1/planet-idle.wasm", 200, "application/wasm", "public, max-age=31536000, immutable"},
      {"/v/b1/planet-idle.js", 200, "text/javascript; charset=utf-8", "public, max-age=31536000, immutable"},
      {"/leak.txt", 404, nullptr, nullptr},
      {"/../secret.txt", 404, nullptr, nullptr},
      {"/%2e%2e/secret.txt", 404, nullptr, nullptr},
      {"/nothing.html", 404, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = http.Get(c.path, httplib::Headers{{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    if (c.status != 200) {
      EXPECT_EQ(r->body.find("not for players"), std::string::npos);
      continue;
    }
    EXPECT_EQ(r->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(r->get_header_value("Cache-Control"), c.cache);
  }
  EXPECT_EQ(http.Get("/v/b1/planet-idle.wasm")->body, std::string("\0asm\1\0\0\0", 8));
  // the gzip twin goes to a browser that takes gzip, the file itself to one that does not
  httplib::Client raw("127.0.0.1", port());
  raw.set_decompress(false);
  auto gz = raw.Get("/v/b1/planet-idle.js", httplib::Headers{{"Accept-Encoding", "gzip, br"}});
  ASSERT_TRUE(gz);
  EXPECT_EQ(gz->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(gz->body, "gzipped");
  EXPECT_EQ(http.Get("/v/b1/planet-idle.js", httplib::Headers{{"Accept-Encoding", "identity"}})->body, "plain");
  // the API stays the API
  EXPECT_EQ(http.Get("/v1/health")->get_header_value("Content-Type"), "application/json");
}

INSTANTIATE_TEST_SUITE_P(Engines, SiteServing, ::testing::Values("sqlite"), engineName);

}  // namespace
}  // namespace servertest
