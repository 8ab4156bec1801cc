// The documents folder that balance-table files are looked up in, per platform.
#include "core/Paths.h"

#include <gtest/gtest.h>

namespace {

TEST(PathForDocumentsFile, EachPlatformFindsItsFolder) {
  const struct {
    Platform platform;
    const char* dataPath;
    const char* persistentDataPath;
    char separator;
    const char* expected;
  } cases[] = {
      // The folder above the application's files folder.
      {Platform::Android, "/unused/data", "/data/data/com.x/files", '/',
       "/data/data/com.x/xml_boss.xml"},
      {Platform::Android, "/unused/data", "/storage/emulated/0/Android/data/com.x/files", '/',
       "/storage/emulated/0/Android/data/com.x/xml_boss.xml"},
      // The bundle's "/Data" goes, then the bundle folder itself, then "Documents".
      {Platform::IPhone, "/var/containers/Bundle/Application/ABC/Game.app/Data", "/unused", '/',
       "/var/containers/Bundle/Application/ABC/Documents/xml_boss.xml"},
      {Platform::Other, "/home/p/planet-idle/Data", "/unused", '/',
       "/home/p/planet-idle/Data/xml_boss.xml"},
      {Platform::Other, "C:\\Games\\Planet", "C:\\unused", '\\', "C:\\Games\\Planet\\xml_boss.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathForDocumentsFile(c.platform, c.dataPath, c.persistentDataPath, "xml_boss.xml",
                                   c.separator),
              c.expected)
        << c.dataPath << " | " << c.persistentDataPath;
  }
}

TEST(PathForDocumentsFile, ShortAndOddPathsGiveAPathNotACrash) {
  const struct {
    Platform platform;
    const char* path;
    const char* expected;
  } cases[] = {
      // Fewer than five characters: nothing is left of the data path.
      {Platform::IPhone, "", "Documents/f.xml"},
      {Platform::IPhone, "Data", "Documents/f.xml"},
      {Platform::IPhone, "/Data", "Documents/f.xml"},
      // Right under the root: the cut keeps the root.
      {Platform::IPhone, "/App.app/Data", "/Documents/f.xml"},
      {Platform::Android, "", "f.xml"},
      {Platform::Android, "files", "f.xml"},
      {Platform::Android, "/files", "/f.xml"},
      // A trailing "/" cuts off nothing but itself.
      {Platform::Android, "/data/data/com.x/files/", "/data/data/com.x/files/f.xml"},
      {Platform::Other, "", "f.xml"},
      {Platform::Other, "/home/p/", "/home/p/f.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathForDocumentsFile(c.platform, c.path, c.path, "f.xml", '/'), c.expected)
        << static_cast<int>(c.platform) << " '" << c.path << "'";
  }
}

}  // namespace
