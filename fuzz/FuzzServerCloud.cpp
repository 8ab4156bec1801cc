// Fuzz target for the cloud bytes a save brings to the games server: the input as a
// save's JSON body (base64 data through the game's cloud reader), as base64 text and
// as the cloud bytes themselves. A save read is within every bound and holds a record;
// base64 decodes only its one canonical text.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "core/Nrbf.h"
#include "server/Protocol.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto save = srv::parseSaveBody(text);
  if (save.value) {
    check(save.value->baseVersion >= 0 && save.value->playedMs >= 0);
    check(save.value->description.size() <= srv::kMaxDescriptionBytes);
    check(save.value->data.size() <= srv::kMaxCloudBytes && srv::cloudBytesProblem(save.value->data).empty());
  } else {
    check(save.status >= 400 && save.status < 500 && !save.error.empty());
  }

  if (const auto bytes = srv::base64Decode(text, 4096)) {
    check(bytes->size() <= 4096);
    check(srv::base64Encode(*bytes) == text);
  }
  check(srv::base64Decode(srv::base64Encode(text), size) == std::string(text));

  // the bytes as cloud bytes: refused with a reason, or a record the reader takes
  const std::string why = srv::cloudBytesProblem(text);
  if (why.empty()) {
    const auto p = parseUserInfoNrbf(std::span(data, size));
    check(p.record.has_value());
  }
  return 0;
}
