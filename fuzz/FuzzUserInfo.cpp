// Fuzz target for the save record's JSON reader: any bytes must give a record or an
// error, never a crash; a record read must write and read back to the same bits, and
// every field must survive scenario get and set.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/UserInfo.h"

namespace {

bool sameBits(const userInfo& a, const userInfo& b) {
  if (!(a == b)) return false;
  for (const UserInfoField& field : userInfoFields) {
    if (field.kind() != UserInfoFieldKind::Float) continue;
    const auto member = std::get<float userInfo::*>(field.member);
    if (std::bit_cast<uint32_t>(a.*member) != std::bit_cast<uint32_t>(b.*member)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const UserInfoParse parsed = parseUserInfo(text);
  if (!parsed.record) {
    if (parsed.error.empty()) std::abort();
    return 0;
  }
  const userInfo& record = *parsed.record;
  for (const int32_t flag : record.achievements) {
    if (flag != 0 && flag != 1) std::abort();
  }
  const std::string written = userInfoToJson(record);
  const UserInfoParse again = parseUserInfo(written);
  if (!again.record || !sameBits(*again.record, record)) std::abort();
  if (userInfoToJson(*again.record) != written) std::abort();

  // Every field's text sets the same value again.
  userInfo copy = record;
  for (const UserInfoField& field : userInfoFields) {
    const auto value = userInfoGet(record, field.name);
    if (!value || !userInfoSet(copy, field.name, *value)) std::abort();
  }
  if (!sameBits(copy, record)) std::abort();

  // The input as a "path=value" pair for the scenario access.
  const size_t eq = text.find('=');
  if (eq != std::string_view::npos) {
    userInfo target = record;
    (void)userInfoGet(target, text.substr(0, eq));
    if (!userInfoSet(target, text.substr(0, eq), text.substr(eq + 1))) {
      if (!sameBits(target, record)) std::abort();
    }
  }
  return 0;
}
