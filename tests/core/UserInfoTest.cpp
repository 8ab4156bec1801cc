// The save record: initial values, its JSON text (written and read back, texts of
// earlier builds, broken texts) and the field access by name used by scenarios.
#include "core/UserInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Checks the save record along its two text routes: whole, through userInfoToJson and
// parseUserInfo, and field by field, through userInfoGet and userInfoSet. distinctRecord supplies
// a record full of edge values that is written out, cut short, read by name or kept as the copy a
// refused set is compared with. kKeysInOrder is the expected key list for both the field table and
// the JSON text. The tests share only constants and helpers, so they can run in any order.
constexpr int64_t kAbove2To53 = 9007199254740993;  // 2^53 + 1: no double holds it

// Spelling and letter case count, since look-ups and JSON keys use these names as they stand. A
// field added, renamed or moved in the record needs the same change here, or both order tests
// fail.
const std::vector<std::string> kKeysInOrder = {
    "Id",         "userName",   "buyToAds", "planet1",  "planet2",     "planet3",  "planet4",
    "planet5",    "tPlanet1",   "tPlanet2", "tPlanet3", "tPlanet4",    "tPlanet5", "gold",
    "cTouch",     "stone",      "skin",     "_inc",     "_pro",        "_per",     "_dim",
    "putAura",    "bossCount",  "bgm",      "sft",      "Ads1TIme",    "Ads2TIme", "Ads3Time",
    "adTime",     "bossTime",   "d1Time",   "d2Time",   "PlayTime",    "wearAvater",
    "wearBullet", "tutorial",   "_Planet",  "_pat1",    "_pat2",       "_pat3",    "_stageCount",
    "Relic",      "achievements", "NowStage"};

// Every field set by name to a value no other field has, so that a field read into
// or written from the wrong member shows.
userInfo distinctRecord() {
  userInfo r;
  r.Id = "g12345";
  // The quotes, line break and backslash must be escaped in JSON, while the Korean letters must
  // pass through as they are.
  r.userName = "플레이어 \"one\"\n\\";
  r.buyToAds = 3;
  r.planet1 = 4;
  r.planet2 = 5;
  r.planet3 = 6;
  r.planet4 = 7;
  r.planet5 = 8;
  r.tPlanet1 = 9000000001;
  r.tPlanet2 = 9000000002;
  r.tPlanet3 = 9000000003;
  r.tPlanet4 = 9000000004;
  r.tPlanet5 = 9000000005;
  // A detour through a double would turn this into 9007199254740992.
  r.gold = kAbove2To53;
  r.cTouch = std::numeric_limits<int64_t>::max();
  // The minimum is one further from zero than the maximum, so code that negates it to write the
  // digits would overflow.
  r.stone = std::numeric_limits<int64_t>::min();
  r.skin = 9007199254740995;
  r._inc = 18;
  r._pro = 19;
  r._per = 20;
  r._dim = 21;
  r.putAura = 5;
  r.bossCount = 30;
  r.bgm = 1;
  r.sft = -25;
  r.Ads1TIme = 0.1f;
  r.Ads2TIme = 300.0f;
  r.Ads3Time = 1e-30f;
  // The smallest float above zero. It is written as 1e-45 and must not collapse to 0 on the way
  // back.
  r.adTime = std::numeric_limits<float>::denorm_min();
  // Equal to 0.0f under ==, so only a comparison of bits notices a lost sign.
  r.bossTime = -0.0f;
  r.d1Time = std::numeric_limits<float>::max();
  r.d2Time = 59.98333f;
  r.PlayTime = 16777215.0f;
  r.wearAvater = 34;
  r.wearBullet = 35;
  r.tutorial = 36;
  r._Planet = 1;
  r._pat1 = 38;
  r._pat2 = 39;
  r._pat3 = 40;
  r._stageCount = 1001;
  r.Relic = std::numeric_limits<int32_t>::min();
  // Only 0 and 1 are used because parseUserInfo clamps entries to that range; another value would
  // not survive the round trip. Alternating them makes a list shifted by one show.
  for (size_t i = 0; i < r.achievements.size(); ++i) r.achievements[i] = static_cast<int32_t>(i % 2);
  // Differs from the initial "Game", so a field that was never read would show.
  r.NowStage = "Stage";
  return r;
}

// Floats compared by their bits, so a lost sign of zero or a rounded last bit shows.
void expectSameBits(const userInfo& a, const userInfo& b) {
  // A float comparison lets -0.0 equal 0.0, which is why the loop below looks at the float fields
  // again.
  EXPECT_EQ(a, b);
  for (const UserInfoField& field : userInfoFields) {
    // Must come before std::get, which throws when the member pointer held is not one to a float.
    if (field.kind() != UserInfoFieldKind::Float) continue;
    const auto member = std::get<float userInfo::*>(field.member);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.*member), std::bit_cast<uint32_t>(b.*member))
        << field.name;
  }
}

// A failed parse is recorded as a test failure and a fresh record is returned, so the caller
// carries on. ASSERT_TRUE cannot be used here because it needs a function that returns void.
userInfo parsedOrFail(const std::string& text) {
  const UserInfoParse parsed = parseUserInfo(text);
  EXPECT_TRUE(parsed.record.has_value()) << parsed.error << "\n" << text;
  return parsed.record.value_or(userInfo{});
}

// Searches for a part of a note, so tests depend on a key or phrase and not on the full wording.
bool hasNoteWith(const UserInfoParse& parsed, std::string_view part) {
  return std::any_of(parsed.notes.begin(), parsed.notes.end(),
                     [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

// These are also the values that keys missing from a save text keep, so changing one changes how
// incomplete saves load.
TEST(UserInfoRecord, FreshRecordHasTheInitialValues) {
  const userInfo r;
  EXPECT_EQ(r.Id, "");
  EXPECT_EQ(r.PlayTime, 600.0f);
  EXPECT_EQ(r.NowStage, "Game");
  EXPECT_EQ(r.gold, 0);
  EXPECT_TRUE(std::all_of(r.achievements.begin(), r.achievements.end(),
                          [](int32_t a) { return a == 0; }));
}

TEST(UserInfoFields, TableListsEveryFieldInDeclarationOrderWithItsKind) {
  // Stops the test on a size mismatch, because the loop indexes both lists with one counter.
  ASSERT_EQ(userInfoFields.size(), kKeysInOrder.size());
  for (size_t i = 0; i < kKeysInOrder.size(); ++i) EXPECT_EQ(userInfoFields[i].name, kKeysInOrder[i]);
  // Covers each of the five kinds with at least one field.
  const struct {
    const char* name;
    UserInfoFieldKind kind;
  } kinds[] = {
      {"Id", UserInfoFieldKind::String},        {"buyToAds", UserInfoFieldKind::Int32},
      {"tPlanet3", UserInfoFieldKind::Int64},   {"_dim", UserInfoFieldKind::Int64},
      {"putAura", UserInfoFieldKind::Int32},    {"Ads1TIme", UserInfoFieldKind::Float},
      {"PlayTime", UserInfoFieldKind::Float},   {"_stageCount", UserInfoFieldKind::Int32},
      {"achievements", UserInfoFieldKind::IntArray}, {"NowStage", UserInfoFieldKind::String},
  };
  for (const auto& k : kinds) {
    const UserInfoField* field = findUserInfoField(k.name);
    ASSERT_NE(field, nullptr) << k.name;
    EXPECT_EQ(field->kind(), k.kind) << k.name;
  }
  // Names are matched by exact case: "Gold" does not find gold.
  EXPECT_EQ(findUserInfoField("Gold"), nullptr);
  EXPECT_EQ(findUserInfoField("ads1TIme"), nullptr);
}

TEST(UserInfoJson, FreshRecordListsAll44KeysInOrderCompactly) {
  const std::string text = userInfoToJson(userInfo{});
  // No text in a fresh record contains a space or line break, so one found here could only come
  // from formatting.
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // The ordered variant keeps keys as they appear in the text; the plain json type would sort them
  // and hide a wrong order.
  const auto json = nlohmann::ordered_json::parse(text);
  ASSERT_TRUE(json.is_object());
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, kKeysInOrder);
  EXPECT_EQ(json["PlayTime"].get<double>(), 600.0);
  EXPECT_EQ(json["NowStage"], "Game");
  EXPECT_EQ(json["achievements"], nlohmann::json::array_t(20, 0));
  // A zero written as 0.0 would fail here: whole-number fields must be written without a decimal
  // point.
  EXPECT_TRUE(json["gold"].is_number_integer());
  EXPECT_TRUE(json["bgm"].is_number_integer());
}

TEST(UserInfoJson, EveryFieldIsWrittenUnderItsOwnNameAndReadsBack) {
  const userInfo original = distinctRecord();
  const std::string text = userInfoToJson(original);
  // The whole text, so that a value under the wrong key, a 64-bit value that went
  // through a double or a float in a form that loses bits all show.
  EXPECT_EQ(text,
            R"({"Id":"g12345","userName":"플레이어 \"one\"\n\\","buyToAds":3,"planet1":4,)"
            R"("planet2":5,"planet3":6,"planet4":7,"planet5":8,"tPlanet1":9000000001,)"
            R"("tPlanet2":9000000002,"tPlanet3":9000000003,"tPlanet4":9000000004,)"
            R"("tPlanet5":9000000005,"gold":9007199254740993,"cTouch":9223372036854775807,)"
            R"("stone":-9223372036854775808,"skin":9007199254740995,"_inc":18,"_pro":19,)"
            R"("_per":20,"_dim":21,"putAura":5,"bossCount":30,"bgm":1,"sft":-25,)"
            R"("Ads1TIme":0.1,"Ads2TIme":300.0,"Ads3Time":1e-30,"adTime":1e-45,)"
            R"("bossTime":-0.0,"d1Time":3.4028235e+38,"d2Time":59.98333,)"
            R"("PlayTime":16777215.0,"wearAvater":34,"wearBullet":35,"tutorial":36,)"
            R"("_Planet":1,"_pat1":38,"_pat2":39,"_pat3":40,"_stageCount":1001,)"
            R"("Relic":-2147483648,"achievements":[0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1,0,1],)"
            R"("NowStage":"Stage"})");
  const UserInfoParse parsed = parseUserInfo(text);
  ASSERT_TRUE(parsed.record) << parsed.error;
  // Reading is checked apart from writing, because matching mistakes in both could cancel out in a
  // round trip alone.
  expectSameBits(*parsed.record, original);
  // A complete text in the written form gives no notes. The message is evaluated only on failure,
  // so front() is not called on an empty list.
  EXPECT_TRUE(parsed.notes.empty()) << parsed.notes.front();
}

TEST(UserInfoJson, FloatsRoundTripToTheSameBits) {
  // Picks values that are easily damaged: both zeros, subnormals such as min / 3, the two ends of
  // the range, and 1/3, which needs many digits. 16777217 is 2^24 + 1 and already becomes 16777216
  // as a float literal.
  const float values[] = {0.1f, 300.0f, 600.0f, 1e-30f, 1e30f, -0.0f, 0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min() / 3.0f,
                          std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                          1.0f / 3.0f, 16777217.0f, 59.98333f, -123.456f};
  for (const float value : values) {
    userInfo r;
    r.bossTime = value;
    const userInfo back = parsedOrFail(userInfoToJson(r));
    // Compares bits because 0.0f == -0.0f would pass even with the sign lost.
    EXPECT_EQ(std::bit_cast<uint32_t>(back.bossTime), std::bit_cast<uint32_t>(value)) << value;
  }
}

// JSON has no form for NaN or infinity, and writing one would make the whole save unreadable. NaN
// becomes 0, and the infinities become the largest finite float with their sign kept.
TEST(UserInfoJson, NonFiniteFloatsAreWrittenAsValidNumbers) {
  userInfo r;
  r.adTime = std::numeric_limits<float>::quiet_NaN();
  r.bossTime = std::numeric_limits<float>::infinity();
  r.d1Time = -std::numeric_limits<float>::infinity();
  const std::string text = userInfoToJson(r);
  ASSERT_TRUE(nlohmann::json::accept(text)) << text;
  const userInfo back = parsedOrFail(text);
  EXPECT_EQ(back.adTime, 0.0f);
  EXPECT_EQ(back.bossTime, std::numeric_limits<float>::max());
  EXPECT_EQ(back.d1Time, std::numeric_limits<float>::lowest());
}

TEST(UserInfoJson, BadUtf8InANameStillGivesReadableText) {
  userInfo r;
  // The bytes ff and fe never occur in UTF-8. The c is added separately because "\xfec" would be
  // read as one longer hex escape.
  r.userName = std::string("ab\xff\xfe") + "c";
  const std::string text = userInfoToJson(r);
  const userInfo back = parsedOrFail(text);
  // Each bad byte becomes its own replacement character, U+FFFD, and the good letters around them
  // stay.
  EXPECT_EQ(back.userName, "ab\xEF\xBF\xBD\xEF\xBF\xBD" "c");
}

TEST(UserInfoJson, ReadsTheTextOfAnEarlierBuild) {
  // Floats as the earlier build wrote them, whole numbers for floats, whole floats for ints.
  const std::string text =
      R"({"Id":"g1","userName":"이름","buyToAds":0,"planet1":2,"planet2":0,"planet3":0,)"
      R"("planet4":0,"planet5":0,"tPlanet1":12,"tPlanet2":0,"tPlanet3":0,"tPlanet4":0,)"
      R"("tPlanet5":0,"gold":123456789012,"cTouch":5,"stone":100,"skin":0,"_inc":3,"_pro":0,)"
      R"("_per":0,"_dim":1,"putAura":0,"bossCount":2,"bgm":0,"sft":0,"Ads1TIme":6E+02,)"
      R"("Ads2TIme":1.5e-05,"Ads3Time":0.0,"adTime":59.5,"bossTime":300,"d1Time":0,)"
      R"("d2Time":0.0,"PlayTime":600.0,"wearAvater":2.0,"wearBullet":1,"tutorial":4,)"
      R"("_Planet":0,"_pat1":0,"_pat2":0,"_pat3":0,"_stageCount":0,"Relic":0,)"
      R"("achievements":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1],"NowStage":"Game"})";
  const UserInfoParse parsed = parseUserInfo(text);
  ASSERT_TRUE(parsed.record) << parsed.error;
  const userInfo& r = *parsed.record;
  EXPECT_EQ(r.userName, "이름");
  EXPECT_EQ(r.gold, 123456789012);
  EXPECT_EQ(r.Ads1TIme, 600.0f);
  EXPECT_EQ(r.Ads2TIme, 1.5e-05f);
  EXPECT_EQ(r.adTime, 59.5f);
  // Written as 300 without a decimal point, which a float field accepts.
  EXPECT_EQ(r.bossTime, 300.0f);
  EXPECT_EQ(r.PlayTime, 600.0f);
  EXPECT_EQ(r.wearAvater, 2);
  EXPECT_EQ(r.achievements[0], 1);
  EXPECT_EQ(r.achievements[19], 1);
  // An int field written as 2.0 is accepted because the value is whole, but the odd form leaves a
  // note.
  EXPECT_TRUE(hasNoteWith(parsed, "wearAvater"));
}

// The digits themselves must be used, not a double made from them. 9.007199254740993e15 would lose
// its last digit, and 9223372036854775807.0 would round up to 2^63 and no longer fit.
TEST(UserInfoJson, WholeNumbersWrittenAsFloatsReadExactly) {
  const struct {
    const char* text;
    int64_t gold;
  } cases[] = {
      {R"({"gold":6E+02})", 600},
      {R"({"gold":-0.0})", 0},
      {R"({"gold":9.007199254740993e15})", kAbove2To53},
      {R"({"gold":9223372036854775807.0})", std::numeric_limits<int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(parsedOrFail(c.text).gold, c.gold) << c.text;
}

// A missing key is no error: the record still loads, the field keeps its initial value and a note
// names the key.
TEST(UserInfoJson, MissingKeysKeepInitialValuesAndAreNoted) {
  const UserInfoParse empty = parseUserInfo("{}");
  ASSERT_TRUE(empty.record) << empty.error;
  EXPECT_EQ(*empty.record, userInfo{});
  EXPECT_TRUE(hasNoteWith(empty, "PlayTime"));

  const UserInfoParse some = parseUserInfo(R"({"gold":5,"NowStage":"Stage"})");
  ASSERT_TRUE(some.record) << some.error;
  userInfo expected;
  expected.gold = 5;
  expected.NowStage = "Stage";
  EXPECT_EQ(*some.record, expected);
  EXPECT_TRUE(hasNoteWith(some, "'stone' missing"));
  EXPECT_FALSE(hasNoteWith(some, "'gold' missing"));
}

// The gold inside "future" is 99 and must not reach the record, where gold is 7. stone comes after
// the nested values, so reading it shows that skipping ended at the right depth.
TEST(UserInfoJson, UnknownKeysAreSkippedWhateverTheyHold) {
  const UserInfoParse parsed = parseUserInfo(
      R"({"future":{"a":[1,{"gold":99}],"b":null},"gold":7,"list":[[],[1,2]],"x":"y","flag":true,)"
      R"("stone":8})");
  ASSERT_TRUE(parsed.record) << parsed.error;
  EXPECT_EQ(parsed.record->gold, 7);
  EXPECT_EQ(parsed.record->stone, 8);
  EXPECT_TRUE(hasNoteWith(parsed, "'future'"));
  EXPECT_TRUE(hasNoteWith(parsed, "'flag'"));
}

// The second list replaces the first as a whole: [1,1,1] followed by [0,1] leaves only entry 1
// set, with no 1 left over in entry 2.
TEST(UserInfoJson, RepeatedKeyKeepsTheLastValue) {
  const UserInfoParse parsed =
      parseUserInfo(R"({"gold":1,"achievements":[1,1,1],"gold":2,"achievements":[0,1]})");
  ASSERT_TRUE(parsed.record) << parsed.error;
  EXPECT_EQ(parsed.record->gold, 2);
  std::array<int32_t, 20> expected{};
  expected[1] = 1;
  EXPECT_EQ(parsed.record->achievements, expected);
  EXPECT_TRUE(hasNoteWith(parsed, "more than once"));
}

// A short list leaves the remaining entries at 0, and a long one is cut after 20, both with a
// note. In the last case 18446744073709551615 is above the int64 range and still clamps to 1, so
// the clamp has to work before any narrowing.
TEST(UserInfoJson, AchievementListsOfOtherLengthsAndValues) {
  const struct {
    const char* list;
    std::array<int32_t, 20> expected;
    const char* note;
  } cases[] = {
      {"[]", {}, "0 entries"},
      {"[1,0,1]", {1, 0, 1}, "3 entries"},
      {"[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,7,-1,1]",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "first 20"},
      // Each entry counts as one achievement: anything else is clamped to 0 or 1.
      {"[5,-3,1.0,0.0,2e3,18446744073709551615,-9223372036854775808]", {1, 0, 1, 0, 1, 1, 0},
       "was 5"},
  };
  for (const auto& c : cases) {
    const UserInfoParse parsed = parseUserInfo(std::string(R"({"achievements":)") + c.list + "}");
    ASSERT_TRUE(parsed.record) << parsed.error << " " << c.list;
    EXPECT_EQ(parsed.record->achievements, c.expected) << c.list;
    EXPECT_TRUE(hasNoteWith(parsed, c.note)) << c.list;
  }
}

// Three groups: texts that are not valid JSON, valid JSON whose root is not an object, and objects
// with a value its field cannot hold. A single bad field refuses the whole record and does not
// fall back to the initial value. 1e400 is too large for a double and fails as JSON, while 1e39
// fits a double but not a float, so the error names PlayTime.
TEST(UserInfoJson, BrokenOrWrongTextsGiveNoRecord) {
  const struct {
    const char* text;
    const char* errorMentions;
  } cases[] = {
      {"", "JSON"},
      {"{", "JSON"},
      {"garbage", "JSON"},
      {"{\"gold\":}", "JSON"},
      {"{\"gold\":5,}", "JSON"},
      {"{} x", "JSON"},
      {"{\"gold\":1e400}", "JSON"},
      {"{\"NowStage\":\"\xff\"}", "JSON"},
      {"[]", "object"},
      {"5", "object"},
      {"null", "object"},
      {"\"{}\"", "object"},
      {R"({"gold":"5"})", "'gold'"},
      {R"({"gold":null})", "'gold'"},
      {R"({"gold":1.5})", "'gold'"},
      {R"({"gold":9223372036854775808})", "'gold'"},
      {R"({"gold":-9223372036854775809})", "'gold'"},
      {R"({"gold":[5]})", "'gold'"},
      {R"({"bgm":2147483648})", "'bgm'"},
      {R"({"bgm":-2147483649})", "'bgm'"},
      {R"({"bgm":3e9})", "'bgm'"},
      {R"({"bgm":true})", "'bgm'"},
      {R"({"Id":5})", "'Id'"},
      {R"({"NowStage":{}})", "'NowStage'"},
      {R"({"PlayTime":"600"})", "'PlayTime'"},
      {R"({"PlayTime":1e39})", "'PlayTime'"},
      {R"({"achievements":5})", "'achievements'"},
      {R"({"achievements":{"0":1}})", "'achievements'"},
      {R"({"achievements":[1,"1"]})", "achievements"},
      {R"({"achievements":[[1]]})", "achievements"},
      {R"({"achievements":[0.5]})", "achievements"},
  };
  for (const auto& c : cases) {
    const UserInfoParse parsed = parseUserInfo(c.text);
    EXPECT_FALSE(parsed.record.has_value()) << c.text;
    EXPECT_NE(parsed.error.find(c.errorMentions), std::string::npos)
        << c.text << " -> " << parsed.error;
  }
}

TEST(UserInfoJson, EveryTornCopyOfARecordIsRefused) {
  const std::string text = userInfoToJson(distinctRecord());
  // Runs through every proper prefix, from the empty text to the one that lacks only the final
  // brace. That brace closes the object, so no prefix can pass as complete.
  for (size_t length = 0; length < text.size(); ++length) {
    const UserInfoParse parsed = parseUserInfo(std::string_view(text).substr(0, length));
    EXPECT_FALSE(parsed.record.has_value()) << length;
    EXPECT_FALSE(parsed.error.empty()) << length;
  }
}

TEST(UserInfoAccess, GetGivesTextOfEachKind) {
  userInfo r = distinctRecord();
  // Clears the alternating pattern so that entry 3 is the only one set and a wrong index shows.
  r.achievements.fill(0);
  r.achievements[3] = 1;
  const struct {
    const char* path;
    const char* text;
  } cases[] = {
      {"gold", "9007199254740993"},
      {"stone", "-9223372036854775808"},
      {"bgm", "1"},
      {"Relic", "-2147483648"},
      {"Ads1TIme", "0.1"},
      {"Ads2TIme", "300"},
      {"Ads3Time", "1e-30"},
      {"Id", "g12345"},
      {"NowStage", "Stage"},
      {"achievements[3]", "1"},
      {"achievements[19]", "0"},
      {"achievements", "[0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]"},
  };
  // Float text differs from the JSON form here: 300 has no ".0", while the save text writes 300.0.
  for (const auto& c : cases) EXPECT_EQ(userInfoGet(r, c.path), std::optional<std::string>(c.text)) << c.path;
  // An index must be plain digits from 0 to 19 inside closed brackets, with nothing after them,
  // and only achievements takes one.
  for (const char* bad : {"", "Gold", "achievements[20]", "achievements[-1]", "achievements[]",
                          "achievements[1", "achievements[3]x", "gold[0]", "[3]", "achievements[ 3]"}) {
    EXPECT_FALSE(userInfoGet(r, bad).has_value()) << bad;
  }
}

TEST(UserInfoAccess, SetReadsTextOfEachKind) {
  userInfo r;
  EXPECT_TRUE(userInfoSet(r, "gold", "9007199254740993"));
  EXPECT_EQ(r.gold, kAbove2To53);
  EXPECT_TRUE(userInfoSet(r, "bossCount", "-3"));
  EXPECT_EQ(r.bossCount, -3);
  EXPECT_TRUE(userInfoSet(r, "adTime", "0.1"));
  EXPECT_EQ(r.adTime, 0.1f);
  EXPECT_TRUE(userInfoSet(r, "PlayTime", "6E+02"));
  EXPECT_EQ(r.PlayTime, 600.0f);
  // Text fields take the value as it is, with the outer spaces kept.
  EXPECT_TRUE(userInfoSet(r, "userName", " 별 이름 "));
  EXPECT_EQ(r.userName, " 별 이름 ");
  EXPECT_TRUE(userInfoSet(r, "achievements[7]", "1"));
  EXPECT_EQ(r.achievements[7], 1);
  EXPECT_TRUE(userInfoSet(r, "achievements", "[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,5]"));
  // A 5 set by name is stored as 5, unlike in parseUserInfo, which would clamp it to 1.
  EXPECT_EQ(r.achievements[19], 5);
  EXPECT_EQ(userInfoGet(r, "adTime"), "0.1");
}

TEST(UserInfoAccess, RefusedSetLeavesTheRecordAlone) {
  const userInfo before = distinctRecord();
  // One record serves all the cases without a reset, since each refused set must leave it as it
  // was.
  userInfo r = before;
  // Stricter than the JSON reader: an int refuses "1.0", and a whole list needs exactly 20
  // entries. The bad lists fail at their last entry, after 19 good ones. Entry 0 is 1 there but 0
  // in the record, so storing entries before the whole list is checked would show. 4294967296 is
  // 2^32, which would wrap to 0 in an int32.
  const struct {
    const char* path;
    const char* value;
  } cases[] = {
      {"bgm", "2147483648"},  {"bgm", "1.0"},        {"bgm", ""},
      {"gold", "12x"},        {"gold", " 5"},        {"PlayTime", "inf"},
      {"PlayTime", "nan"},    {"PlayTime", "1e39"},  {"PlayTime", "abc"},
      {"Gold", "5"},          {"achievements[20]", "1"}, {"achievements[0]", "x"},
      {"achievements", "[1,0]"}, {"achievements", "[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1.5]"},
      {"achievements", "[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,4294967296]"},
      {"achievements", "not json"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(userInfoSet(r, c.path, c.value)) << c.path << " = " << c.value;
    expectSameBits(r, before);
  }
}

}  // namespace
