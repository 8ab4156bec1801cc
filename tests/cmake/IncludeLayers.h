// The include-layer check: reads the layer table (cmake/layers.txt), scans a source
// tree and names every `#include "..."`, and every `#include <...>` of the tree's own
// folders, that points from a layer to a higher one or to what a folder's uses line
// leaves out.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

struct Layer {
  std::string name;
  std::vector<std::string> folders;
};

// What one folder may include, when a layer's folders are ordered among themselves:
// "sim uses: headless" lets sim include, of its own layer, only headless (the layers
// below stay open); "sdl uses only: engine host/FrontEnd.h" lets sdl include nothing
// but its own files, the folders named and the single files named.
struct Uses {
  std::string folder;
  bool only = false;
  // Folders, or files relative to the root.
  std::vector<std::string> names;
};

struct Table {
  // Lowest first.
  std::vector<Layer> layers;
  // Folders above every layer, never checked.
  std::vector<std::string> unchecked;

  // The index of the layer that holds the top-level folder, or nothing.
  [[nodiscard]] std::optional<size_t> layerOf(std::string_view folder) const;
  [[nodiscard]] bool isUnchecked(std::string_view folder) const;
  [[nodiscard]] const Uses* usesOf(std::string_view folder) const;
  // True once a folder of the layer names what it uses: then each folder of it
  // includes, of its own layer, only what its line names (nothing without a line).
  [[nodiscard]] bool isOrdered(size_t layer) const;
  // Whether a file of `folder` may include `target` (relative to the root), by the
  // order of the layers and the folders' uses lines.
  [[nodiscard]] bool mayUse(std::string_view folder, const std::filesystem::path& target) const;

  std::vector<Uses> uses;
};

struct TableParse {
  std::optional<Table> table;
  // Why the text is no table ("line 3: ...") when `table` is empty.
  std::string error;
};

// Lines "name: folder folder ...", lowest layer first; "unchecked: ..." lists the
// folders above them all; "folder uses: ..." and "folder uses only: ..." say what a
// folder may include (see Uses); blank lines and lines starting with '#' are
// skipped. A folder named twice, a line without a name, a colon or a folder, and a
// uses line about or naming what no layer holds, are refused.
[[nodiscard]] TableParse parseTable(std::string_view text);
[[nodiscard]] TableParse readTable(const std::filesystem::path& file);

struct Finding {
  enum class Kind {
    // the include points to a higher layer
    Upward,
    // the file sits in a folder that no layer holds
    UnknownFolder,
    // the include names a folder that no layer holds and no file beside it
    UnknownInclude,
    // the include is of a folder or file the including folder's uses line leaves out
    NotUsed,
  };
  Kind kind = Kind::Upward;
  // Relative to the scanned root, with '/' separators.
  std::string file;
  int line = 0;
  // The path between the quotes or brackets; empty for UnknownFolder.
  std::string include;
  // Layer names of the including file and of the included one (empty when unknown);
  // for NotUsed, `from` is the including folder and `to` what that folder may use.
  std::string from;
  std::string to;
  // written `#include <...>`
  bool angled = false;

  // "field/F.cpp:3: #include "scenes/S.h" points up from play to scenes"
  [[nodiscard]] std::string show() const;
};

// Every finding below `root`, ordered by file and line. Hidden folders, build trees
// (a folder holding CMakeCache.txt) and the unchecked folders are not scanned; files
// other than C and C++ sources and headers are not read. An include resolves first
// beside the including file, then from the root, as the build's include path does.
[[nodiscard]] std::vector<Finding> check(const std::filesystem::path& root, const Table& table);

}  // namespace layers
