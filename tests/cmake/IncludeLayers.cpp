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

// The path between the quotes of `#include "..."` on this line, if it is one.
std::optional<std::string> quotedInclude(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() != '#') return std::nullopt;
  // Trimming again after the '#' accepts forms such as "#  include", which the preprocessor allows
  // too.
  line = trim(line.substr(1));
  constexpr std::string_view kWord = "include";
  if (line.substr(0, kWord.size()) != kWord) return std::nullopt;
  line = trim(line.substr(kWord.size()));
  // Includes in angle brackets end here and are never checked.
  if (line.empty() || line.front() != '"') return std::nullopt;
  const auto close = line.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(1, close - 1));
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

}  // namespace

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
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // lineNo is captured by reference and counts blank and comment lines too, so the message names
    // the line as an editor shows it.
    const auto fail = [&](const std::string& why) { return TableParse{std::nullopt, "line " + std::to_string(lineNo) + ": " + why}; };
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return fail("no colon after the layer's name");
    const std::string name(trim(line.substr(0, colon)));
    if (name.empty()) return fail("no layer name before the colon");
    const auto folders = words(line.substr(colon + 1));
    if (folders.empty()) return fail("layer \"" + name + "\" names no folder");
    for (const auto& f : folders) {
      // The set spans all lines, the unchecked one included, so a folder has a single rank: "a: x
      // y" followed by "b: y" is refused.
      if (!seen.insert(f).second) return fail("folder \"" + f + "\" is named twice");
    }
    // This name is reserved and may stand on several lines, which add up. Any other name appends a
    // layer, so the order of the lines sets the ranks.
    if (name == "unchecked") {
      t.unchecked.insert(t.unchecked.end(), folders.begin(), folders.end());
    } else {
      t.layers.push_back({name, folders});
    }
  }
  // A table with nothing but unchecked folders is refused too.
  if (t.layers.empty()) return {std::nullopt, "no layer"};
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
  switch (kind) {
    case Kind::Upward:
      return s + "#include \"" + include + "\" points up from " + from + " to " + to;
    case Kind::UnknownFolder:
      return s + "the folder of this file is in no layer (add it to the layer table)";
    case Kind::UnknownInclude:
      return s + "#include \"" + include + "\" names a folder that is in no layer (from " + from + ")";
  }
  // Each case returns, so this is reached only if kind holds a value outside the enum.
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
      // Unchecked names count only at the top level; a folder of the same name deeper down is
      // still scanned.
      const bool skip = name.starts_with(".") || fs::exists(it->path() / "CMakeCache.txt", ec) ||
                        (it.depth() == 0 && table.isUnchecked(name));
      // Must be set before the loop's increment, which would otherwise step into the folder.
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
      const auto inc = quotedInclude(line);
      if (!inc) continue;
      // beside the including file first, then from the root
      const fs::path beside = (rel.parent_path() / *inc).lexically_normal();
      // From "boss/B.cpp", "A.h" resolves to "boss/A.h" if that exists. Otherwise the target is
      // "A.h" itself, which no layer holds unless the table names it.
      const bool besideExists = fs::exists(root / beside, ec);
      const std::string target = besideExists ? topFolder(beside) : topFolder(fs::path(*inc));
      const auto toLayer = table.layerOf(target);
      if (!toLayer) {
        out.push_back({Finding::Kind::UnknownInclude, file, lineNo, *inc, from, {}});
      } else if (*toLayer > *fromLayer) {
        // Only a greater index is reported; includes within a layer or downwards pass.
        out.push_back({Finding::Kind::Upward, file, lineNo, *inc, from, table.layers[*toLayer].name});
      }
    }
  }
  // Directory iteration has no defined order, so sorting keeps the result the same from run to
  // run.
  std::sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return out;
}

}  // namespace layers
