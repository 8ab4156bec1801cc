// Reading the balance tables from their XML text.
#include "core/Tables.h"

#include <pugixml.hpp>

#include "engine/Format.h"

namespace {

std::string_view trimmed(std::string_view text) noexcept {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

template <class Root>
std::optional<Root> failTable(std::string* error, std::string message) {
  if (error != nullptr) {
    *error = "table '" + std::string(TableTraits<Root>::tableName) + "': " + std::move(message);
  }
  return std::nullopt;
}

}  // namespace

template <class Root>
std::optional<Root> parseTable(std::string_view xml, std::string* error) {
  using Traits = TableTraits<Root>;
  using Row = typename Traits::Row;

  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    return failTable<Root>(error, std::string("malformed XML at byte ") +
                                      std::to_string(parsed.offset) + ": " +
                                      parsed.description());
  }
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "UnitSet") {
    return failTable<Root>(error,
                           "document element is '" + std::string(root.name()) + "', not 'UnitSet'");
  }
  const pugi::xml_node unit = root.child("Unit");
  if (!unit) return failTable<Root>(error, "no 'Unit' element in 'UnitSet'");

  const std::string rowName(Traits::rowElement);
  Root table;
  size_t rowIndex = 0;
  for (const pugi::xml_node rowNode : unit.children(rowName.c_str())) {
    Row row{};
    for (const TableColumn<Row>& column : Traits::columns) {
      const std::string columnName(column.name);
      const pugi::xml_node cell = rowNode.child(columnName.c_str());
      if (!cell) continue;
      const std::string_view text = trimmed(cell.text().get());
      const bool ok = std::visit(
          [&](auto member) {
            using Value = std::remove_reference_t<decltype(row.*member)>;
            if constexpr (std::is_same_v<Value, float>) {
              const auto value = eng::parseFloat(text);
              if (value) row.*member = *value;
              return value.has_value();
            } else {
              const auto value = eng::parseInt64(text);
              if (value) row.*member = *value;
              return value.has_value();
            }
          },
          column.member);
      if (!ok) {
        return failTable<Root>(error, "row " + std::to_string(rowIndex) + ", '" + columnName +
                                          "': '" + std::string(text) + "' is not a number of its type");
      }
    }
    table.r.push_back(row);
    ++rowIndex;
  }
  if (table.r.size() < Traits::minRows) {
    return failTable<Root>(error, std::to_string(table.r.size()) + " '" + rowName +
                                      "' rows; the game needs at least " +
                                      std::to_string(Traits::minRows));
  }
  return table;
}

template std::optional<userReinforce> parseTable<userReinforce>(std::string_view, std::string*);
template std::optional<userDimention> parseTable<userDimention>(std::string_view, std::string*);
template std::optional<userBoss> parseTable<userBoss>(std::string_view, std::string*);
template std::optional<userPat> parseTable<userPat>(std::string_view, std::string*);
template std::optional<userMonster> parseTable<userMonster>(std::string_view, std::string*);
