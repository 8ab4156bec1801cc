// Fuzz target for the balance-table XML reader: any bytes, read as each of the five
// tables, must give a table of at least its minimum rows or an error, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Tables.h"

namespace {

template <class Root>
void readAs(std::string_view xml) {
  std::string error;
  const auto table = parseTable<Root>(xml, &error);
  if (!table) {
    if (error.empty()) std::abort();
    return;
  }
  if (table->r.size() < TableTraits<Root>::minRows || !error.empty()) std::abort();
  // Levels from a save record may be anything; the look-up must stay inside.
  (void)rowAt(table->r, -1);
  (void)rowAt(table->r, static_cast<int64_t>(table->r.size()));
  (void)rowAt(table->r, INT64_MAX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  readAs<userReinforce>(xml);
  readAs<userDimention>(xml);
  readAs<userBoss>(xml);
  readAs<userPat>(xml);
  readAs<userMonster>(xml);
  return 0;
}
