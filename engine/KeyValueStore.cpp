// The in-memory key-value store.
#include "engine/KeyValueStore.h"

#include <algorithm>

namespace eng {

bool MemoryStore::hasKey(std::string_view key) const {
  return std::any_of(items_.begin(), items_.end(), [&](auto& kv) { return kv.first == key; });
}

// An absent key gives nullopt, which keeps it distinct from a key stored with an empty value.
std::optional<std::string> MemoryStore::getString(std::string_view key) const {
  for (auto& kv : items_)
    if (kv.first == key) return kv.second;
  return std::nullopt;
}

void MemoryStore::setString(std::string_view key, std::string_view value) {
  for (auto& kv : items_)
    if (kv.first == key) {
      // Overwriting in place keeps one entry per key, so the first match in getString is the only
      // one.
      kv.second.assign(value);
      return;
    }
  items_.emplace_back(std::string(key), std::string(value));
}

void MemoryStore::deleteKey(std::string_view key) {
  std::erase_if(items_, [&](auto& kv) { return kv.first == key; });
}

}  // namespace eng
