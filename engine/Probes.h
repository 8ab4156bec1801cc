// Named readers and switches that scripts and tools query. Each game module
// registers what it offers in its world's registry; the scenario runner and the
// tools only look names up, so no module includes them.
#pragma once
#include <cassert>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class World;

// A value a reader gives: a number (64-bit integers stay exact), a flag or a text.
struct ProbeValue {
  enum class Kind { Int, Real, Bool, Text, Missing } kind = Kind::Missing;
  int64_t i = 0;
  double d = 0;
  bool b = false;
  std::string s;
  static ProbeValue integer(int64_t v);
  static ProbeValue real(double v);
  static ProbeValue flag(bool v);
  static ProbeValue text(std::string v);
  static ProbeValue missing();
  // As a script shows it: texts quoted as JSON strings, other bytes escaped.
  [[nodiscard]] std::string show() const;
};

// Reads `name(arg)` or `name.arg`; empty when the argument names nothing.
using Reader = std::function<std::optional<ProbeValue>(World&, const std::string& arg)>;
// Sets `name.arg` (or a service switch `name` when arg is empty) to a value; false
// when it cannot take it.
using Writer = std::function<bool(World&, const std::string& arg, const std::string& value)>;
// Runs a named step (`save`).
using Action = std::function<void(World&)>;
// One section of the state dump, as JSON text; empty to leave it out.
using Section = std::function<std::optional<std::string>(World&)>;

class Probes {
 public:
  // A later registration of the same name replaces the earlier one.
  void addReader(std::string name, Reader r) {
    assert(!name.empty() && r && "a reader without a name or a body");
    readers_[std::move(name)] = std::move(r);
  }
  void addWriter(std::string name, Writer w) {
    assert(!name.empty() && w && "a writer without a name or a body");
    writers_[std::move(name)] = std::move(w);
  }
  void addAction(std::string name, Action a) {
    assert(!name.empty() && a && "an action without a name or a body");
    actions_[std::move(name)] = std::move(a);
  }
  // Sections appear in the dump in the order they were first added.
  void addSection(std::string name, Section s);

  [[nodiscard]] const Reader* reader(std::string_view name) const { return find(readers_, name); }
  [[nodiscard]] const Writer* writer(std::string_view name) const { return find(writers_, name); }
  [[nodiscard]] const Action* action(std::string_view name) const { return find(actions_, name); }
  [[nodiscard]] const std::vector<std::pair<std::string, Section>>& sections() const noexcept { return sections_; }

 private:
  template <class M>
  static const typename M::mapped_type* find(const M& m, std::string_view name) {
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
  }
  std::map<std::string, Reader, std::less<>> readers_;
  std::map<std::string, Writer, std::less<>> writers_;
  std::map<std::string, Action, std::less<>> actions_;
  std::vector<std::pair<std::string, Section>> sections_;
};

}  // namespace eng
