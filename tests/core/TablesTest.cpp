// The balance tables: the XML form of all five, what the reader forgives (order,
// extra elements, missing columns, white space) and what it refuses, the row
// look-up clamped for levels from a save record, and the shape of the shipped
// stage-monster table.
#include "core/Tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "core/BuiltinTables.h"

namespace {

// Builds small XML texts in memory, passes them to parseTable and checks the rows that come back
// or, for refused input, words in the error. This helper wraps row elements in the UnitSet and
// Unit shell that the reader looks for, and rows repeats a row text made from its index, so a test
// spells out only the part it is about. The last test calls rowAt on plain vectors, with no XML.
// The tests share no state and can run in any order.
std::string document(const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UnitSet>\n  <Unit>\n" + rows +
         "  </Unit>\n</UnitSet>\n";
}

// `count` rows made by `row(i)`.
template <class RowText>
std::string rows(size_t count, RowText row) {
  // The index goes to row, so rows(3, row) joins the texts for 0, 1 and 2; a count of 0 gives an
  // empty string.
  std::string out;
  for (size_t i = 0; i < count; ++i) out += row(i);
  return out;
}

// The second increase is 2^53 + 1, which a double would round to 9007199254740992, so the check
// fails if whole numbers are read through a double. A pgold of 10^16 must come out as
// kTableWholeMax.
TEST(ParseTable, ReinforceRowsReadEveryColumn) {
  const std::string xml = document(
      "<reinforce><increase>10</increase><_increase>0</_increase><probability>100</probability>"
      "<percent>0.1</percent><gold>7</gold><pgold>0</pgold></reinforce>\n"
      "<reinforce><increase>9007199254740993</increase><_increase>5</_increase>"
      "<probability>110.5</probability><percent>0.2</percent><gold>8</gold>"
      "<pgold>10000000000000000</pgold></reinforce>\n");
  std::string error;
  const auto table = parseTable<userReinforce>(xml, &error);
  ASSERT_TRUE(table) << error;
  ASSERT_EQ(table->r.size(), 2u);
  EXPECT_EQ(table->r[0].increase, 10);
  EXPECT_EQ(table->r[0].probability, 100.0f);
  // Compared without tolerance: the text must round to the same float as the literal.
  EXPECT_EQ(table->r[0].percent, 0.1f);
  EXPECT_EQ(table->r[0].gold, 7);
  const user_reinforce& second = table->r[1];
  EXPECT_EQ(second.increase, 9007199254740993);
  EXPECT_EQ(second._increase, 5);
  EXPECT_EQ(second.probability, 110.5f);
  EXPECT_EQ(second.percent, 0.2f);
  EXPECT_EQ(second.gold, 8);
  EXPECT_EQ(second.pgold, kTableWholeMax);
}

// Within a row each column has its own value, so two swapped columns would show.
TEST(ParseTable, DimentionAndPatRowsReadEveryColumn) {
  const auto dim = parseTable<userDimention>(
      document("<dimention><percent>12.5</percent><gold>1000</gold></dimention>"));
  ASSERT_TRUE(dim);
  ASSERT_EQ(dim->r.size(), 1u);
  EXPECT_EQ(dim->r[0].percent, 12.5f);
  EXPECT_EQ(dim->r[0].gold, 1000);

  const auto pat = parseTable<userPat>(document(
      "<pat><pat1>1.5</pat1><pat2>2.5</pat2><pat3>3.5</pat3><skin>40</skin><stone>50</stone></pat>"
      "<pat><pat1>6</pat1><pat2>7</pat2><pat3>8</pat3><skin>90</skin><stone>100</stone></pat>"));
  ASSERT_TRUE(pat);
  ASSERT_EQ(pat->r.size(), 2u);
  EXPECT_EQ(pat->r[0].pat1, 1.5f);
  EXPECT_EQ(pat->r[0].pat2, 2.5f);
  EXPECT_EQ(pat->r[0].pat3, 3.5f);
  EXPECT_EQ(pat->r[0].skin, 40);
  EXPECT_EQ(pat->r[0].stone, 50);
  EXPECT_EQ(pat->r[1].stone, 100);
}

// 30 and 1001 rows are the shortest tables these two types accept. Each hp is made from its row
// index, as in 1029 for boss row 29, so a lost or swapped row shows.
TEST(ParseTable, BossAndMonsterTablesKeepRowOrder) {
  const auto bosses = parseTable<userBoss>(
      document(rows(30, [](size_t i) { return "<boss><hp>" + std::to_string(1000 + i) + "</hp></boss>"; })));
  ASSERT_TRUE(bosses);
  ASSERT_EQ(bosses->r.size(), 30u);
  EXPECT_EQ(bosses->r[0].hp, 1000);
  EXPECT_EQ(bosses->r[29].hp, 1029);

  const auto monsters = parseTable<userMonster>(document(rows(1001, [](size_t i) {
    return "<monster><skin>" + std::to_string(i) + "</skin><hp>" + std::to_string(i * 10) +
           "</hp></monster>";
  })));
  ASSERT_TRUE(monsters);
  ASSERT_EQ(monsters->r.size(), 1001u);
  EXPECT_EQ(monsters->r[1000].hp, 10000);
  EXPECT_EQ(monsters->r[1000].skin, 1000);
}

TEST(ParseTable, ForgivesOrderExtrasMissingColumnsAndWhiteSpace) {
  // Starts with a UTF-8 byte order mark and mixes in attributes, a comment and foreign elements,
  // none of which may add a row or stop the reading.
  const std::string xml =
      "\xEF\xBB\xBF<UnitSet version=\"2\"><!-- tuned 2024 --><Note>x</Note><Unit>"
      "<reinforce note=\"first\">\n  <pgold>\n 30 \n</pgold>\t<unknown>abc</unknown>"
      "<percent> 0.5 </percent><increase>+4</increase>\n</reinforce>"
      "<boss><hp>1</hp></boss>"
      "<reinforce/>"
      "<reinforce><increase>1</increase><increase>2</increase><probability>1e1</probability></reinforce>"
      "</Unit><Unit><reinforce><increase>99</increase></reinforce></Unit></UnitSet>";
  std::string error;
  const auto table = parseTable<userReinforce>(xml, &error);
  ASSERT_TRUE(table) << error;
  // Only the first Unit's own row elements count; other elements are skipped.
  ASSERT_EQ(table->r.size(), 3u);
  // The line breaks and spaces around 30 are trimmed, and the plus sign of +4 below is accepted.
  EXPECT_EQ(table->r[0].pgold, 30);
  EXPECT_EQ(table->r[0].percent, 0.5f);
  EXPECT_EQ(table->r[0].increase, 4);
  // Columns that a row leaves out read as zero.
  EXPECT_EQ(table->r[0]._increase, 0);
  EXPECT_EQ(table->r[0].probability, 0.0f);
  // An empty element still counts as a row, so the levels after it keep their index.
  EXPECT_EQ(table->r[1].increase, 0);
  EXPECT_EQ(table->r[1].pgold, 0);
  // When a column is repeated in a row the first one wins: 1, not 2.
  EXPECT_EQ(table->r[2].increase, 1);
  EXPECT_EQ(table->r[2].probability, 10.0f);
}

TEST(ParseTable, RefusesWhatWouldMislead) {
  // Valid by itself, so a case that uses it is refused for what surrounds it or follows it.
  const std::string goodRow = "<dimention><percent>1</percent><gold>2</gold></dimention>";
  const struct {
    std::string xml;
    const char* errorMentions;
  } cases[] = {
      {"", "malformed"},
      {"<UnitSet><Unit>" + goodRow, "malformed"},
      {"garbage", "malformed"},
      {"<Units><Unit>" + goodRow + "</Unit></Units>", "UnitSet"},
      {"<UnitSet>" + goodRow + "</UnitSet>", "Unit"},
      {document(""), "0 'dimention' rows"},
      {document("<reinforce><gold>1</gold></reinforce>"), "0 'dimention' rows"},
      {document("<dimention><gold>abc</gold></dimention>"), "'gold'"},
      {document("<dimention><gold>1.5</gold></dimention>"), "'gold'"},
      {document("<dimention><gold></gold></dimention>"), "'gold'"},
      {document("<dimention><gold>1 2</gold></dimention>"), "'gold'"},
      {document("<dimention><gold>9223372036854775808</gold></dimention>"), "'gold'"},
      {document("<dimention><percent>inf</percent></dimention>"), "'percent'"},
      {document("<dimention><percent>NaN</percent></dimention>"), "'percent'"},
      {document("<dimention><percent>1e39</percent></dimention>"), "'percent'"},
      {document("<dimention><percent>1,5</percent></dimention>"), "'percent'"},
      {document(goodRow + "<dimention><percent><b>5</b></percent></dimention>"), "row 1"},
  };
  // 9223372036854775808 is one above the int64 maximum, and 1e39 is beyond the largest float,
  // about 3.4e38. Rows are counted from 0 in the error, so the bad row after goodRow is row 1.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseTable<userDimention>(c.xml, &error).has_value()) << c.xml;
    EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.xml << " -> " << error;
    EXPECT_NE(error.find("dimention"), std::string::npos) << error;
  }
  // Without a place for the reason the answer is the same.
  EXPECT_FALSE(parseTable<userDimention>("garbage").has_value());
}

TEST(ParseTable, TablesTooShortToPlayAreRefused) {
  const auto bossRow = [](size_t) { return std::string("<boss><hp>5</hp></boss>"); };
  std::string error;
  // One row short of the limit, to pin the exact boundary.
  EXPECT_FALSE(parseTable<userBoss>(document(rows(29, bossRow)), &error).has_value());
  EXPECT_NE(error.find("at least 30"), std::string::npos) << error;
  const auto monsterRow = [](size_t) { return std::string("<monster><hp>5</hp></monster>"); };
  EXPECT_FALSE(parseTable<userMonster>(document(rows(1000, monsterRow)), &error).has_value());
  EXPECT_NE(error.find("at least 1001"), std::string::npos) << error;
  // A single row is a whole table for the others: level 0 is its highest level.
  EXPECT_TRUE(parseTable<userPat>(document("<pat/>")).has_value());
}

// An index below 0 gives the first row and one past the end gives the last: in three rows, 3 reads
// 30 and -1 reads 10.
TEST(RowAt, ClampsLevelsIntoTheTable) {
  const std::vector<boss> r = {{10}, {20}, {30}};
  const struct {
    int64_t index;
    int64_t hp;
  } cases[] = {
      {0, 10}, {1, 20}, {2, 30}, {3, 30}, {-1, 10},
      {std::numeric_limits<int64_t>::max(), 30}, {std::numeric_limits<int64_t>::min(), 10},
  };
  for (const auto& c : cases) EXPECT_EQ(rowAt(r, c.index).hp, c.hp) << c.index;
  // An empty table has no row to clamp to, so the answer is a row with hp 0.
  EXPECT_EQ(rowAt(std::vector<boss>{}, 5).hp, 0);
}

// The shipped stage ladder: each monster a little stronger than the one before, the
// monster of every hundredth stage (the relic stages) a guard well above both of its
// neighbours, and the last monster, the ending's, a step of its own above the last
// guard. A slip of a digit or three in any one row breaks this shape, where no
// reader's bound and no pacing run would notice it, and so does a ladder whose top is
// flattened. A table in the documents folder is the player's own and may have any
// shape: only the built-in one is held to this.
TEST(BuiltinTables, MonstersRiseStageByStageAndEveryHundredthStageIsAGuard) {
  const auto text = builtin_tables::find("xml_monster");
  ASSERT_TRUE(text);
  std::string error;
  const auto table = parseTable<userMonster>(*text, &error);
  ASSERT_TRUE(table) << error;
  const std::vector<user_Monster>& r = table->r;
  ASSERT_EQ(r.size(), 1001u);
  ASSERT_GT(r[0].hp, 0);
  // rows 99, 199, ... are the stages 100, 200, ... the player sees
  const auto guard = [](size_t row) { return row % 100 == 99; };
  for (size_t i = 1; i < r.size(); ++i) {
    const double step = static_cast<double>(r[i].hp) / static_cast<double>(r[i - 1].hp);
    if (i == r.size() - 1) {
      // the ending's monster stands a quarter or so above the last guard: the climax
      // of the ladder, not one more ordinary stage
      EXPECT_GT(step, 1.2) << "row " << i;
      EXPECT_LT(step, 1.5) << "row " << i;
    } else if (guard(i)) {
      // a wall: at least half as strong again as the row before, by less than threefold
      EXPECT_GT(step, 1.5) << "row " << i;
      EXPECT_LT(step, 3.0) << "row " << i;
    } else if (guard(i - 1)) {
      // the stage after a guard is weaker than the guard, but not by half
      EXPECT_LT(step, 1.0) << "row " << i;
      EXPECT_GT(step, 0.5) << "row " << i;
    } else {
      // an ordinary stage: stronger than the one before, by less than a tenth
      EXPECT_GT(step, 1.0) << "row " << i;
      EXPECT_LT(step, 1.1) << "row " << i;
    }
  }
}

}  // namespace
