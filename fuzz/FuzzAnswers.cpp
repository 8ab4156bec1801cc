// Fuzz target for the answers of a scenario's `answer KIND JSON` lines (the replay's
// answers as a script writes them): the first byte picks the kind, an unknown one
// included, the rest is the JSON. Any bytes give an answer within the bounds a
// recording keeps, or a reason, never a crash; an answer read writes back to JSON
// that reads back to the very same answer and the same JSON.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "SameAnswer.h"
#include "host/Replay.h"
#include "platform/SavedGames.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

constexpr std::array<std::string_view, 9> kKinds{"signin",     "score",      "board",         "cloud-open", "cloud-write",
                                                 "cloud-read", "store-problem", "url",        "video"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string kind(kKinds[data[0] % kKinds.size()]);
  const std::string json(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string why;
  const auto item = host::parseAnswer(kind, json, &why);
  if (!item) {
    check(!why.empty());
    return 0;
  }
  check(host::answerKind(*item) == kind);
  check(item->status <= 4);
  check(item->text.size() <= 4096 && item->text2.size() <= 4096);
  check(item->bytes.size() <= plat::SavedGames::kMaxBytes);
  check(item->entries.size() <= host::rec::kMaxBoardEntries);
  const std::string once = host::answerJson(*item);
  const auto again = host::parseAnswer(kind, once, &why);
  check(again.has_value());
  check(fuzz::sameAnswer(*again, *item));
  check(host::answerJson(*again) == once);
  return 0;
}
