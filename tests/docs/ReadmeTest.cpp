// The README as a reader meets it: its pictures exist and stay small enough to load
// quickly (at most 500 KB), and every document it links to is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Readme, EveryPictureAndDocumentItLinksIsThereAndThePicturesAreSmall) {
  const fs::path root = PI_SOURCE_DIR;
  std::ifstream in(root / "README.md");
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int pictures = 0;
  // ](path) links and `docs/...` names
  const std::regex link(R"(\]\(([^)#:]+)\)|`(docs/[^`\s]+\.md)`)");
  for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
    const std::string path = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    EXPECT_TRUE(fs::exists(root / path)) << path;
    if (fs::path(path).extension() == ".png" && fs::exists(root / path)) {
      ++pictures;
      EXPECT_LE(fs::file_size(root / path), 500u * 1024u) << path;
    }
  }
  EXPECT_GE(pictures, 1);
  for (const char* doc : {"docs/balance.md", "docs/scenarios.md"}) EXPECT_NE(text.find(doc), std::string::npos) << doc;
}

}  // namespace
