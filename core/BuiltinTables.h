// The five balance tables built into the binary (generated from data/*.xml).
#pragma once
#include <optional>
#include <string_view>

namespace builtin_tables {
// The text of the built-in resource "xml_<name>", if there is one.
std::optional<std::string_view> find(std::string_view name);
}  // namespace builtin_tables
