// Fuzz target for the preference store's file reader: any bytes must give a stated
// image (copies or none), never a crash or a read past the bytes. Copies found must
// sit in distinct slots, carry generation 1 or more, come sane-newest first, and hold
// payloads that parse and write back to the very same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/FileStore.h"

namespace {

using plat::FileStore;

std::string encodePayload(const std::vector<std::pair<std::string, std::string>>& items) {
  auto put32 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  std::string out;
  put32(out, static_cast<std::uint32_t>(items.size()));
  for (auto& [k, v] : items) {
    put32(out, static_cast<std::uint32_t>(k.size()));
    out += k;
    put32(out, static_cast<std::uint32_t>(v.size()));
    out += v;
  }
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const plat::StoreImage image = plat::readStoreImage(bytes);
  if (image.copies.empty()) {
    check(image.slotBytes == 0);
  } else {
    check(image.slotBytes >= FileStore::kPageBytes && image.slotBytes <= FileStore::kMaxSlotBytes &&
          image.slotBytes % FileStore::kPageBytes == 0);
    bool seen[FileStore::kSlots] = {};
    for (std::size_t i = 0; i < image.copies.size(); ++i) {
      const auto& c = image.copies[i];
      check(c.slot >= 0 && c.slot < FileStore::kSlots && !seen[c.slot]);
      seen[c.slot] = true;
      check(c.generation != 0);
      // The payload lies inside the bytes read.
      check(c.payload.data() >= bytes.data() && c.payload.data() + c.payload.size() <= bytes.data() + bytes.size());
      auto items = plat::parseStorePayload(c.payload);
      check(items.has_value() && encodePayload(*items) == c.payload);
      if (i > 0) {
        const auto& p = image.copies[i - 1];
        const bool saneP = p.generation <= FileStore::kMaxGeneration;
        const bool saneC = c.generation <= FileStore::kMaxGeneration;
        check(saneP > saneC || (saneP == saneC && p.generation >= c.generation));
      }
    }
    for (int s : image.damaged) check(s >= 0 && s < FileStore::kSlots && !seen[s]);
    check(image.wholeSize == (bytes.size() == FileStore::kSlots * image.slotBytes));
  }
  // The bytes as a payload on their own: parsed or refused, and a parse writes back.
  if (auto items = plat::parseStorePayload(bytes)) check(encodePayload(*items) == bytes);
  return 0;
}
