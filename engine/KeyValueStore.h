// The key-value preference store the game keeps its record in: string keys,
// string values, and a flush that makes the current content durable.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  [[nodiscard]] virtual bool hasKey(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<std::string> getString(std::string_view key) const = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual void deleteKey(std::string_view key) = 0;
  // Makes everything set so far survive a kill of the process: after a kill at any
  // instant the store holds either the content of the last completed flush or that
  // of an earlier one, never a mix.
  virtual void flush() = 0;
  // The value the key had in the previous flushed generation, when the store keeps
  // one (used to recover a record whose newest text cannot be read).
  [[nodiscard]] virtual std::optional<std::string> previousString(std::string_view key) const {
    (void)key;
    return std::nullopt;
  }
  // Why what is set is not being kept, in a few words for the player ("prefs.dat:
  // cannot write (No space left on device)"); empty while flushes land.
  [[nodiscard]] virtual std::string problem() const { return {}; }
};

// A store held in memory only; for tests and as the null service.
class MemoryStore final : public KeyValueStore {
 public:
  [[nodiscard]] bool hasKey(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> getString(std::string_view key) const override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  void flush() override { ++flushes_; }
  [[nodiscard]] int flushes() const { return flushes_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
  int flushes_ = 0;
};

}  // namespace eng
