// The link-layer check: nm's listing read, and every library's needs held to what it links.
#include "tests/cmake/LinkLayers.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace layers {
namespace {

// Kinds of nm that satisfy a reference from another object: text, data, read-only,
// bss, common, weak and unique globals. Local ones (lower case) never do; "w" and
// "v" may stay undefined.
bool definesGlobally(char kind) { return std::string_view("TDBRCGSVWui").find(kind) != std::string_view::npos; }

std::string demangled(const std::string& symbol) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
                                                         &std::free);
  return status == 0 && text ? std::string(text.get()) : symbol;
}

}  // namespace

Symbols parseNm(std::string_view text) {
  Symbols out;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    std::string kind;
    if (!(words >> name >> kind) || kind.size() != 1) continue;
    if (kind[0] == 'U') {
      out.undefined.insert(name);
    } else if (definesGlobally(kind[0])) {
      out.defined.insert(name);
    }
  }
  // what one member needs and another member of the same archive defines is no need
  for (const auto& d : out.defined) out.undefined.erase(d);
  return out;
}

std::string LinkFinding::show() const {
  std::string by;
  for (const auto& d : definedBy) by += (by.empty() ? "" : ", ") + d;
  const std::string readable = demangled(symbol);
  return library + " needs " + (readable == symbol ? symbol : readable + " (" + symbol + ")") + ", which only " + by +
         (definedBy.size() == 1 ? " defines" : " define") + " (a library it does not link)";
}

std::vector<LinkFinding> checkLinks(const std::vector<Library>& libraries) {
  std::map<std::string, std::vector<std::string>> definers;
  for (const auto& lib : libraries) {
    for (const auto& d : lib.symbols.defined) definers[d].push_back(lib.name);
  }
  std::vector<LinkFinding> out;
  for (const auto& lib : libraries) {
    for (const auto& u : lib.symbols.undefined) {
      const auto found = definers.find(u);
      if (found == definers.end()) continue;
      const auto& by = found->second;
      const bool reachable = std::any_of(by.begin(), by.end(), [&](const std::string& d) {
        return d == lib.name || std::find(lib.links.begin(), lib.links.end(), d) != lib.links.end();
      });
      if (!reachable) out.push_back({lib.name, u, by});
    }
  }
  std::sort(out.begin(), out.end(), [](const LinkFinding& a, const LinkFinding& b) {
    return a.library != b.library ? a.library < b.library : a.symbol < b.symbol;
  });
  return out;
}

std::vector<LibraryFile> parseLibraryList(std::string_view text) {
  std::vector<LibraryFile> out;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find(": ");
    const auto space = line.find(' ');
    if (line.empty() || colon == std::string::npos || space >= colon) continue;
    LibraryFile lib{line.substr(0, space), line.substr(space + 1, colon - space - 1), {}};
    std::istringstream links(line.substr(colon + 2));
    for (std::string l; links >> l;) lib.links.push_back(l);
    out.push_back(std::move(lib));
  }
  return out;
}

}  // namespace layers
