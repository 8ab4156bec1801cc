// Balance tables from a hostile documents folder: values no table may hold, XML that
// tries to blow up or reach outside, and files that are no files. Each must end in the
// built-in table with a reason that names what was wrong, never in a hang, a crash or
// arithmetic past its range.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Manager.h"
#include "core/Tables.h"
#include "engine/Log.h"
#include "tests/support/GameFixture.h"

namespace {

std::string document(const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UnitSet>\n  <Unit>\n" + rows + "  </Unit>\n</UnitSet>\n";
}

std::string reinforceRow(const std::string& column, const std::string& value) {
  std::string row = "<reinforce><increase>5</increase><_increase>1</_increase><probability>50</probability>"
                    "<percent>1</percent><gold>10</gold><pgold>20</pgold></reinforce>";
  const std::string open = "<" + column + ">";
  const std::size_t at = row.find(open);
  const std::size_t end = row.find("</" + column + ">");
  return row.replace(at + open.size(), end - at - open.size(), value);
}

// Values a table cell can hold as a number of its type but no table may hold.
TEST(HostileTables, ValuesOutsideTheirBoundsRefuseTheTableNamingTheRow) {
  struct Case {
    const char* column;
    const char* value;
  };
  const Case cases[] = {
      {"pgold", "-1"},                   // a negative price pays the player
      {"gold", "-9223372036854775808"},  // the smallest whole number
      {"pgold", "9223372036854775807"},  // past what the sums can hold
      {"increase", "10000000000000001"},
      {"percent", "100.5"},  // a chance above certain
      {"percent", "-0.5"},
      {"probability", "-1"},
      {"probability", "1e30"},
      {"probability", "-0"},  // -0 is 0, and allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.value);
    std::string error;
    const std::string xml = document(reinforceRow("gold", "1") + reinforceRow(c.column, c.value));
    const auto table = parseTable<userReinforce>(xml, &error);
    if (std::string_view(c.value) == "-0") {
      EXPECT_TRUE(table.has_value()) << error;
      continue;
    }
    EXPECT_FALSE(table.has_value());
    EXPECT_NE(error.find("row 1, '" + std::string(c.column) + "'"), std::string::npos) << error;
    EXPECT_NE(error.find("outside 0 to"), std::string::npos) << error;
  }
  // Negative hit points, for the two tables of hit points.
  std::string bosses;
  for (int i = 0; i < 30; ++i) bosses += i == 17 ? "<boss><hp>-5</hp></boss>" : "<boss><hp>5</hp></boss>";
  std::string error;
  EXPECT_FALSE(parseTable<userBoss>(document(bosses), &error).has_value());
  EXPECT_NE(error.find("row 17, 'hp'"), std::string::npos) << error;
}

// XML that expands without end or names an outside file: pugixml never expands a
// document type's entities, so both are refused as unknown references or read as
// plain text, and nothing outside is read.
TEST(HostileTables, EntityBombsAndExternalEntitiesExpandNothing) {
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE UnitSet [\n<!ENTITY lol \"lol\">\n";
  laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  for (int i = 2; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<UnitSet><Unit><dimention><percent>1</percent><gold>&lol9;</gold></dimention></Unit></UnitSet>";
  const std::string external =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE UnitSet [<!ENTITY leak SYSTEM \"file:///etc/hostname\">]>\n"
      "<UnitSet><Unit><dimention><percent>1</percent><gold>&leak;</gold></dimention></Unit></UnitSet>";
  for (const std::string* xml : {static_cast<const std::string*>(&laughs), &external}) {
    std::string error;
    EXPECT_FALSE(parseTable<userDimention>(*xml, &error).has_value());
    EXPECT_NE(error.find("'gold'"), std::string::npos) << error;
    // A billion laughs would be a gigabyte: the text in the error stays the reference.
    EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
  }
}

class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("pi-tables-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// Only a regular file of at most 16 MB is read; everything else says why, at once.
TEST_F(TableFileTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  const std::filesystem::path file = dir / "xml_boss.xml";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;  // empty: read
  };
  const Case cases[] = {
      {"a plain table", [&] { std::ofstream(file) << "<UnitSet/>"; }, ""},
      {"missing", [] {}, "absent"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is a FIFO"},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
         std::filesystem::create_symlink(dir / "pipe", file);
       },
       "is a FIFO"},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }, "is a device"},
      {"a directory", [&] { std::filesystem::create_directory(file); }, "is a directory"},
      {"over 16 MB (sparse)",
       [&] {
         { std::ofstream(file) << "<UnitSet/>"; }
         std::filesystem::resize_file(file, kMaxTableFileBytes + 1);
       },
       "more than the 16777216"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    std::filesystem::remove_all(dir / "pipe");
    c.make();
    std::string why;
    const auto text = readTableFile(file.string(), &why);
    if (c.reason[0] == '\0') {
      ASSERT_TRUE(text.has_value()) << why;
      EXPECT_EQ(*text, "<UnitSet/>");
    } else {
      EXPECT_FALSE(text.has_value());
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  }
}

class HostileTablesGame : public GameFixture {
 protected:
  void writeDoc(const std::string& file, const std::string& text) { std::ofstream(host->dataDir() / file) << text; }
};

// Through the loader: a documents table with a negative price falls back to the
// built-in one, and the log line says which row of which file.
TEST_F(HostileTablesGame, OutOfBoundsRowFallsBackToTheBuiltInTableWithTheRowNamed) {
  std::string rows;
  for (int i = 0; i < 4; ++i) rows += reinforceRow("pgold", i == 2 ? "-1000" : "20");
  writeDoc("xml_reinforce.xml", document(rows));
  writeDoc("xml_pat.xml", document("<pat><pat1>NaN</pat1></pat>"));
  eng::LogCapture log;
  Manager& m = manager();
  m.Loadxml();
  EXPECT_EQ(m.tableOrigin("UserReinforce"), TableOrigin::BuiltIn);
  EXPECT_EQ(m.tableOrigin("UserPat"), TableOrigin::BuiltIn);
  for (const auto& row : m.UserReinforce.r) ASSERT_GE(row.pgold, 0);
  bool named = false;
  bool nan = false;
  for (const auto& line : log.lines()) {
    named = named || (line.find("xml_reinforce.xml") != std::string::npos &&
                      line.find("row 2, 'pgold'") != std::string::npos && line.find("built-in") != std::string::npos);
    nan = nan || (line.find("xml_pat.xml") != std::string::npos && line.find("'pat1'") != std::string::npos);
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(nan);
}

// A FIFO, a link to /dev/zero and a folder in the documents folder never stop the
// start: each table falls back to the built-in one and the log says what was there.
TEST_F(HostileTablesGame, FilesThatAreNoTablesFallBackWithoutBlockingAndAreLogged) {
  ASSERT_EQ(::mkfifo((host->dataDir() / "xml_boss.xml").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", host->dataDir() / "xml_monster.xml");
  std::filesystem::create_directory(host->dataDir() / "xml_pat.xml");
  eng::LogCapture log;
  Manager& m = manager();
  m.Loadxml();
  for (const char* t : {"UserBoss", "UserMonster", "UserPat"}) EXPECT_EQ(m.tableOrigin(t), TableOrigin::BuiltIn) << t;
  for (const char* f : {"xml_boss.xml", "xml_monster.xml", "xml_pat.xml"}) {
    bool said = false;
    for (const auto& line : log.lines())
      said = said || (line.find(f) != std::string::npos && line.find("using the built-in one") != std::string::npos);
    EXPECT_TRUE(said) << f;
  }
}

}  // namespace
