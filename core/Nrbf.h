// The save record in the .NET remoting binary format (MS-NRBF): the form of the cloud
// copy. The writer lays the record out as one class object with an array member; the
// reader takes any well-formed stream whose root object is a `userInfo`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/UserInfo.h"

// The library name that every cloud copy stored so far carries.
inline constexpr std::string_view kNrbfDefaultLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The stream: header (root 1), the library (id 2, `libraryName`), the class record
// "userInfo" (id 1) with the 44 members in declaration order and their types (strings
// String, 32-bit ints Primitive Int32, 64-bit Int64, floats Single, `achievements`
// PrimitiveArray Int32), the values (strings as string records with ids 3, 4, ... in
// the order met, a string equal to one already written as a reference to it;
// `achievements` as a reference to the next id), the array of 20 Int32 with that id,
// and the end record. Strings are written as the bytes they hold.
[[nodiscard]] std::vector<std::uint8_t> userInfoToNrbf(const userInfo& record,
                                                       std::string_view libraryName);

struct NrbfParse {
  // Empty when the bytes are refused; then `error` says why.
  std::optional<userInfo> record;
  std::string error;
  // What was read leniently: missing or unknown members, other number widths,
  // achievement arrays of another length, clamped flags, repaired text.
  std::vector<std::string> notes;
  // Bytes after the end record, which the reader does not look at (0 for a stream that
  // ends with its end record).
  std::size_t trailingBytes = 0;
};

// The most bytes the reader looks at; a cloud copy of the record is about 1 KB.
inline constexpr std::size_t kNrbfMaxInput = 1u << 20;
// How deep objects may be written inside one another.
inline constexpr int kNrbfMaxDepth = 32;

// Reads a cloud copy. The bytes are outside input:
// - The stream starts with a header of version 1.0 exactly (the only version the
//   format has; 1.1 or 0.0 is no stream of this format) and ends with the end record;
//   anything cut short is refused. Bytes after the end record are not read: they are
//   counted in `trailingBytes` and noted, and the record stands. A saved game handed
//   back in a buffer longer than its stream, as copies kept by earlier builds may be,
//   still loads; a tool that checks a file as a whole refuses them itself.
// - Every record type and type byte must be one the format defines (method calls
//   are refused); every length and count is checked against the bytes left before
//   anything is allocated; object ids are unique and non-zero; a reference must
//   name an object of the stream; the object graph seen from the root has no cycle.
// - The root object must be a class named "userInfo" (written with member types,
//   without them, as a system class or reusing an earlier layout); any other root
//   is refused. Members are matched by name, in any order and number: unknown
//   members are passed over, missing ones keep their initial value, a member given
//   twice keeps its last value. Without member types, a known member has its type
//   in the record and any other member holds a record.
// - Types as the JSON reader takes them: a string member takes a string (null keeps
//   the initial value); an integer member any integer primitive whose value fits;
//   a float member Single, or a Double or integer rounded to the nearest float (a
//   value beyond the float range is refused); NaN is read as 0 and an infinity as
//   the largest float of its sign, as the JSON text stores them. A boxed primitive
//   counts where the member is typed Object. Any other type refuses the stream.
// - `achievements` takes a one-dimensional array of integers, written in place or
//   referenced: the first 20 entries are kept, a shorter array is filled with 0,
//   and each entry is clamped to 0 or 1 (null keeps twenty zeros).
// - Strings that are not valid UTF-8 have each bad byte replaced by U+FFFD, as the
//   JSON text would store them.
[[nodiscard]] NrbfParse parseUserInfoNrbf(std::span<const std::uint8_t> bytes);
