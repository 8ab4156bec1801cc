// Reading the balance tables from their XML text.
#include "core/Tables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/Format.h"

namespace {

// Returns a view into the caller's text, so it lives no longer than that text. Text that is all
// blank gives an empty view, which the number check in parseTable then refuses.
std::string_view trimmed(std::string_view text) noexcept {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// Puts the table's name before the message and hands back the empty result, so parseTable can fail
// in a single return. `Root` appears in no argument, so each caller has to name it.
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
  // The XML library works on its own copy of the bytes, so `xml` need not be null-terminated or
  // outlive the call. The encoding is detected from the bytes themselves.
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

  // The XML calls want null-terminated names and a string_view does not promise one, hence the
  // string copies here and for each column name.
  const std::string rowName(Traits::rowElement);
  Root table;
  size_t rowIndex = 0;
  for (const pugi::xml_node rowNode : unit.children(rowName.c_str())) {
    // Starts at zero for each row, so a column without a cell reads as 0 and cannot pick up the
    // value of the row before.
    Row row{};
    for (const TableColumn<Row>& column : Traits::columns) {
      const std::string columnName(column.name);
      const pugi::xml_node cell = rowNode.child(columnName.c_str());
      if (!cell) continue;
      // Points into `doc`, so it is valid only while the document is alive. The messages below
      // copy it into strings.
      const std::string_view text = trimmed(cell.text().get());
      // The column's member pointer selects the parser at compile time: float columns go through
      // parseFloat, whole-number columns through parseInt64. The row is written only when the text
      // parsed.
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
      // Bounds are tested on the stored value, after the type check, so the two failures get
      // different messages. For a column with max 100, the value 100 passes and 101 is refused;
      // with max left at -1 the table-wide limit applies.
      const bool inBounds = std::visit(
          [&](auto member) {
            using Value = std::remove_reference_t<decltype(row.*member)>;
            const Value v = row.*member;
            if constexpr (std::is_same_v<Value, float>) {
              const double max = column.max >= 0 ? column.max : kTableFractionMax;
              // The finite test comes first, so NaN and infinity are refused whatever the column's
              // limit. Comparing as double keeps `max` unrounded.
              return std::isfinite(v) && v >= 0.0f && static_cast<double>(v) <= max;
            } else {
              // Compared as whole numbers: a double cannot tell 10^16 from 10^16 + 1.
              const int64_t max = column.max >= 0 ? static_cast<int64_t>(column.max) : kTableWholeMax;
              return v >= 0 && v <= max;
            }
          },
          column.member);
      if (!inBounds) {
        // Needed only for the message: it tells which table-wide limit applied when the column
        // sets none of its own.
        const bool fraction = std::holds_alternative<float Row::*>(column.member);
        const std::string max = column.max >= 0 ? eng::formatGeneral(static_cast<float>(column.max))
                                : fraction       ? eng::formatGeneral(kTableFractionMax)
                                                 : std::to_string(kTableWholeMax);
        return failTable<Root>(error, "row " + std::to_string(rowIndex) + ", '" + columnName + "': " +
                                          std::string(text) + " is outside 0 to " + max);
      }
    }
    table.r.push_back(row);
    ++rowIndex;
  }
  // Counted after all rows are read, so a bad value in an early row is reported before a shortage.
  // A boss table with 29 rows fails here, since its minRows is 30.
  if (table.r.size() < Traits::minRows) {
    return failTable<Root>(error, std::to_string(table.r.size()) + " '" + rowName +
                                      "' rows; the game needs at least " +
                                      std::to_string(Traits::minRows));
  }
  return table;
}

// The template's body is in this file only, so each table type must be instantiated here, matching
// an `extern template` line in the header. A new table without its line here would fail to link.
template std::optional<userReinforce> parseTable<userReinforce>(std::string_view, std::string*);
template std::optional<userDimention> parseTable<userDimention>(std::string_view, std::string*);
template std::optional<userBoss> parseTable<userBoss>(std::string_view, std::string*);
template std::optional<userPat> parseTable<userPat>(std::string_view, std::string*);
template std::optional<userMonster> parseTable<userMonster>(std::string_view, std::string*);

std::optional<std::string> readTableFile(const std::string& path, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<std::string> {
    if (why != nullptr) *why = std::move(reason);
    return std::nullopt;
  };
  // Looked at first, and what was looked at is what is read: a FIFO or a device never
  // reaches open(), and O_NONBLOCK keeps even a swapped-in one from holding start-up.
  struct stat st {};
  // stat follows links, so a link is judged by what it points to. Only ENOENT gives the exact word
  // "absent"; other errors, such as a folder without access, carry the system's text.
  if (::stat(path.c_str(), &st) != 0) return fail(errno == ENOENT ? std::string("absent") : std::string("cannot be opened: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)                          ? "a directory"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "not a regular file";
    return fail(std::string("is ") + kind + ", not a table file");
  }
  // Refuses an oversized file before opening it. The size is checked again during the read,
  // because this one is only a snapshot.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxTableFileBytes)
    return fail("is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(kMaxTableFileBytes) +
                " a table may have");
  // O_NOCTTY keeps a terminal opened by this path from becoming the process's controlling
  // terminal, and O_CLOEXEC keeps the descriptor out of programs started later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot be opened: ") + std::strerror(errno));
  struct stat opened {};
  // Asks about the open descriptor rather than the path, because the path may have been given to
  // another file between stat and open.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return fail("changed into something other than a regular file while being opened");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal arriving before any byte was read is no error, so the read is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may set errno itself and spoil the message.
      const int err = errno;
      ::close(fd);
      return fail(std::string("cannot be read: ") + std::strerror(err));
    }
    if (n == 0) break;
    // The size check follows every append, so `text` never exceeds the limit by more than one
    // buffer of 65536 bytes.
    text.append(buf, static_cast<size_t>(n));
    // It may have grown since it was looked at.
    if (text.size() > kMaxTableFileBytes) {
      ::close(fd);
      return fail("grew past the " + std::to_string(kMaxTableFileBytes) + " bytes a table may have");
    }
  }
  ::close(fd);
  return text;
}
