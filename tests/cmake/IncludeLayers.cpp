// The include-layer check: the table's reader, the tree scan and the include parser.
#include "tests/cmake/IncludeLayers.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace layers {
namespace {

namespace fs = std::filesystem;

// Finds quoted includes that lead from a lower layer to a higher one. parseTable turns the table's
// text into an ordered list of layers, in which a layer's position is its rank. check then walks
// the tree, maps each source file's top folder to a rank, does the same for the target of each
// include, and reports a target of higher or unknown rank. Table errors come back as text and
// findings as a sorted list, so the caller decides how to show them.
std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Runs of whitespace count as one gap, so no word is empty and a blank text gives an empty list,
// which parseTable refuses.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool isSource(const fs::path& p) {
  static const std::set<std::string> kinds{".h", ".hh", ".hpp", ".inc", ".c", ".cc", ".cpp", ".cxx"};
  return kinds.count(p.extension().string()) != 0;
}

// The path of `#include "..."` or `#include <...>` on this line, if it is one, and
// whether it was written between angle brackets.
struct Include {
  std::string path;
  bool angled = false;
};

std::optional<Include> includeOf(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() != '#') return std::nullopt;
  line = trim(line.substr(1));
  constexpr std::string_view kWord = "include";
  if (line.substr(0, kWord.size()) != kWord) return std::nullopt;
  line = trim(line.substr(kWord.size()));
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
  const bool angled = line.front() == '<';
  const auto close = line.find(angled ? '>' : '"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  return Include{std::string(line.substr(1, close - 1)), angled};
}

// The first component of a path relative to the root; empty when the path leaves it.
std::string topFolder(const fs::path& relative) {
  // Works on the text alone, without the disk: "core/../boss/A.h" becomes "boss/A.h" and gives
  // "boss", while "../A.h" gives an empty string.
  const fs::path n = relative.lexically_normal();
  if (n.empty() || n.begin() == n.end()) return {};
  const std::string first = n.begin()->string();
  return first == ".." ? std::string() : first;
}

// A file directly in the root has one component, which topFolder would return as if it were a
// folder; check asks for two to rule that out.
bool hasComponents(const fs::path& relative, size_t atLeast) {
  return static_cast<size_t>(std::distance(relative.begin(), relative.end())) >= atLeast;
}

// "sdl uses only" -> {"sdl", true}, "sim uses" -> {"sim", false}; nothing for a layer's name.
std::optional<std::pair<std::string, bool>> usesLine(std::string_view name) {
  for (const auto& [word, only] : {std::pair<std::string_view, bool>{" uses only", true}, {" uses", false}}) {
    if (name.size() > word.size() && name.ends_with(word)) {
      return std::pair{std::string(trim(name.substr(0, name.size() - word.size()))), only};
    }
  }
  return std::nullopt;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

}  // namespace

const Uses* Table::usesOf(std::string_view folder) const {
  for (const auto& u : uses) {
    if (u.folder == folder) return &u;
  }
  return nullptr;
}

bool Table::isOrdered(size_t layer) const {
  for (const auto& u : uses) {
    if (layerOf(u.folder) == layer) return true;
  }
  return false;
}

bool Table::mayUse(std::string_view folder, const fs::path& target) const {
  const std::string to = topFolder(target);
  if (to == folder) return true;
  const auto fromLayer = layerOf(folder);
  const auto toLayer = layerOf(to);
  if (!fromLayer || !toLayer || *toLayer > *fromLayer) return false;
  const Uses* u = usesOf(folder);
  const auto named = [&] {
    return u != nullptr && std::any_of(u->names.begin(), u->names.end(), [&](const std::string& n) {
             return n == to || fs::path(n).lexically_normal() == target.lexically_normal();
           });
  };
  if (u != nullptr && u->only) return named();
  if (*toLayer == *fromLayer && isOrdered(*fromLayer)) return named();
  return true;
}

// Unchecked folders are not searched, so a layered file that includes from one is reported as
// UnknownInclude.
std::optional<size_t> Table::layerOf(std::string_view folder) const {
  for (size_t i = 0; i < layers.size(); ++i) {
    const auto& f = layers[i].folders;
    if (std::find(f.begin(), f.end(), folder) != f.end()) return i;
  }
  return std::nullopt;
}

bool Table::isUnchecked(std::string_view folder) const {
  return std::find(unchecked.begin(), unchecked.end(), folder) != unchecked.end();
}

TableParse parseTable(std::string_view text) {
  Table t;
  std::set<std::string> seen;
  std::vector<int> usesLines;
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto fail = [&](const std::string& why) { return TableParse{std::nullopt, "line " + std::to_string(lineNo) + ": " + why}; };
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return fail("no colon after the layer's name");
    const std::string name(trim(line.substr(0, colon)));
    if (name.empty()) return fail("no layer name before the colon");
    const auto folders = words(line.substr(colon + 1));
    if (const auto use = usesLine(name)) {
      if (folders.empty()) return fail("\"" + name + "\" names nothing");
      if (t.usesOf(use->first) != nullptr) return fail("what \"" + use->first + "\" uses is named twice");
      t.uses.push_back({use->first, use->second, folders});
      usesLines.push_back(lineNo);
      continue;
    }
    if (folders.empty()) return fail("layer \"" + name + "\" names no folder");
    for (const auto& f : folders) {
      if (!seen.insert(f).second) return fail("folder \"" + f + "\" is named twice");
    }
    if (name == "unchecked") {
      t.unchecked.insert(t.unchecked.end(), folders.begin(), folders.end());
    } else {
      t.layers.push_back({name, folders});
    }
  }
  if (t.layers.empty()) return {std::nullopt, "no layer"};
  for (size_t i = 0; i < t.uses.size(); ++i) {
    const auto fail = [&](const std::string& why) { return TableParse{std::nullopt, "line " + std::to_string(usesLines[i]) + ": " + why}; };
    const Uses& u = t.uses[i];
    if (!t.layerOf(u.folder)) return fail("\"" + u.folder + "\" is the folder of no layer");
    for (const auto& n : u.names) {
      if (!t.layerOf(topFolder(fs::path(n)))) return fail("\"" + n + "\" lies in no layer's folder");
    }
  }
  return {std::move(t), {}};
}

TableParse readTable(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return {std::nullopt, file.string() + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = parseTable(text.str());
  if (!parsed.table) parsed.error = file.string() + ": " + parsed.error;
  return parsed;
}

std::string Finding::show() const {
  std::string s = file + ":" + std::to_string(line) + ": ";
  const std::string written = "#include " + std::string(angled ? "<" : "\"") + include + (angled ? ">" : "\"");
  switch (kind) {
    case Kind::Upward:
      return s + written + " points up from " + from + " to " + to;
    case Kind::UnknownFolder:
      return s + "the folder of this file is in no layer (add it to the layer table)";
    case Kind::UnknownInclude:
      return s + written + " names a folder that is in no layer (from " + from + ")";
    case Kind::NotUsed:
      return s + written + " is not among what " + from + " uses (" + to + ")";
  }
  return s;
}

std::vector<Finding> check(const fs::path& root, const Table& table) {
  std::vector<Finding> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path rel = it->path().lexically_relative(root);
    if (it->is_directory(ec)) {
      const std::string name = it->path().filename().string();
      const bool skip = name.starts_with(".") || fs::exists(it->path() / "CMakeCache.txt", ec) ||
                        (it.depth() == 0 && table.isUnchecked(name));
      if (skip) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec) || !isSource(it->path())) continue;
    const std::string file = rel.generic_string();
    const std::string folder = hasComponents(rel, 2) ? topFolder(rel) : std::string();
    const auto fromLayer = table.layerOf(folder);
    if (!fromLayer) {
      out.push_back({Finding::Kind::UnknownFolder, file, 0, {}, {}, {}});
      continue;
    }
    const std::string& from = table.layers[*fromLayer].name;
    std::ifstream in(it->path());
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      const auto inc = includeOf(line);
      if (!inc) continue;
      // beside the including file first, then from the root; a name between angle
      // brackets is looked up on the include path only, and is the game's own when
      // its first folder is one of the tree's
      const fs::path beside = (rel.parent_path() / inc->path).lexically_normal();
      const bool besideExists = !inc->angled && fs::exists(root / beside, ec);
      const fs::path resolved = besideExists ? beside : fs::path(inc->path).lexically_normal();
      const std::string target = topFolder(resolved);
      if (inc->angled && !hasComponents(resolved, 2)) continue;
      if (inc->angled && !table.layerOf(target) && !table.isUnchecked(target) && !fs::is_directory(root / target, ec)) continue;
      const auto toLayer = table.layerOf(target);
      const auto note = [&](Finding::Kind kind, std::string to) {
        out.push_back({kind, file, lineNo, inc->path, from, std::move(to), inc->angled});
      };
      if (!toLayer) {
        note(Finding::Kind::UnknownInclude, {});
      } else if (*toLayer > *fromLayer) {
        note(Finding::Kind::Upward, table.layers[*toLayer].name);
      } else if (!table.mayUse(folder, resolved)) {
        const Uses* u = table.usesOf(folder);
        out.push_back({Finding::Kind::NotUsed, file, lineNo, inc->path, folder,
                       u != nullptr ? joined(u->names) : "nothing else of " + from, inc->angled});
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return out;
}

}  // namespace layers
