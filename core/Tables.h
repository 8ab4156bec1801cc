// The five balance tables (upgrades, dimensions, bosses, pets, stage monsters): their
// rows, the XML reader and the clamped row look-up.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct user_reinforce {
  int64_t increase = 0;
  int64_t _increase = 0;
  float probability = 0.0f;
  float percent = 0.0f;
  int64_t gold = 0;
  int64_t pgold = 0;
};

struct user_dimention {
  float percent = 0.0f;
  int64_t gold = 0;
};

struct boss {
  int64_t hp = 0;
};

struct user_pat {
  float pat1 = 0.0f;
  float pat2 = 0.0f;
  float pat3 = 0.0f;
  int64_t skin = 0;
  int64_t stone = 0;
};

struct user_Monster {
  int64_t hp = 0;
  int64_t skin = 0;
};

struct userReinforce {
  std::vector<user_reinforce> r;
};
struct userDimention {
  std::vector<user_dimention> r;
};
struct userBoss {
  std::vector<boss> r;
};
struct userPat {
  std::vector<user_pat> r;
};
struct userMonster {
  std::vector<user_Monster> r;
};

// The bounds every table value must keep. Tables come from outside (the documents
// folder): a negative price would pay the player and a negative hit point count would
// never fall, and far beyond the shipped values the hit and reward arithmetic (sums,
// products by 7, by 10 and by percents) would only saturate. The shipped tables stay
// far inside: their largest whole number is 5.1e13, their largest fraction 10,050.
inline constexpr int64_t kTableWholeMax = 10'000'000'000'000'000;  // 10^16
inline constexpr float kTableFractionMax = 1'000'000.0f;

// One column of a row: its element name, where its value lives, and the largest value
// it may hold (the smallest is 0 for every column).
template <class Row>
struct TableColumn {
  std::string_view name;
  std::variant<int64_t Row::*, float Row::*> member;
  double max = -1;  // below 0: kTableWholeMax or kTableFractionMax by the member's type
};

// What the reader needs to know about each table: the row type, the row element's
// name and the columns. `minRows` is the fewest rows the game can play with: it
// fights bosses 0 to 29 and climbs stages 0 to 1000, and every other table needs a
// level 0.
template <class Root>
struct TableTraits;

template <>
struct TableTraits<userReinforce> {
  using Row = user_reinforce;
  static constexpr std::string_view tableName = "reinforce";
  static constexpr std::string_view rowElement = "reinforce";
  static constexpr size_t minRows = 1;
  static constexpr std::array<TableColumn<Row>, 6> columns{{
      {"increase", &Row::increase},
      {"_increase", &Row::_increase},
      {"probability", &Row::probability},
      {"percent", &Row::percent, 100.0},  // a chance in percent
      {"gold", &Row::gold},
      {"pgold", &Row::pgold},
  }};
};

template <>
struct TableTraits<userDimention> {
  using Row = user_dimention;
  static constexpr std::string_view tableName = "dimention";
  static constexpr std::string_view rowElement = "dimention";
  static constexpr size_t minRows = 1;
  static constexpr std::array<TableColumn<Row>, 2> columns{{
      {"percent", &Row::percent},
      {"gold", &Row::gold},
  }};
};

template <>
struct TableTraits<userBoss> {
  using Row = boss;
  static constexpr std::string_view tableName = "boss";
  static constexpr std::string_view rowElement = "boss";
  static constexpr size_t minRows = 30;
  static constexpr std::array<TableColumn<Row>, 1> columns{{
      {"hp", &Row::hp},
  }};
};

template <>
struct TableTraits<userPat> {
  using Row = user_pat;
  static constexpr std::string_view tableName = "pat";
  static constexpr std::string_view rowElement = "pat";
  static constexpr size_t minRows = 1;
  static constexpr std::array<TableColumn<Row>, 5> columns{{
      {"pat1", &Row::pat1},
      {"pat2", &Row::pat2, 100.0},  // a share of the monster's hit points
      {"pat3", &Row::pat3},
      {"skin", &Row::skin},
      {"stone", &Row::stone},
  }};
};

template <>
struct TableTraits<userMonster> {
  using Row = user_Monster;
  static constexpr std::string_view tableName = "monster";
  static constexpr std::string_view rowElement = "monster";
  static constexpr size_t minRows = 1001;
  static constexpr std::array<TableColumn<Row>, 2> columns{{
      {"hp", &Row::hp},
      {"skin", &Row::skin},
  }};
};

// Reads a table from its XML text: document element `UnitSet`, its first `Unit`, and
// inside it the row elements in order. Lenient about what cannot mislead: other
// elements, attributes and comments are ignored, columns may come in any order, a
// missing column leaves 0 (the first of repeated ones counts), white space around a
// value is trimmed. Strict about what would: a wrong document element, no `Unit`, a
// value that is not a number of its column's type (empty, a fraction for an integer,
// out of range, not finite), a value outside its column's bounds (below 0, above
// TableColumn::max) and fewer rows than TableTraits::minRows all give nothing, with
// the reason (naming the row and the column) in `*error` when `error` is not null.
template <class Root>
[[nodiscard]] std::optional<Root> parseTable(std::string_view xml, std::string* error = nullptr);

extern template std::optional<userReinforce> parseTable<userReinforce>(std::string_view,
                                                                       std::string*);
extern template std::optional<userDimention> parseTable<userDimention>(std::string_view,
                                                                       std::string*);
extern template std::optional<userBoss> parseTable<userBoss>(std::string_view, std::string*);
extern template std::optional<userPat> parseTable<userPat>(std::string_view, std::string*);
extern template std::optional<userMonster> parseTable<userMonster>(std::string_view,
                                                                   std::string*);

// Reads a balance-table override from the documents folder: only a regular file (a
// FIFO or a device is never opened for reading, nor followed through a link), opened
// without blocking, of at most kMaxTableFileBytes. Empty with the reason in `*why`
// ("absent" when there is no such file) otherwise.
inline constexpr size_t kMaxTableFileBytes = 16u << 20;
[[nodiscard]] std::optional<std::string> readTableFile(const std::string& path, std::string* why);

// The row at `index` clamped into the table, for levels and stages taken from a save
// record. A table that parsed is never empty; an empty one gives a row of zeros.
template <class T>
[[nodiscard]] const T& rowAt(const std::vector<T>& r, int64_t index) noexcept {
  static const T zeros{};
  if (r.empty()) return zeros;
  const int64_t last = static_cast<int64_t>(r.size()) - 1;
  return r[static_cast<size_t>(std::clamp<int64_t>(index, 0, last))];
}
