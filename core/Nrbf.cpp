// The cloud copy's binary form: a writer that lays the record out the way the game
// always has, and a reader that walks any well-formed stream record by record, with
// every length checked before it is trusted.
#include "core/Nrbf.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/StdBit.h"
#include "engine/Utf8.h"

namespace {

// Record, member and primitive type bytes of the format.
namespace rec {
// The .NET binary serialization format fixes these numbers, and they are written and compared as
// raw bytes, so renumbering one makes stored saves unreadable. isObjectRecord() also relies on the
// class records being 1 to 5 without a gap.
constexpr std::uint8_t Header = 0;
constexpr std::uint8_t ClassWithId = 1;
constexpr std::uint8_t SystemClassWithMembers = 2;
constexpr std::uint8_t ClassWithMembers = 3;
constexpr std::uint8_t SystemClassWithMembersAndTypes = 4;
constexpr std::uint8_t ClassWithMembersAndTypes = 5;
constexpr std::uint8_t ObjectString = 6;
constexpr std::uint8_t BinaryArray = 7;
constexpr std::uint8_t MemberPrimitiveTyped = 8;
constexpr std::uint8_t MemberReference = 9;
constexpr std::uint8_t ObjectNull = 10;
constexpr std::uint8_t MessageEnd = 11;
constexpr std::uint8_t BinaryLibrary = 12;
constexpr std::uint8_t ObjectNullMultiple256 = 13;
constexpr std::uint8_t ObjectNullMultiple = 14;
constexpr std::uint8_t ArraySinglePrimitive = 15;
constexpr std::uint8_t ArraySingleObject = 16;
constexpr std::uint8_t ArraySingleString = 17;
constexpr std::uint8_t MethodCall = 21;
constexpr std::uint8_t MethodReturn = 22;
}  // namespace rec

// How a member is declared. Some kinds bring extra information after the list of type bytes: a
// primitive type for Primitive and PrimitiveArray, a class name for SystemClass, and a class name
// with a library id for Class.
enum class BT : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7
};

// The number 4 is not in use, and readPrimitiveType() refuses it along with 0. None stands inside
// this code for a member that has no primitive type.
enum class PT : std::uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18
};

// The writer puts this name in the stream and the reader compares the whole name with it, so a
// class name with a namespace in front counts as a different class.
constexpr std::string_view kClassName = "userInfo";

// ---- writer ----------------------------------------------------------------------

class Out {
 public:
  std::vector<std::uint8_t> bytes;

  void u8(std::uint8_t v) { bytes.push_back(v); }
  // The value is made unsigned before it is shifted, so negative numbers go out as their two's
  // complement bytes: -1 becomes four bytes of FF.
  void i32(std::int32_t v) { le(static_cast<std::uint32_t>(v), 4); }
  void i64(std::int64_t v) { le(static_cast<std::uint64_t>(v), 8); }
  void f32(float v) { le(std::bit_cast<std::uint32_t>(v), 4); }
  // Length as a 7-bit varint, low bits first, then the bytes.
  void lps(std::string_view s) {
    // The length is capped to what a signed 32-bit number holds, and the insert below uses the
    // same cap so that prefix and bytes agree.
    auto n = static_cast<std::uint32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
    // Each byte holds seven bits, and its top bit says that more follow: a length of 300 is
    // written as AC 02. The test stands at the end so that an empty string still gets its one
    // length byte of 0.
    do {
      std::uint8_t b = n & 0x7Fu;
      n >>= 7;
      if (n != 0) b |= 0x80u;
      u8(b);
    } while (n != 0);
    bytes.insert(bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(s.size(), INT32_MAX)));
  }

 private:
  // Writes the low byte first whatever the machine's own byte order is: 258 in four bytes becomes
  // 02 01 00 00. In::le() is the counterpart.
  void le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// The writer and inferTypes() both use this mapping, so a class stored without member types is
// read with the types the writer would have given it. All number fields fall under the default.
BT binaryTypeOf(UserInfoFieldKind kind) {
  switch (kind) {
    case UserInfoFieldKind::String:
      return BT::String;
    case UserInfoFieldKind::IntArray:
      return BT::PrimitiveArray;
    default:
      return BT::Primitive;
  }
}

// For the integer array this is the type of its entries. Strings give None, since no primitive
// type is written for them.
PT primitiveTypeOf(UserInfoFieldKind kind) {
  switch (kind) {
    case UserInfoFieldKind::Int32:
    case UserInfoFieldKind::IntArray:
      return PT::Int32;
    case UserInfoFieldKind::Int64:
      return PT::Int64;
    case UserInfoFieldKind::Float:
      return PT::Single;
    default:
      return PT::None;
  }
}

// ---- reader ----------------------------------------------------------------------

// Thrown inside the reader; the public entry turns it into `error`.
struct Refused {
  std::string why;
};

// Being marked as never returning lets a method that must give a value end in a refusal without a
// made-up return.
[[noreturn]] void refuse(std::string why) { throw Refused{std::move(why)}; }

// A cursor over the input. Each read checks the bytes that are left before it moves, so the
// position never passes the end and left() cannot wrap. It holds a view only, so the bytes must
// outlive it.
class In {
 public:
  explicit In(std::span<const std::uint8_t> b) : b_(b) {}

  [[nodiscard]] std::size_t left() const noexcept { return b_.size() - pos_; }
  [[nodiscard]] std::size_t pos() const noexcept { return pos_; }
  [[nodiscard]] bool atEnd() const noexcept { return pos_ == b_.size(); }

  // Compares with what is left instead of adding to the position, so that a huge length cannot
  // wrap around and pass. The text `what` ends up in the error message.
  void need(std::size_t n, const char* what) const {
    if (left() < n) refuse(std::string("the stream ends inside ") + what);
  }
  std::uint8_t u8(const char* what) {
    need(1, what);
    return b_[pos_++];
  }
  // Looks at the next byte without taking it, so that readItems() can tell a run of nulls or a
  // library from an ordinary item.
  std::uint8_t peek() const {
    need(1, "a record");
    return b_[pos_];
  }
  // Puts the bytes together from the low end. The result has no sign; callers cast it to the width
  // that was read to get negative values back. At most eight bytes fit.
  std::uint64_t le(int n, const char* what) {
    need(static_cast<std::size_t>(n), what);
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint64_t{b_[pos_ + static_cast<std::size_t>(i)]} << (8 * i);
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  std::int32_t i32(const char* what) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(le(4, what))); }
  void skip(std::size_t n, const char* what) {
    need(n, what);
    pos_ += n;
  }
  // A length-prefixed string: where its bytes start and how many there are.
  std::pair<std::size_t, std::size_t> lpsSpan(const char* what) {
    std::uint32_t n = 0;
    // The loop ends by the fifth byte at the latest, because a fifth byte with its continuation
    // bit set is above 07 and is refused. Four bytes of seven bits and three more bits make 31.
    // The bytes AC 02 give 2C plus 2 shifted by 7, which is 300.
    for (int i = 0;; ++i) {
      const std::uint8_t b = u8(what);
      // The fifth byte carries the top bits of a 31-bit length only.
      if (i == 4 && b > 0x07) refuse(std::string("the length of ") + what + " is too large");
      n |= std::uint32_t{b & 0x7Fu} << (7 * i);
      if ((b & 0x80u) == 0) break;
    }
    // Checked before the position moves. The caller gets an offset and a length instead of a copy,
    // so a long text costs no memory unless it is really used.
    need(n, what);
    const std::size_t at = pos_;
    pos_ += n;
    return {at, n};
  }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

struct MemberType {
  BT bt = BT::Object;
  PT pt = PT::None;
};

// A class layout. Member names matter only for the record's own class, so only its
// members are matched to fields (as they are read); other classes keep their types.
struct ClassMeta {
  // Set when the class name is the record's. Only then are the field indexes and the unknown names
  // filled in.
  bool record = false;
  // For messages; cut short.
  std::string name;
  // One entry per member in stream order; in a record class the field indexes run in step with it.
  std::vector<MemberType> types;
  // Record classes: the field index of each member, -1 for a member the record lacks.
  std::vector<std::int8_t> field;
  // Record classes: the first few members the record lacks, for notes.
  std::vector<std::string> unknown;
  // Counts every unknown member, also those whose names are no longer kept, so that a note can say
  // how many more there were.
  std::size_t unknownCount = 0;
};

// A primitive value as read.
struct Prim {
  // The type tells which of the values below counts. A Boolean is put in `u`, but isInteger()
  // leaves it out, so it is not taken for a number. Chars, decimals and times are read past and
  // leave the values at 0.
  PT type = PT::None;
  std::int64_t s = 0;   // signed integer kinds
  std::uint64_t u = 0;  // unsigned integer kinds
  double d = 0;         // Double
  float f = 0;          // Single
};

struct Value {
  // A Ref holds only the id of an object, which may come later in the stream. It is looked up once
  // everything has been read.
  enum class Tag { Null, Prim, Ref } tag = Tag::Null;
  Prim prim;
  std::int32_t id = 0;
};

// OtherArray stands for arrays of objects or strings. Their items are not kept, only the
// references among them.
enum class Kind : std::uint8_t { String, Class, PrimitiveArray, OtherArray };

// One object of the stream, kept small: a hostile stream may hold one per six bytes.
struct Entry {
  std::int32_t id = 0;
  Kind kind = Kind::Class;
  // Primitive arrays: element type, whether the array has one dimension, and whether
  // any of its first entries was neither 0 nor 1.
  PT element = PT::None;
  // Set only for plain one-dimensional arrays, the only shape accepted for the record's integer
  // list.
  bool oneDimension = false;
  bool clamped = false;
  // String: offset and length of its text in the input. Class: index of its layout.
  std::uint32_t a = 0;
  // Used for the length of a string; a class object needs only its layout index in `a`.
  std::uint32_t b = 0;
  // Primitive arrays: the length, and the first 20 entries as 0/1 bits.
  std::int32_t length = 0;
  // One bit per entry, lowest first, so the number of achievements must not grow past 32 without a
  // wider type here.
  std::uint32_t flags = 0;
};

// Tells which types may fill an integer field. Boolean, Char and Decimal are left out on purpose
// of strictness: such a value in a number field is refused.
bool isInteger(PT t) {
  switch (t) {
    case PT::Byte:
    case PT::SByte:
    case PT::Int16:
    case PT::UInt16:
    case PT::Int32:
    case PT::UInt32:
    case PT::Int64:
    case PT::UInt64:
      return true;
    default:
      return false;
  }
}

// Meant to be asked after isInteger(): it says whether the number is in `u` or in `s`, and gives
// false for types that are no integers at all.
bool isUnsigned(PT t) { return t == PT::Byte || t == PT::UInt16 || t == PT::UInt32 || t == PT::UInt64; }

// Fewest bytes a value of the type takes in the stream.
std::size_t minSize(PT t) {
  // An array's claimed length is compared with the remaining bytes divided by this size, so it
  // must never be larger than the true minimum. Char and Decimal vary in length and count as 1.
  switch (t) {
    case PT::Int16:
    case PT::UInt16:
      return 2;
    case PT::Int32:
    case PT::UInt32:
    case PT::Single:
      return 4;
    case PT::Double:
    case PT::Int64:
    case PT::UInt64:
    case PT::TimeSpan:
    case PT::DateTime:
      return 8;
    default:
      return 1;
  }
}

const char* ptName(PT t) {
  switch (t) {
    case PT::Boolean: return "Boolean";
    case PT::Byte: return "Byte";
    case PT::Char: return "Char";
    case PT::Decimal: return "Decimal";
    case PT::Double: return "Double";
    case PT::Int16: return "Int16";
    case PT::Int32: return "Int32";
    case PT::Int64: return "Int64";
    case PT::SByte: return "SByte";
    case PT::Single: return "Single";
    case PT::TimeSpan: return "TimeSpan";
    case PT::DateTime: return "DateTime";
    case PT::UInt16: return "UInt16";
    case PT::UInt32: return "UInt32";
    case PT::UInt64: return "UInt64";
    case PT::Null: return "Null";
    case PT::String: return "String";
    default: return "?";
  }
}

const char* btName(BT t) {
  switch (t) {
    case BT::Primitive: return "Primitive";
    case BT::String: return "String";
    case BT::Object: return "Object";
    case BT::SystemClass: return "SystemClass";
    case BT::Class: return "Class";
    case BT::ObjectArray: return "ObjectArray";
    case BT::StringArray: return "StringArray";
    case BT::PrimitiveArray: return "PrimitiveArray";
  }
  return "?";
}

std::string quoted(std::string_view s) {
  // Cuts after 64 bytes and marks the cut with dots inside the quotes. Control characters become
  // question marks; bytes from 80 up are kept because the comparison is made on unsigned values.
  std::string out = "'";
  // Names come from the stream: keep the message one printable line.
  for (char c : s.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (s.size() > 64) out += "...";
  out += "'";
  return out;
}

// Replaces each byte that does not start a well-formed UTF-8 sequence with U+FFFD.
bool repairUtf8(std::string& s) {
  // The new text is begun only at the first bad byte, by copying the good part before it, so a
  // well-formed string is not copied at all. An "a", a byte FF and a "b" become "a", U+FFFD and
  // "b".
  std::string out;
  bool changed = false;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = eng::utf8Sequence(s, i);
    if (n == 0) {
      if (!changed) out.assign(s, 0, i);
      changed = true;
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (changed) out.append(s, i, n);
    i += n;
  }
  if (changed) s = std::move(out);
  return changed;
}

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes), in_(bytes) {}

  userInfo run() {
    readHeader();
    for (;;) {
      if (in_.atEnd()) refuse("the stream ends before its end record");
      const std::uint8_t t = in_.u8("a record");
      if (t == rec::MessageEnd) {
        trailingBytes = in_.left();
        break;
      }
      if (t == rec::BinaryLibrary) {
        readLibrary();
        continue;
      }
      if (t == rec::Header) refuse("a second stream header");
      if (isObjectRecord(t)) {
        (void)readObject(t, 1);
        continue;
      }
      if (t == rec::MemberPrimitiveTyped || t == rec::MemberReference || t == rec::ObjectNull ||
          t == rec::ObjectNullMultiple || t == rec::ObjectNullMultiple256)
        refuse("record type " + std::to_string(t) + " outside any object");
      unknownRecord(t);
    }
    checkGraph();
    return buildRecord();
  }

  // Called after run(), also when it ended in a refusal. It adds its line directly, so the list
  // may hold one entry more than the limit.
  void finishNotes() {
    if (dropped_ > 0) notes.push_back(std::to_string(dropped_) + " more notes left out");
  }

  std::vector<std::string> notes;
  std::size_t trailingBytes = 0;

 private:
  // Keeps a stream with very many oddities, such as one member repeated again and again, from
  // filling memory and the log.
  static constexpr std::size_t kMaxNotes = 100;
  // A stream names a handful of code libraries; more is no stream of ours.
  static constexpr std::size_t kMaxLibraries = 1024;
  static constexpr std::size_t kMaxUnknownNamesKept = 8;

  // The declared type is kept beside the value because assign() checks both, and names the type
  // when they do not fit the field.
  struct RootValue {
    MemberType type;
    Value value;
  };

  void note(std::string s) {
    if (notes.size() < kMaxNotes) {
      notes.push_back(std::move(s));
    } else {
      ++dropped_;
    }
  }

  [[noreturn]] static void unknownRecord(std::uint8_t t) {
    if (t == rec::MethodCall || t == rec::MethodReturn) refuse("a remote method call record");
    refuse("unknown record type " + std::to_string(t));
  }

  // The records that define an object with an id of its own. References, nulls and boxed
  // primitives are values but not objects, so they are refused at the top level.
  static bool isObjectRecord(std::uint8_t t) {
    return (t >= rec::ClassWithId && t <= rec::ClassWithMembersAndTypes) || t == rec::ObjectString ||
           t == rec::BinaryArray || t == rec::ArraySinglePrimitive || t == rec::ArraySingleObject ||
           t == rec::ArraySingleString;
  }

  void readHeader() {
    if (in_.atEnd()) refuse("no bytes");
    if (in_.u8("the header") != rec::Header) refuse("the bytes do not start with a stream header");
    // The header names the object that is the result; readMembers() compares each class object
    // with this id. The next number is read past, and then comes the version.
    rootId_ = in_.i32("the header");
    (void)in_.i32("the header");
    const std::int32_t major = in_.i32("the header");
    const std::int32_t minor = in_.i32("the header");
    if (major != 1 || minor != 0)
      refuse("stream version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    if (rootId_ == 0) refuse("the header names no root object");
  }

  // Libraries and objects share one space of ids. Objects meeting objects are
  // checked once the stream is read; libraries are few and checked at once.
  void claimId(std::int32_t id) {
    // Negative ids are accepted; only 0 is not. A library that takes the id of an earlier object
    // is not seen here but in checkGraph().
    if (id == 0) refuse("an object with id 0");
    if (libraries_.count(id) != 0) refuse("an object reuses id " + std::to_string(id));
  }

  // Only the id is kept, so that classes can be checked against it. The name is read past, which
  // means that a save is accepted whatever library name it was written with.
  void readLibrary() {
    const std::int32_t id = in_.i32("a library record");
    if (id == 0) refuse("a library with id 0");
    if (libraries_.count(id) != 0) refuse("a library reuses id " + std::to_string(id));
    if (libraries_.size() >= kMaxLibraries) refuse("more than " + std::to_string(kMaxLibraries) + " libraries");
    (void)in_.lpsSpan("a library name");
    libraries_.insert(id);
  }

  PT readPrimitiveType() {
    const std::uint8_t b = in_.u8("a primitive type");
    // After this test the cast below can only give a type that is listed in the enum.
    if (b == 0 || b == 4 || b > 18) refuse("unknown primitive type " + std::to_string(b));
    const auto t = static_cast<PT>(b);
    // Null and String name no inline value.
    if (t == PT::Null || t == PT::String) refuse(std::string("primitive type ") + ptName(t) + " where a value belongs");
    return t;
  }

  // Takes exactly the bytes of one value, also for types that no field of the record uses.
  // Otherwise the reader would lose its place after an unknown member and misread all that
  // follows.
  Prim readPrim(PT t) {
    Prim p;
    p.type = t;
    switch (t) {
      case PT::Boolean:
        p.u = in_.u8("a Boolean") != 0 ? 1 : 0;
        break;
      case PT::Byte:
        p.u = in_.u8("a Byte");
        break;
      case PT::SByte:
        // The cast to the signed type of the same width brings the sign back: the byte FF becomes
        // -1. The 16-bit, 32-bit and 64-bit cases work alike.
        p.s = static_cast<std::int8_t>(in_.u8("an SByte"));
        break;
      case PT::Char: {
        // One character in UTF-8.
        const std::uint8_t c = in_.u8("a Char");
        std::size_t more = 0;
        // The first byte tells how many bytes follow: E2 starts a character of three bytes, so two
        // more are passed over. A byte that cannot start a character is refused, since its length
        // would be unknown.
        if (c < 0x80) more = 0;
        else if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c >= 0xE0 && c <= 0xEF) more = 2;
        else if (c >= 0xF0 && c <= 0xF4) more = 3;
        else refuse("a Char that is not UTF-8");
        in_.skip(more, "a Char");
        break;
      }
      // A decimal is stored as text with a length in front, so it is stepped over like a string.
      case PT::Decimal:
        (void)in_.lpsSpan("a Decimal");
        break;
      case PT::Int16:
        p.s = static_cast<std::int16_t>(in_.le(2, "an Int16"));
        break;
      case PT::UInt16:
        p.u = in_.le(2, "a UInt16");
        break;
      case PT::Int32:
        p.s = static_cast<std::int32_t>(static_cast<std::uint32_t>(in_.le(4, "an Int32")));
        break;
      case PT::UInt32:
        p.u = in_.le(4, "a UInt32");
        break;
      case PT::Int64:
        p.s = static_cast<std::int64_t>(in_.le(8, "an Int64"));
        break;
      case PT::UInt64:
        p.u = in_.le(8, "a UInt64");
        break;
      case PT::Single:
        p.f = std::bit_cast<float>(static_cast<std::uint32_t>(in_.le(4, "a Single")));
        break;
      case PT::Double:
        p.d = std::bit_cast<double>(in_.le(8, "a Double"));
        break;
      case PT::TimeSpan:
      case PT::DateTime:
        (void)in_.le(8, "a time value");
        break;
      default:
        refuse(std::string("primitive type ") + ptName(t) + " where a value belongs");
    }
    return p;
  }

  // ClassInfo: the object id, the class name, the member names. The names are matched
  // to the record's fields at once when the class is the record's.
  struct ClassInfo {
    std::int32_t id = 0;
    ClassMeta meta;
    // The names, kept only while the member types are inferred from them.
    std::vector<std::int8_t> field;
  };

  ClassInfo readClassInfo() {
    ClassInfo ci;
    ci.id = in_.i32("a class record");
    claimId(ci.id);
    const auto [at, len] = in_.lpsSpan("a class name");
    const std::string_view name = text(at, len);
    // Compared in full, before the name is cut to 200 bytes for messages on the next line.
    ci.meta.record = name == kClassName;
    ci.meta.name = std::string(name.substr(0, 200));
    // The count is checked against the bytes left before it sizes anything, so a tiny stream
    // cannot ask for a huge list.
    const std::int32_t count = in_.i32("a member count");
    // Each name takes at least one byte.
    if (count < 0 || static_cast<std::size_t>(count) > in_.left())
      refuse("class " + quoted(ci.meta.name) + " claims " + std::to_string(count) + " members");
    if (ci.meta.record) ci.meta.field.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      const auto [mAt, mLen] = in_.lpsSpan("a member name");
      // The names of other classes are still read, to move past them, but are not kept.
      if (!ci.meta.record) continue;
      const std::string_view member = text(mAt, mLen);
      const UserInfoField* f = findUserInfoField(member);
      // The field's index is its distance from the start of userInfoFields, so the lookup must
      // return a pointer into that table. It is kept in a signed byte, with -1 for unknown, so the
      // table may have at most 128 fields.
      ci.meta.field.push_back(f != nullptr ? static_cast<std::int8_t>(f - userInfoFields.data()) : std::int8_t{-1});
      if (f == nullptr) {
        if (ci.meta.unknown.size() < kMaxUnknownNamesKept) ci.meta.unknown.emplace_back(member.substr(0, 64));
        ++ci.meta.unknownCount;
      }
    }
    // Every member starts as Object without a primitive type, until readMemberTypes() or
    // inferTypes() fills it in.
    ci.meta.types.resize(static_cast<std::size_t>(count));
    return ci;
  }

  void readMemberTypes(std::vector<MemberType>& types) {
    // Two passes are needed because the stream holds the type bytes of all members first and only
    // then the extra information, again in member order. Reading both together would mix them up.
    in_.need(types.size(), "member types");
    for (auto& t : types) {
      const std::uint8_t b = in_.u8("a member type");
      if (b > 7) refuse("unknown member type " + std::to_string(b));
      t.bt = static_cast<BT>(b);
    }
    for (auto& t : types) readTypeInfo(t);
  }

  // The extra type information of a member or item type.
  void readTypeInfo(MemberType& t) {
    // Strings, objects and their arrays have no extra information. Class names and library ids
    // given here are read past and not compared with the objects that come later.
    switch (t.bt) {
      case BT::Primitive:
      case BT::PrimitiveArray:
        t.pt = readPrimitiveType();
        break;
      case BT::SystemClass:
        (void)in_.lpsSpan("a class name");
        break;
      case BT::Class:
        (void)in_.lpsSpan("a class name");
        (void)in_.i32("a library id");
        break;
      default:
        break;
    }
  }

  // Types of members written without them: only the record's own members can be
  // known, with the types the game writes them with.
  static void inferTypes(ClassMeta& meta) {
    // Without types the width of a member is not known, so it could not even be stepped over. That
    // is why a foreign class or a single unknown member ends the reading here, while with types it
    // would just be passed over.
    if (!meta.record) refuse("class " + quoted(meta.name) + " is written without member types");
    if (meta.unknownCount > 0) refuse("member " + quoted(meta.unknown.front()) + " is written without its type");
    for (std::size_t i = 0; i < meta.types.size(); ++i) {
      // The index is not -1 here, since a class with any unknown member was refused above.
      const UserInfoFieldKind kind = userInfoFields[static_cast<std::size_t>(meta.field[i])].kind();
      meta.types[i] = MemberType{binaryTypeOf(kind), primitiveTypeOf(kind)};
    }
  }

  void requireLibrary(std::int32_t id) {
    // A library has to be defined before the first class that names it, as the writer does.
    if (libraries_.count(id) == 0) refuse("a class names library " + std::to_string(id) + ", which was not defined");
  }

  // Gives an index and not a reference, because objects read inside this one add to the same
  // vector and may move its contents.
  std::size_t define(std::int32_t id, Kind kind) {
    Entry e;
    e.id = id;
    e.kind = kind;
    objects_.push_back(e);
    return objects_.size() - 1;
  }

  // A view into the input, without a copy and without a check of its own. The offset and length
  // must come from lpsSpan(), which has checked them.
  std::string_view text(std::size_t at, std::size_t len) const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + at), len);
  }

  // One object record whose type byte was read; returns its id.
  std::int32_t readObject(std::uint8_t t, int depth) {
    // Nested objects are read by recursion through readValue(), readMembers() and readItems(), so
    // this limit is what bounds the use of the call stack.
    if (depth > kNrbfMaxDepth) refuse("objects nested deeper than " + std::to_string(kNrbfMaxDepth));
    switch (t) {
      case rec::ObjectString: {
        const std::int32_t id = in_.i32("a string record");
        claimId(id);
        const auto [at, len] = in_.lpsSpan("a string");
        Entry& e = objects_[define(id, Kind::String)];
        // The text stays in the input and only its place is kept. The offsets are 32 bits wide, so
        // kNrbfMaxInput must stay below 4 GiB.
        e.a = static_cast<std::uint32_t>(at);
        e.b = static_cast<std::uint32_t>(len);
        return id;
      }
      case rec::ClassWithMembersAndTypes:
      case rec::SystemClassWithMembersAndTypes: {
        ClassInfo ci = readClassInfo();
        readMemberTypes(ci.meta.types);
        if (t == rec::ClassWithMembersAndTypes) requireLibrary(in_.i32("a library id"));
        // The layout is registered before the members are read, so an object nested inside this
        // one can already reuse it.
        return readMembers(ci.id, addMeta(ci.id, std::move(ci.meta)), depth);
      }
      case rec::ClassWithMembers:
      case rec::SystemClassWithMembers: {
        ClassInfo ci = readClassInfo();
        inferTypes(ci.meta);
        if (t == rec::ClassWithMembers) requireLibrary(in_.i32("a library id"));
        return readMembers(ci.id, addMeta(ci.id, std::move(ci.meta)), depth);
      }
      case rec::ClassWithId: {
        const std::int32_t id = in_.i32("a class record");
        claimId(id);
        const std::int32_t metaId = in_.i32("a class record");
        // Only layouts met earlier in the stream can be reused.
        auto it = metaOf_.find(metaId);
        if (it == metaOf_.end())
          refuse("an object reuses the layout of " + std::to_string(metaId) + ", which is no earlier class");
        const std::uint32_t meta = it->second;
        // The new object's id is entered too, so a later record may name either this object or the
        // first one as the source of the layout.
        metaOf_.emplace(id, meta);
        return readMembers(id, meta, depth);
      }
      case rec::ArraySinglePrimitive: {
        const std::int32_t id = in_.i32("an array record");
        claimId(id);
        const std::int32_t length = in_.i32("an array length");
        const PT type = readPrimitiveType();
        // Dividing the bytes left avoids a product that could overflow: with 10 bytes left, an
        // Int32 array may claim at most 2 entries.
        if (length < 0 || static_cast<std::size_t>(length) > in_.left() / minSize(type))
          refuse("an array claims " + std::to_string(length) + " entries");
        const std::size_t at = define(id, Kind::PrimitiveArray);
        objects_[at].element = type;
        objects_[at].oneDimension = true;
        readPrimitiveItems(at, type, static_cast<std::uint64_t>(length));
        return id;
      }
      case rec::ArraySingleObject:
      case rec::ArraySingleString: {
        const std::int32_t id = in_.i32("an array record");
        claimId(id);
        const std::int32_t length = in_.i32("an array length");
        // There is no comparison with the bytes left here, because a short run record can stand
        // for many nulls. Nothing is set aside for the claimed length, so a large number costs no
        // memory by itself.
        if (length < 0) refuse("an array claims " + std::to_string(length) + " entries");
        define(id, Kind::OtherArray);
        const MemberType item{t == rec::ArraySingleString ? BT::String : BT::Object, PT::None};
        readItems(id, item, static_cast<std::uint64_t>(length), depth);
        return id;
      }
      case rec::BinaryArray:
        return readBinaryArray(depth);
      default:
        unknownRecord(t);
    }
  }

  std::uint32_t addMeta(std::int32_t id, ClassMeta meta) {
    metas_.push_back(std::move(meta));
    const auto index = static_cast<std::uint32_t>(metas_.size() - 1);
    // A second class record under an id already used is refused with the other
    // duplicates once the stream is read; its layout is not the one reused.
    metaOf_.emplace(id, index);
    return index;
  }

  std::int32_t readBinaryArray(int depth) {
    const std::int32_t id = in_.i32("an array record");
    claimId(id);
    const std::uint8_t shape = in_.u8("an array shape");
    if (shape > 5) refuse("unknown array shape " + std::to_string(shape));
    const std::int32_t rank = in_.i32("an array rank");
    if (rank < 1 || rank > 32) refuse("an array of rank " + std::to_string(rank));
    // The lengths of all dimensions are multiplied: 2 by 3 gives 6 entries. Checking after every
    // step keeps both factors within 31 bits, so the 64-bit product cannot overflow.
    std::uint64_t total = 1;
    for (std::int32_t i = 0; i < rank; ++i) {
      const std::int32_t n = in_.i32("an array length");
      if (n < 0) refuse("an array claims " + std::to_string(n) + " entries");
      total *= static_cast<std::uint64_t>(n);
      if (total > static_cast<std::uint64_t>(INT32_MAX)) refuse("an array claims too many entries");
    }
    // The offset shapes carry lower bounds.
    if (shape >= 3) in_.skip(4 * static_cast<std::size_t>(rank), "array bounds");
    MemberType item;
    const std::uint8_t b = in_.u8("an item type");
    if (b > 7) refuse("unknown member type " + std::to_string(b));
    item.bt = static_cast<BT>(b);
    readTypeInfo(item);
    // Arrays of primitives hold bare values without record bytes, so they need their own way of
    // reading and can be checked against the bytes left.
    if (item.bt == BT::Primitive) {
      if (total > in_.left() / minSize(item.pt)) refuse("an array claims " + std::to_string(total) + " entries");
      const std::size_t at = define(id, Kind::PrimitiveArray);
      objects_[at].element = item.pt;
      // Rank 1 alone is not enough: the shape must also be the plain single one, 0, or its form
      // with a lower bound, 3. An array of arrays may have rank 1 as well.
      objects_[at].oneDimension = rank == 1 && (shape == 0 || shape == 3);
      readPrimitiveItems(at, item.pt, total);
      return id;
    }
    define(id, Kind::OtherArray);
    readItems(id, item, total, depth);
    return id;
  }

  void readPrimitiveItems(std::size_t at, PT type, std::uint64_t count) {
    // All entries are read to keep the place in the stream, but only the first twenty leave a
    // trace. The entries 1, 0, 5, -2 give the bits 0 and 2, and the 5 and the -2 both set
    // `clamped`.
    std::uint32_t flags = 0;
    bool clamped = false;
    for (std::uint64_t i = 0; i < count; ++i) {
      const Prim p = readPrim(type);
      if (i < kAchievementCount && isInteger(type)) {
        const bool positive = isUnsigned(type) ? p.u > 0 : p.s > 0;
        const bool exact = isUnsigned(type) ? p.u <= 1 : (p.s == 0 || p.s == 1);
        if (positive) flags |= 1u << i;
        if (!exact) clamped = true;
      }
    }
    Entry& e = objects_[at];
    e.length = static_cast<std::int32_t>(count);
    e.flags = flags;
    e.clamped = clamped;
  }

  // Items of an array of objects or strings; runs of nulls count as that many items.
  void readItems(std::int32_t id, const MemberType& item, std::uint64_t count, int depth) {
    std::uint64_t i = 0;
    while (i < count) {
      std::uint8_t t = in_.peek();
      // Library records may stand before an item. They are taken out here and do not count as
      // items.
      while (t == rec::BinaryLibrary) {
        (void)in_.u8("a record");
        readLibrary();
        t = in_.peek();
      }
      if (item.bt != BT::Primitive && (t == rec::ObjectNullMultiple256 || t == rec::ObjectNullMultiple)) {
        (void)in_.u8("a record");
        const std::int64_t n = t == rec::ObjectNullMultiple256 ? in_.u8("a null count") : in_.i32("a null count");
        // A run must hold at least one null, so each pass moves on, and it must fit the rest of
        // the array. As i is below count here, the subtraction cannot wrap.
        if (n < 1 || static_cast<std::uint64_t>(n) > count - i) refuse("a run of nulls past the array's end");
        i += static_cast<std::uint64_t>(n);
        continue;
      }
      const Value v = readValue(item, depth);
      // The item itself is dropped; the reference is kept so that checkGraph() can test its target
      // and look for loops through the array.
      if (v.tag == Value::Tag::Ref) edges_.emplace_back(id, v.id);
      ++i;
    }
  }

  // The value of a member (or array item) of type `t`.
  Value readValue(const MemberType& t, int depth) {
    Value v;
    // A primitive member stands in the stream as bare bytes. Every other kind begins with a record
    // byte, which is read below.
    if (t.bt == BT::Primitive) {
      v.tag = Value::Tag::Prim;
      v.prim = readPrim(t.pt);
      return v;
    }
    std::uint8_t r = in_.u8("a member value");
    while (r == rec::BinaryLibrary) {
      readLibrary();
      r = in_.u8("a member value");
    }
    // Takes the record byte by reference, so the message names the byte that follows any libraries
    // passed over above.
    auto wrong = [&] {
      refuse("record type " + std::to_string(r) + " where a member of type " + btName(t.bt) + " belongs");
    };
    switch (r) {
      // The value still has its initial tag, Null. What a null means is decided field by field in
      // assign().
      case rec::ObjectNull:
        return v;
      case rec::MemberReference:
        v.tag = Value::Tag::Ref;
        // The target may not have been read yet, so only the id is checked here and its existence
        // later.
        v.id = in_.i32("a reference");
        if (v.id == 0) refuse("a reference to id 0");
        return v;
      case rec::MemberPrimitiveTyped:
        // A boxed number: only where any object may stand.
        if (t.bt != BT::Object) wrong();
        v.tag = Value::Tag::Prim;
        v.prim = readPrim(readPrimitiveType());
        return v;
      case rec::ObjectString:
        // Here only combinations that can never fit are refused. Whether an object suits a field
        // of the record is decided in assign(), so odd values in unknown members do no harm.
        if (t.bt == BT::PrimitiveArray) wrong();
        break;
      case rec::ArraySinglePrimitive:
      case rec::BinaryArray:
        if (t.bt == BT::String) wrong();
        break;
      default:
        if (!isObjectRecord(r)) {
          if (r == rec::ObjectNullMultiple || r == rec::ObjectNullMultiple256 || r == rec::MessageEnd ||
              r == rec::Header)
            wrong();
          unknownRecord(r);
        }
        if (t.bt == BT::String || t.bt == BT::PrimitiveArray) wrong();
        break;
    }
    v.tag = Value::Tag::Ref;
    // An object written in place becomes a reference to its id, so from here on it looks the same
    // as one that is written elsewhere and referred to.
    v.id = readObject(r, depth + 1);
    return v;
  }

  std::int32_t readMembers(std::int32_t id, std::uint32_t metaIndex, int depth) {
    // The object is entered before its members, so those nested in it follow it in the list. Its
    // id is not searched for until the whole stream is read.
    const std::size_t at = define(id, Kind::Class);
    objects_[at].a = metaIndex;
    // Layouts live in a deque: those that members add leave this one in place.
    const ClassMeta& meta = metas_[metaIndex];
    // Only the object the header names fills the record. Other objects of the same class are read
    // like any foreign one and do not touch the collected values.
    const bool root = id == rootId_ && meta.record;
    const std::vector<MemberType>& types = meta.types;
    const std::vector<std::int8_t>& fields = meta.field;
    for (std::size_t i = 0; i < types.size(); ++i) {
      const Value v = readValue(types[i], depth);
      if (v.tag == Value::Tag::Ref) edges_.emplace_back(id, v.id);
      if (root && fields[i] >= 0) {
        // Values are filed under the field's index, so the order of members in the stream does not
        // matter.
        auto& slot = rootValues_[static_cast<std::size_t>(fields[i])];
        if (slot) note("member " + quoted(userInfoFields[static_cast<std::size_t>(fields[i])].name) +
                       " given more than once; the last value kept");
        slot = RootValue{types[i], v};
      }
    }
    return id;
  }

  // Ids are unique; every reference names an object of the stream; nothing seen from
  // the root leads back to itself.
  void checkGraph() {
    // The index is built and sorted once after reading, which makes find() a binary search and
    // puts equal ids side by side for the check below.
    index_.reserve(objects_.size());
    for (std::size_t i = 0; i < objects_.size(); ++i) index_.emplace_back(objects_[i].id, static_cast<std::uint32_t>(i));
    std::sort(index_.begin(), index_.end());
    for (std::size_t i = 1; i < index_.size(); ++i)
      if (index_[i].first == index_[i - 1].first) refuse("an object reuses id " + std::to_string(index_[i].first));
    // Catches a library defined after an object with the same id; claimId() has refused the
    // opposite order.
    for (const std::int32_t lib : libraries_)
      if (find(lib) != nullptr) refuse("an object reuses id " + std::to_string(lib));
    // All references are tested, also those in objects the root does not reach. The walk below can
    // then use find() without testing for null.
    for (const auto& [from, to] : edges_)
      if (find(to) == nullptr) refuse("a reference to " + std::to_string(to) + ", which is no object of the stream");
    const Entry* root = find(rootId_);
    if (root == nullptr) refuse("the root object " + std::to_string(rootId_) + " is missing");

    // Sorting by source object puts all references of one object in a row, so its children are a
    // range of positions. The smallest and largest target ids mark the two ends of that range.
    std::sort(edges_.begin(), edges_.end());
    auto childrenOf = [&](std::int32_t id) {
      auto lo = std::lower_bound(edges_.begin(), edges_.end(), std::pair<std::int32_t, std::int32_t>{id, INT32_MIN});
      auto hi = std::upper_bound(edges_.begin(), edges_.end(), std::pair<std::int32_t, std::int32_t>{id, INT32_MAX});
      return std::pair{static_cast<std::size_t>(lo - edges_.begin()), static_cast<std::size_t>(hi - edges_.begin())};
    };
    // Depth-first from the root with an explicit stack: 1 on the path, 2 done.
    std::vector<std::uint8_t> state(objects_.size(), 0);
    // An object on the current path, with the part of its reference range still to be followed.
    // References can form chains far longer than the nesting limit, which is why the walk does not
    // use recursion.
    struct Frame {
      std::int32_t id;
      std::size_t next;
      std::size_t end;
    };
    std::vector<Frame> stack;
    auto enter = [&](std::int32_t id) {
      state[static_cast<std::size_t>(find(id) - objects_.data())] = 1;
      const auto [lo, hi] = childrenOf(id);
      stack.push_back(Frame{id, lo, hi});
    };
    enter(rootId_);
    while (!stack.empty()) {
      Frame& f = stack.back();
      // All children are done, so the object leaves the path. Meeting it again from elsewhere is
      // fine.
      if (f.next == f.end) {
        state[static_cast<std::size_t>(find(f.id) - objects_.data())] = 2;
        stack.pop_back();
        continue;
      }
      // The position moves on before enter() is called, because enter() adds to the stack and may
      // move the frame that `f` refers to.
      const std::int32_t child = edges_[f.next++].second;
      const std::uint8_t s = state[static_cast<std::size_t>(find(child) - objects_.data())];
      // Only an object still on the path means a loop, as in 1 to 3 and back to 1. An object in
      // state 2 is merely shared, as when two members refer to the same string.
      if (s == 1) refuse("object " + std::to_string(child) + " refers back to itself");
      if (s == 0) enter(child);
    }
  }

  // Works only once checkGraph() has sorted the index; before that it would not find objects that
  // are there. Entry number 0 makes the search start at the first pair with this id.
  const Entry* find(std::int32_t id) const {
    auto it = std::lower_bound(index_.begin(), index_.end(), std::pair<std::int32_t, std::uint32_t>{id, 0});
    if (it == index_.end() || it->first != id) return nullptr;
    return &objects_[it->second];
  }

  template <class Int>
  Int integerFor(const UserInfoField& f, const Prim& p) {
    constexpr auto lo = std::numeric_limits<Int>::min();
    constexpr auto hi = std::numeric_limits<Int>::max();
    if (!isInteger(p.type)) refuse("member " + quoted(f.name) + " holds a " + ptName(p.type) + ", not an integer");
    bool fits = false;
    Int out = 0;
    // Signed and unsigned values are compared apart, so that no negative number turns into a large
    // positive one. A UInt32 of 3000000000 is refused for a 32-bit field but fits a 64-bit one.
    if (isUnsigned(p.type)) {
      fits = p.u <= static_cast<std::uint64_t>(hi);
      if (fits) out = static_cast<Int>(p.u);
    } else {
      fits = p.s >= static_cast<std::int64_t>(lo) && p.s <= static_cast<std::int64_t>(hi);
      if (fits) out = static_cast<Int>(p.s);
    }
    if (!fits) refuse("member " + quoted(f.name) + " holds a value outside its range");
    const PT own = sizeof(Int) == 4 ? PT::Int32 : PT::Int64;
    // Another integer width is accepted as long as the value fits; the note only tells that the
    // stream was not written in the usual way.
    if (p.type != own) note("member " + quoted(f.name) + " written as " + ptName(p.type));
    return out;
  }

  float floatFor(const UserInfoField& f, const Prim& p) {
    float out = 0;
    if (p.type == PT::Single) {
      out = p.f;
    } else if (p.type == PT::Double) {
      out = static_cast<float>(p.d);
      // Refuses a finite double that is too large for a float, such as 1e300. A double that was
      // already infinite passes on and is brought into range below.
      if (std::isfinite(p.d) && std::isinf(out))
        refuse("member " + quoted(f.name) + " holds a value beyond the float range");
      note("member " + quoted(f.name) + " written as Double");
    } else if (isInteger(p.type)) {
      out = isUnsigned(p.type) ? static_cast<float>(p.u) : static_cast<float>(p.s);
      note("member " + quoted(f.name) + " written as " + ptName(p.type));
    } else {
      refuse("member " + quoted(f.name) + " holds a " + ptName(p.type) + ", not a number");
    }
    // As the JSON text stores them: a timer at NaN never runs, like 0; an infinite one
    // never ends, like the largest float.
    if (std::isnan(out)) {
      note("member " + quoted(f.name) + " was NaN; read as 0");
      out = 0.0f;
    } else if (std::isinf(out)) {
      note("member " + quoted(f.name) + " was infinite; read as the largest float");
      // The sign is kept, so minus infinity becomes the lowest float.
      out = out > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    }
    return out;
  }

  // Checks the declared type first and the value second, as a member declared as Object may hold
  // anything. A misfit refuses the whole stream, while oddities with a clear meaning only leave a
  // note.
  void assign(userInfo& u, const UserInfoField& f, const MemberType& t, const Value& v) {
    const auto mismatch = [&] {
      refuse("member " + quoted(f.name) + " of type " + btName(t.bt) +
             (t.bt == BT::Primitive ? std::string(" ") + ptName(t.pt) : "") + " does not fit the record");
    };
    switch (f.kind()) {
      case UserInfoFieldKind::String: {
        if (t.bt != BT::String && t.bt != BT::Object) mismatch();
        if (v.tag == Value::Tag::Null) {
          note("member " + quoted(f.name) + " is null; initial value kept");
          return;
        }
        if (v.tag != Value::Tag::Ref) mismatch();
        // The lookup needs no test for null, since checkGraph() has found a target for every
        // reference.
        const Entry& e = *find(v.id);
        if (e.kind != Kind::String) refuse("member " + quoted(f.name) + " refers to an object that is no string");
        std::string s(text(e.a, e.b));
        if (repairUtf8(s)) note("member " + quoted(f.name) + " is not valid UTF-8; bad bytes replaced");
        // The member pointer is taken out by its type, so a new kind of field needs its own case
        // here as well as in the writer.
        u.*std::get<std::string userInfo::*>(f.member) = std::move(s);
        return;
      }
      case UserInfoFieldKind::Int32:
      case UserInfoFieldKind::Int64:
      case UserInfoFieldKind::Float: {
        if (t.bt != BT::Primitive && t.bt != BT::Object) mismatch();
        // A null or a reference in a number field is refused, unlike a null string or list, for
        // which there is a fallback.
        if (v.tag != Value::Tag::Prim) mismatch();
        if (f.kind() == UserInfoFieldKind::Int32) {
          u.*std::get<std::int32_t userInfo::*>(f.member) = integerFor<std::int32_t>(f, v.prim);
        } else if (f.kind() == UserInfoFieldKind::Int64) {
          u.*std::get<std::int64_t userInfo::*>(f.member) = integerFor<std::int64_t>(f, v.prim);
        } else {
          u.*std::get<float userInfo::*>(f.member) = floatFor(f, v.prim);
        }
        return;
      }
      case UserInfoFieldKind::IntArray: {
        if (t.bt != BT::PrimitiveArray && t.bt != BT::Object) mismatch();
        auto& a = u.*std::get<std::array<std::int32_t, kAchievementCount> userInfo::*>(f.member);
        if (v.tag == Value::Tag::Null) {
          note("member " + quoted(f.name) + " is null; twenty zeros kept");
          a.fill(0);
          return;
        }
        if (v.tag != Value::Tag::Ref) mismatch();
        const Entry& e = *find(v.id);
        // The kind is tested before anything else is used, since the other properties have a
        // meaning only for arrays of primitives.
        if (e.kind != Kind::PrimitiveArray || !e.oneDimension || !isInteger(e.element))
          refuse("member " + quoted(f.name) + " refers to an object that is no list of integers");
        // Bits past the end of a short array were never set, so the missing entries come out as 0
        // without a separate step.
        for (std::size_t i = 0; i < kAchievementCount; ++i) a[i] = (e.flags >> i) & 1u ? 1 : 0;
        if (e.length != static_cast<std::int32_t>(kAchievementCount)) {
          note("member " + quoted(f.name) + " has " + std::to_string(e.length) + " entries; " +
               (e.length > static_cast<std::int32_t>(kAchievementCount) ? "the first 20 kept" : "the rest set to 0"));
        }
        if (e.clamped) note("member " + quoted(f.name) + " holds entries other than 0 and 1; clamped");
        if (e.element != PT::Int32) note("member " + quoted(f.name) + " written as " + ptName(e.element));
        return;
      }
    }
  }

  userInfo buildRecord() {
    const Entry& root = *find(rootId_);
    // This must come before the layout is looked up: for a string, the same number is a place in
    // the input and not a layout index.
    if (root.kind != Kind::Class) refuse("the root object is no class");
    const ClassMeta& meta = metas_[root.a];
    if (!meta.record) refuse("the root object is of class " + quoted(meta.name) + ", not 'userInfo'");
    for (const std::string& n : meta.unknown) note("unknown member " + quoted(n) + " passed over");
    if (meta.unknownCount > meta.unknown.size())
      note(std::to_string(meta.unknownCount - meta.unknown.size()) + " more unknown members passed over");
    // Starts with the initial values, so a field the stream lacks, as in a save with fewer
    // members, keeps its default.
    userInfo u;
    // Goes in the order of the record's own fields, so the notes do not depend on the stream's
    // order. If assign() refuses one field, the record filled so far is dropped.
    for (std::size_t i = 0; i < userInfoFields.size(); ++i) {
      const auto& slot = rootValues_[i];
      if (!slot) {
        note("member " + quoted(userInfoFields[i].name) + " missing; initial value kept");
        continue;
      }
      assign(u, userInfoFields[i], slot->type, slot->value);
    }
    return u;
  }

  std::span<const std::uint8_t> bytes_;
  In in_;
  std::int32_t rootId_ = 0;
  // This grows while objects are nested, so code that reads on must hold an index into it and not
  // a reference.
  std::vector<Entry> objects_;
  // Sorted (id, entry) pairs once the stream is read.
  std::vector<std::pair<std::int32_t, std::uint32_t>> index_;
  // A deque keeps its elements in place when more are added at the end, which readMembers() needs
  // for the layout it is holding.
  std::deque<ClassMeta> metas_;
  // The layout of each class object, for records that reuse it.
  std::unordered_map<std::int32_t, std::uint32_t> metaOf_;
  std::unordered_set<std::int32_t> libraries_;
  // References (from, to) between objects.
  std::vector<std::pair<std::int32_t, std::int32_t>> edges_;
  // One place per field of the record, left empty when the root object does not have that member.
  std::array<std::optional<RootValue>, userInfoFields.size()> rootValues_{};
  std::size_t dropped_ = 0;
};

}  // namespace

std::vector<std::uint8_t> userInfoToNrbf(const userInfo& record, std::string_view libraryName) {
  // The root object and the library take the ids 1 and 2, so the strings and the array are
  // numbered from 3.
  constexpr std::int32_t kRootId = 1;
  constexpr std::int32_t kLibraryId = 2;
  Out w;
  w.bytes.reserve(1024);
  w.u8(rec::Header);
  w.i32(kRootId);
  // After the root id come a header number, which readHeader() passes over, and the version 1.0 as
  // two numbers, which it insists on.
  w.i32(-1);
  w.i32(1);
  w.i32(0);
  // The library comes before the class because the class record refers to it by id.
  w.u8(rec::BinaryLibrary);
  w.i32(kLibraryId);
  w.lps(libraryName);

  w.u8(rec::ClassWithMembersAndTypes);
  w.i32(kRootId);
  w.lps(kClassName);
  w.i32(static_cast<std::int32_t>(userInfoFields.size()));
  // Names, type bytes and extra type information are written in three separate passes, as the
  // format wants all of one sort before the next. All passes and the values below run over the
  // same table, which keeps them in step.
  for (const UserInfoField& f : userInfoFields) w.lps(f.name);
  for (const UserInfoField& f : userInfoFields) w.u8(static_cast<std::uint8_t>(binaryTypeOf(f.kind())));
  for (const UserInfoField& f : userInfoFields) {
    const BT bt = binaryTypeOf(f.kind());
    if (bt == BT::Primitive || bt == BT::PrimitiveArray) w.u8(static_cast<std::uint8_t>(primitiveTypeOf(f.kind())));
  }
  // This ends the description of the class; the member values follow directly, with no count or
  // marker between.
  w.i32(kLibraryId);

  // Ids in the order the objects are met: strings as they come, the array when its
  // member comes, its record after the class.
  std::int32_t nextId = 3;
  // Texts already written, with their ids. The keys are views into the record, which is not
  // changed while this runs.
  std::vector<std::pair<std::string_view, std::int32_t>> strings;
  std::int32_t arrayId = 0;
  for (const UserInfoField& f : userInfoFields) {
    switch (f.kind()) {
      case UserInfoFieldKind::String: {
        const std::string& s = record.*std::get<std::string userInfo::*>(f.member);
        // Equal texts are written once: if two fields both hold "abc" and the first got id 3, the
        // second becomes a reference to 3. The list is no longer than the number of string fields,
        // so a plain search will do.
        auto it = std::find_if(strings.begin(), strings.end(), [&](const auto& e) { return e.first == s; });
        if (it != strings.end()) {
          w.u8(rec::MemberReference);
          w.i32(it->second);
        } else {
          w.u8(rec::ObjectString);
          w.i32(nextId);
          w.lps(s);
          strings.emplace_back(s, nextId++);
        }
        break;
      }
      case UserInfoFieldKind::Int32:
        w.i32(record.*std::get<std::int32_t userInfo::*>(f.member));
        break;
      case UserInfoFieldKind::Int64:
        w.i64(record.*std::get<std::int64_t userInfo::*>(f.member));
        break;
      case UserInfoFieldKind::Float:
        w.f32(record.*std::get<float userInfo::*>(f.member));
        break;
      case UserInfoFieldKind::IntArray:
        // The array's id is given out now, although its record is written only after the class, so
        // this reference points forward in the stream.
        arrayId = nextId++;
        w.u8(rec::MemberReference);
        w.i32(arrayId);
        break;
    }
  }
  // Exactly one array record is written, with the entries of `achievements`. A second integer
  // array among the fields would need its own record here, or its reference would have no target.
  w.u8(rec::ArraySinglePrimitive);
  w.i32(arrayId);
  w.i32(static_cast<std::int32_t>(kAchievementCount));
  w.u8(static_cast<std::uint8_t>(PT::Int32));
  for (const std::int32_t v : record.achievements) w.i32(v);
  w.u8(rec::MessageEnd);
  // The move is spelled out because the result is a member of a local object and not the local
  // itself, so it would otherwise be copied.
  return std::move(w.bytes);
}

NrbfParse parseUserInfoNrbf(std::span<const std::uint8_t> bytes) {
  NrbfParse result;
  if (bytes.size() > kNrbfMaxInput) {
    result.error = "the stream is too large (" + std::to_string(bytes.size()) + " bytes)";
    return result;
  }
  Reader reader(bytes);
  try {
    result.record = reader.run();
    result.trailingBytes = reader.trailingBytes;
    if (result.trailingBytes > 0)
      reader.notes.push_back(std::to_string(result.trailingBytes) + " bytes after the end record are not read");
  } catch (const Refused& r) {
    result.record.reset();
    result.error = r.why;
  } catch (const std::bad_alloc&) {
    result.record.reset();
    result.error = "the stream needs more memory than there is";
  }
  reader.finishNotes();
  result.notes = std::move(reader.notes);
  return result;
}
