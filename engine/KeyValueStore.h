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
  // False for a store that holds nothing it is given: a writer may then skip making
  // the value (the record's text) and only flush.
  [[nodiscard]] virtual bool keepsValues() const { return true; }
};

// A store that passes every call to another: the base of stores that watch or
// change one part of what a store says (a recording of its problems, a replay
// telling them).
class ForwardingStore : public KeyValueStore {
 public:
  explicit ForwardingStore(KeyValueStore& inner) : inner_(inner) {}
  [[nodiscard]] bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
  [[nodiscard]] std::optional<std::string> getString(std::string_view key) const override {
    return inner_.getString(key);
  }
  void setString(std::string_view key, std::string_view value) override { inner_.setString(key, value); }
  void deleteKey(std::string_view key) override { inner_.deleteKey(key); }
  void flush() override { inner_.flush(); }
  [[nodiscard]] std::optional<std::string> previousString(std::string_view key) const override {
    return inner_.previousString(key);
  }
  [[nodiscard]] std::string problem() const override { return inner_.problem(); }
  [[nodiscard]] bool keepsValues() const override { return inner_.keepsValues(); }

 protected:
  KeyValueStore& inner_;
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

// A store that keeps nothing: every key is absent and every write is dropped. For a
// game whose record is never read back (the balance simulator).
class NullStore final : public KeyValueStore {
 public:
  [[nodiscard]] bool hasKey(std::string_view) const override { return false; }
  [[nodiscard]] std::optional<std::string> getString(std::string_view) const override { return std::nullopt; }
  void setString(std::string_view, std::string_view) override {}
  void deleteKey(std::string_view) override {}
  void flush() override {}
  [[nodiscard]] bool keepsValues() const override { return false; }
};

}  // namespace eng
