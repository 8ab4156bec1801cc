// Fuzz target for the reader of recordings of play: any bytes must give a whole
// recording or nothing with a reason, never a crash. A recording read keeps its
// bounds (finite steps from 0 to 1 s, finite points, texts and lists within their
// limits, as many frames as its end block counts) and writes out to bytes that read
// back to the same items and write out the same again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "host/RecordingFile.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

uint64_t frames(const host::rec::Recording& r) {
  uint64_t n = 0;
  for (const host::rec::Item& it : r.items) {
    if (it.kind != host::rec::Item::Kind::Frame) continue;
    check(std::isfinite(it.dt) && it.dt >= 0 && it.dt <= host::rec::kMaxFrameSeconds);
    check(it.repeat >= 1);
    n += it.repeat;
  }
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  const auto r = host::rec::decode(std::span<const uint8_t>(data, size), &why);
  if (!r) {
    check(!why.empty());
    return 0;
  }
  check(frames(*r) == r->end.frames);
  check(r->header.tables.size() <= host::rec::kMaxTables && r->header.store.size() <= host::rec::kMaxStoreKeys);
  for (const host::rec::Item& it : r->items) {
    check(std::isfinite(it.input.point.x) && std::isfinite(it.input.point.y) && std::isfinite(it.input.amount));
    check(it.entries.size() <= host::rec::kMaxBoardEntries);
    check(it.status <= 4);
  }
  check(host::rec::mismatch(r->header, r->header).empty());
  const std::string once = host::rec::encode(*r);
  const auto again = host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(once.data()), once.size()), &why);
  check(again.has_value());
  check(again->items.size() == r->items.size() && again->end.stateHash == r->end.stateHash);
  check(host::rec::encode(*again) == once);
  return 0;
}
