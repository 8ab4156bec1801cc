// The save record `userInfo`: the player's whole progress, its table of fields (one
// list that the JSON text, the cloud encoding and the scenario runner all walk), its
// JSON form and field access by name.
#pragma once
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

inline constexpr size_t kAchievementCount = 20;

struct userInfo {
  std::string Id;
  std::string userName;
  int32_t buyToAds = 0;
  int32_t planet1 = 0;
  int32_t planet2 = 0;
  int32_t planet3 = 0;
  int32_t planet4 = 0;
  int32_t planet5 = 0;
  int64_t tPlanet1 = 0;
  int64_t tPlanet2 = 0;
  int64_t tPlanet3 = 0;
  int64_t tPlanet4 = 0;
  int64_t tPlanet5 = 0;
  int64_t gold = 0;
  int64_t cTouch = 0;
  int64_t stone = 0;
  int64_t skin = 0;
  int64_t _inc = 0;
  int64_t _pro = 0;
  int64_t _per = 0;
  int64_t _dim = 0;
  int32_t putAura = 0;
  int32_t bossCount = 0;
  int32_t bgm = 0;
  int32_t sft = 0;
  float Ads1TIme = 0.0f;
  float Ads2TIme = 0.0f;
  float Ads3Time = 0.0f;
  float adTime = 0.0f;
  float bossTime = 0.0f;
  float d1Time = 0.0f;
  float d2Time = 0.0f;
  float PlayTime = 600.0f;
  int32_t wearAvater = 0;
  int32_t wearBullet = 0;
  int32_t tutorial = 0;
  int32_t _Planet = 0;
  int32_t _pat1 = 0;
  int32_t _pat2 = 0;
  int32_t _pat3 = 0;
  int32_t _stageCount = 0;
  int32_t Relic = 0;
  std::array<int32_t, kAchievementCount> achievements{};
  std::string NowStage = "Game";

  // Field by field; floats compare as values (0.0f equals -0.0f).
  friend bool operator==(const userInfo&, const userInfo&) = default;
};

// The kind of a field; the order matches the alternatives of UserInfoMember.
enum class UserInfoFieldKind { String, Int32, Int64, Float, IntArray };

using UserInfoMember =
    std::variant<std::string userInfo::*, int32_t userInfo::*, int64_t userInfo::*,
                 float userInfo::*, std::array<int32_t, kAchievementCount> userInfo::*>;

struct UserInfoField {
  std::string_view name;
  UserInfoMember member;

  [[nodiscard]] constexpr UserInfoFieldKind kind() const noexcept {
    return static_cast<UserInfoFieldKind>(member.index());
  }
};

// Every field of the record in declaration order, under its exact name: the order of
// the keys in the JSON text and of the members in the cloud encoding.
inline constexpr std::array<UserInfoField, 44> userInfoFields{{
    {"Id", &userInfo::Id},
    {"userName", &userInfo::userName},
    {"buyToAds", &userInfo::buyToAds},
    {"planet1", &userInfo::planet1},
    {"planet2", &userInfo::planet2},
    {"planet3", &userInfo::planet3},
    {"planet4", &userInfo::planet4},
    {"planet5", &userInfo::planet5},
    {"tPlanet1", &userInfo::tPlanet1},
    {"tPlanet2", &userInfo::tPlanet2},
    {"tPlanet3", &userInfo::tPlanet3},
    {"tPlanet4", &userInfo::tPlanet4},
    {"tPlanet5", &userInfo::tPlanet5},
    {"gold", &userInfo::gold},
    {"cTouch", &userInfo::cTouch},
    {"stone", &userInfo::stone},
    {"skin", &userInfo::skin},
    {"_inc", &userInfo::_inc},
    {"_pro", &userInfo::_pro},
    {"_per", &userInfo::_per},
    {"_dim", &userInfo::_dim},
    {"putAura", &userInfo::putAura},
    {"bossCount", &userInfo::bossCount},
    {"bgm", &userInfo::bgm},
    {"sft", &userInfo::sft},
    {"Ads1TIme", &userInfo::Ads1TIme},
    {"Ads2TIme", &userInfo::Ads2TIme},
    {"Ads3Time", &userInfo::Ads3Time},
    {"adTime", &userInfo::adTime},
    {"bossTime", &userInfo::bossTime},
    {"d1Time", &userInfo::d1Time},
    {"d2Time", &userInfo::d2Time},
    {"PlayTime", &userInfo::PlayTime},
    {"wearAvater", &userInfo::wearAvater},
    {"wearBullet", &userInfo::wearBullet},
    {"tutorial", &userInfo::tutorial},
    {"_Planet", &userInfo::_Planet},
    {"_pat1", &userInfo::_pat1},
    {"_pat2", &userInfo::_pat2},
    {"_pat3", &userInfo::_pat3},
    {"_stageCount", &userInfo::_stageCount},
    {"Relic", &userInfo::Relic},
    {"achievements", &userInfo::achievements},
    {"NowStage", &userInfo::NowStage},
}};

// The field of that exact name (case counts), or null.
[[nodiscard]] const UserInfoField* findUserInfoField(std::string_view name) noexcept;

// Calls fn with a reference to the field's value in `record`
// (std::string&, int32_t&, int64_t&, float& or std::array<int32_t, 20>&).
template <class Record, class Fn>
  requires std::same_as<std::remove_const_t<Record>, userInfo>
decltype(auto) visitUserInfoField(const UserInfoField& field, Record& record, Fn&& fn) {
  return std::visit([&](auto member) -> decltype(auto) { return fn(record.*member); },
                    field.member);
}

// Compact JSON: one flat object, keys in declaration order, integers exact, floats in
// the shortest text that reads back to the same float, always with a point or an
// exponent ("600.0", "0.1", "1e-30") so that -0.0 keeps its sign. A float cannot be
// NaN or infinite in JSON: NaN is written as 0.0 (a timer at NaN never runs, like 0)
// and an infinity as the largest float of its sign (a timer that never ends).
// Strings that are not valid UTF-8 have each bad byte replaced by U+FFFD, so that the
// text always parses again.
[[nodiscard]] std::string userInfoToJson(const userInfo& record);

struct UserInfoParse {
  // Empty when the text cannot be read; then `error` says why.
  std::optional<userInfo> record;
  std::string error;
  // What was read leniently: missing keys, unknown keys, duplicate keys, achievement
  // lists of another length, clamped flags, integral numbers written as floats.
  std::vector<std::string> notes;
};

// Reads a record written by this or an earlier build of the game.
// - The text is one JSON object. Missing keys keep their initial value; unknown keys
//   are skipped, whatever their value; a key given twice keeps its last value.
// - Float fields take any JSON number; it is rounded to the nearest float straight
//   from its text. A value beyond the float range is refused, one too small for a
//   float becomes zero.
// - Integer fields take JSON integers inside their type, and numbers written as floats
//   ("600.0", "6E+02") when their exact value is a whole number inside the type.
//   A fraction, or a value outside the type, is refused: the record is outside input.
// - `achievements` takes a list of such integers: the first 20 are kept, a shorter
//   list is filled with 0, and each entry is clamped to 0 or 1, since every entry
//   counts as one achievement towards attack power.
// - Any other JSON type where a field expects a value (null, true, a string for a
//   number, a number for a string, an object) refuses the whole text.
[[nodiscard]] UserInfoParse parseUserInfo(std::string_view text);

// Which of the store's two newest texts of the record a game plays: the newest when it
// reads, else the one before it; neither, and a new player starts. The game's start and
// the save tool choose through this one rule.
struct StoredRecordChoice {
  // Empty when neither text reads.
  std::optional<userInfo> record;
  // 0: the newest text was read; 1: the one before it; -1: neither.
  int from = -1;
  // Why each text was passed over ("no record", or the reader's error); empty for the one read.
  std::string newestProblem, previousProblem;
  // The reader's notes on the text that was read.
  std::vector<std::string> notes;
};
[[nodiscard]] StoredRecordChoice chooseStoredRecord(const std::optional<std::string>& newest,
                                                    const std::optional<std::string>& previous);

// Scenario access by path: "gold", "NowStage", "achievements[3]", or "achievements"
// for the whole list as a JSON array. Integers are plain decimal, floats the
// shortest text that reads back to the same float ("600", "0.1"), strings raw.
// Empty for an unknown field, a bad index or an index on a field that is no list.
[[nodiscard]] std::optional<std::string> userInfoGet(const userInfo& record,
                                                     std::string_view path);

// Sets the field named by `path` from text read like userInfoGet writes it: strings
// taken raw, integers decimal inside their type, floats finite decimal, "achievements"
// a JSON array of exactly 20 integers. An entry may be set to any 32-bit value (tests
// need strange records). False, with the record unchanged, when the path or the text
// is refused.
[[nodiscard]] bool userInfoSet(userInfo& record, std::string_view path, std::string_view value);
