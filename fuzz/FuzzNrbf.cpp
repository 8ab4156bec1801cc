// Fuzz target for the cloud copy's reader: any bytes must give a record or an error,
// never a crash; a record read must have 0/1 achievement flags and must survive the
// writer and the reader again to the same bits, and the same bytes.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/Nrbf.h"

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
  const NrbfParse parsed = parseUserInfoNrbf(std::span<const uint8_t>(data, size));
  if (!parsed.record) {
    if (parsed.error.empty()) std::abort();
    return 0;
  }
  const userInfo& record = *parsed.record;
  for (const int32_t flag : record.achievements)
    if (flag != 0 && flag != 1) std::abort();
  const std::vector<uint8_t> written = userInfoToNrbf(record, kNrbfDefaultLibraryName);
  const NrbfParse again = parseUserInfoNrbf(written);
  if (!again.record || !sameBits(*again.record, record) || !again.notes.empty()) std::abort();
  if (userInfoToNrbf(*again.record, kNrbfDefaultLibraryName) != written) std::abort();
  // What the cloud gives is what the local store keeps.
  const UserInfoParse json = parseUserInfo(userInfoToJson(record));
  if (!json.record || !sameBits(*json.record, record)) std::abort();
  return 0;
}
