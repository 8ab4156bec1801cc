// The link-layer check: what each of the game's libraries leaves undefined, held to
// what the libraries it links define. A call that points up compiles, and links into
// every program (they link all the layers), so only the libraries themselves show it.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// The global symbols one library defines and the ones it needs from elsewhere, read
// from `nm -P` (one "name type ..." a line; an archive's members head their lines
// with "lib.a[member.o]:").
struct Symbols {
  std::set<std::string> defined;
  std::set<std::string> undefined;
};
[[nodiscard]] Symbols parseNm(std::string_view text);

struct Library {
  std::string name;
  Symbols symbols;
  // The game's libraries it links, directly or through another.
  std::vector<std::string> links;
};

struct LinkFinding {
  std::string library;
  // mangled, as the linker sees it
  std::string symbol;
  // the libraries that define it, none of which `library` links
  std::vector<std::string> definedBy;

  // "pi_engine needs core::f() (_ZN4core1fEv), which only pi_core defines"
  [[nodiscard]] std::string show() const;
};

// Each symbol a library leaves undefined that neither it nor a library it links
// defines, but another of the game's libraries does. Symbols none of them defines
// (the C++ library, SDL) are left to the linker. Ordered by library, then symbol.
[[nodiscard]] std::vector<LinkFinding> checkLinks(const std::vector<Library>& libraries);

// The list the build writes: one library a line, "name file: linked linked ...".
struct LibraryFile {
  std::string name;
  std::string file;
  std::vector<std::string> links;
};
[[nodiscard]] std::vector<LibraryFile> parseLibraryList(std::string_view text);

}  // namespace layers
