// The include-layer check: reads the layer table (cmake/layers.txt), scans a source
// tree and names every `#include "..."` that points from a layer to a higher one.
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

struct Table {
  // Lowest first.
  std::vector<Layer> layers;
  // Folders above every layer, never checked.
  std::vector<std::string> unchecked;

  // The index of the layer that holds the top-level folder, or nothing.
  [[nodiscard]] std::optional<size_t> layerOf(std::string_view folder) const;
  [[nodiscard]] bool isUnchecked(std::string_view folder) const;
};

struct TableParse {
  std::optional<Table> table;
  // Why the text is no table ("line 3: ...") when `table` is empty.
  std::string error;
};

// Lines "name: folder folder ...", lowest layer first; "unchecked: ..." lists the
// folders above them all; blank lines and lines starting with '#' are skipped. A
// folder named twice, a line without a name, a colon or a folder is refused.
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
  };
  Kind kind = Kind::Upward;
  // Relative to the scanned root, with '/' separators.
  std::string file;
  int line = 0;
  // The path between the quotes; empty for UnknownFolder.
  std::string include;
  // Layer names of the including file and of the included one (empty when unknown).
  std::string from;
  std::string to;

  // "field/F.cpp:3: #include "scenes/S.h" points up from play to scenes"
  [[nodiscard]] std::string show() const;
};

// Every finding below `root`, ordered by file and line. Hidden folders, build trees
// (a folder holding CMakeCache.txt) and the unchecked folders are not scanned; files
// other than C and C++ sources and headers are not read. An include resolves first
// beside the including file, then from the root, as the build's include path does.
[[nodiscard]] std::vector<Finding> check(const std::filesystem::path& root, const Table& table);

}  // namespace layers
