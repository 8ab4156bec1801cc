// Spawn kinds, upgrade texts and the dimension texts.
#include "field/FieldRules.h"

#include "combat/Damage.h"
#include "core/Tables.h"
#include "core/UserInfo.h"
#include "engine/Format.h"
#include "engine/StdBit.h"

namespace field {

// The lowest kind wins when several counters are full: planet1 = 5 with planet4 = 3 gives kind 2,
// and kind 5 has to wait for a later spawn.
int chooseSpawnKind(const userInfo& u) noexcept {
  if (u.planet1 > 4) return 2;
  if (u.planet2 > 2) return 3;
  if (u.planet3 > 2) return 4;
  if (u.planet4 > 2) return 5;
  return 1;
}

// Call it with the kind just chosen from the same record: the thresholds there guarantee that no
// counter drops below 0, as planet1 = 7 gives kind 2 and leaves 2. createPlanet calls it only once
// a free planet is found, so a skipped spawn costs nothing.
void spendSpawnCounters(userInfo& u, int kind) noexcept {
  switch (kind) {
    case 2: u.planet1 -= 5; break;
    case 3: u.planet2 -= 3; break;
    case 4: u.planet3 -= 3; break;
    case 5: u.planet4 -= 3; break;
    default: break;
  }
}

// Row `level + 1` holds the price of the step to that level. With 10 rows, level 8 is priced from
// row 9, and level 9 is maxed, with price 0 and affordable false.
Upgrade upgradeAt(int64_t level, int64_t gold, const userReinforce& t) noexcept {
  Upgrade up;
  // The size is made signed before the subtraction, so an empty table gives -1 and level 0 counts
  // as maxed instead of the difference wrapping round.
  const int64_t last = static_cast<int64_t>(t.r.size()) - 1;
  up.maxed = level >= last;
  if (up.maxed) return up;
  up.price = rowAt(t.r, level + 1).pgold;
  up.affordable = gold >= up.price;
  return up;
}

// Each group of three runs inc, pro, per: slots 0 to 2 show the present values, 3 to 5 the next
// gain, 6 to 8 the price.
std::array<std::string, 9> reinforceSlots(const userInfo& u, const userReinforce& t) {
  std::array<std::string, 9> s;
  const Upgrade inc = upgradeAt(u._inc, u.gold, t);
  const Upgrade pro = upgradeAt(u._pro, u.gold, t);
  const Upgrade per = upgradeAt(u._per, u.gold, t);
  // Ten percent for each point of the achieved sum: a sum of 3 adds " (30%)" to slot 0, and a sum
  // of 0 adds nothing.
  const int64_t bonus = combat::mulSaturating(combat::achievedSum(u), 10);
  s[0] = "공격력 : " + eng::formatGrouped(rowAt(t.r, u._inc).increase);
  if (bonus != 0) s[0] += " (" + eng::formatInt(bonus) + "%)";
  s[1] = "치명타 피해 : " + eng::formatGeneral(rowAt(t.r, u._pro).probability) + "%";
  s[2] = "치명타 확률 : " + eng::formatGeneral(rowAt(t.r, u._per).percent) + "%";
  s[3] = inc.maxed ? "공격력 MAX" : "공격력 +" + eng::formatGrouped(rowAt(t.r, u._inc + 1)._increase);
  // This gain and the one in slot 5 are fixed texts, not read from the table, so new table steps
  // need these strings changed too.
  s[4] = pro.maxed ? "치명타 피해 MAX" : "치명타 피해 +10%";
  s[5] = per.maxed ? "치명타 확률 MAX" : "치명타 확률 +0.1%";
  s[6] = inc.maxed ? "MAX" : eng::formatGrouped(inc.price);
  s[7] = pro.maxed ? "MAX" : eng::formatGrouped(pro.price);
  s[8] = per.maxed ? "MAX" : eng::formatGrouped(per.price);
  return s;
}

// Any new value used in reinforceSlots must be added here as well, or the panel keeps its old text
// when only that value changes.
ReinforceInputs reinforceInputs(const userInfo& u, const userReinforce& t, const Upgrade& inc, const Upgrade& pro,
                                const Upgrade& per) {
  // Floats go in as their bit patterns, so the comparison is exact and no fraction is lost: 1.5
  // and 1.9 stay different, where a plain cast would make both 1.
  const auto bits = [](float f) { return static_cast<int64_t>(std::bit_cast<uint32_t>(f)); };
  return {rowAt(t.r, u._inc).increase,
          combat::achievedSum(u),
          bits(rowAt(t.r, u._pro).probability),
          bits(rowAt(t.r, u._per).percent),
          inc.maxed ? -1 : rowAt(t.r, u._inc + 1)._increase,
          inc.price,
          pro.price,
          per.price,
          inc.maxed,
          pro.maxed,
          per.maxed};
}

std::string dimHeadline(int64_t dim) {
  return eng::formatInt(dim) + "차원\n(골드 " + eng::formatInt(combat::mulSaturating(dim, 10)) + "% 증가)";
}

DimShift dimShiftAt(int64_t dim, const userDimention& t) noexcept {
  DimShift d;
  const int64_t last = static_cast<int64_t>(t.r.size()) - 1;
  d.maxed = dim >= last;
  if (!d.maxed) d.price = rowAt(t.r, dim + 1).gold;
  return d;
}

std::string dimPanelText(int64_t dim, const userDimention& t) {
  const DimShift d = dimShiftAt(dim, t);
  if (d.maxed) return kDimEndText;
  return eng::formatGrouped(d.price) + "골드 소모";
}

}  // namespace field
