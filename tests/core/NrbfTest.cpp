// The cloud copy's binary form: the exact bytes the writer lays out, every field
// through a write and a read, the other well-formed ways a stream may say the same
// record, and the streams a careful reader must refuse.
#include "core/Nrbf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/Services.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds streams byte by byte, straight from the format's description; it shares no
// code with the writer under test.
struct B {
  // The stream so far. The methods append to it and return *this, so a chain of calls reads in the
  // order of the bytes.
  Bytes b;
  // Keeps the low eight bits of v, so callers can pass plain int expressions.
  B& u8(int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  // Takes a 64-bit argument so that signed values and unsigned bit patterns both fit. The
  // conversion keeps the low 32 bits, written lowest byte first: -2 becomes FE FF FF FF.
  B& i32(std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) u8(static_cast<int>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  // Same byte order as i32, over eight bytes.
  B& i64(std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) u8(static_cast<int>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  // Writes the bit pattern, not a converted number: 0.5f is 0x3F000000 and goes out as 00 00 00
  // 3F. Negative zero and NaN keep their bits this way.
  B& f32(float v) { return i32(std::bit_cast<std::uint32_t>(v)); }
  B& f64(double v) { return i64(static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(v))); }
  // Writes a text with its length in front. The length counts UTF-8 bytes, not characters, and
  // goes out in groups of seven bits, lowest first, with the high bit set while more follow. 200
  // gives 0xC8 (0x48 with the high bit) and then 0x01.
  B& lps(std::string_view s) {
    std::size_t n = s.size();
    while (n >= 0x80) {
      u8(static_cast<int>((n & 0x7F) | 0x80));
      n >>= 7;
    }
    u8(static_cast<int>(n));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // Appends the bytes as they are, with no length or record type, so a test can splice in a
  // hand-made piece.
  B& raw(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  // In this helper and the ones below, the first byte is the record type: 0 header, 12 library, 6
  // string, 9 reference, 11 end. The root argument is the id of the object the reader must take as
  // the record.
  B& header(std::int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  // The default id 2 matches the default library id of classRecord, so a plain header().library()
  // is enough before a class record.
  B& library(std::int32_t id = 2, std::string_view name = "Lib") { return u8(12).i32(id).lps(name); }
  B& str(std::int32_t id, std::string_view s) { return u8(6).i32(id).lps(s); }
  // The id may belong to a record that comes later in the stream; several tests rely on that.
  B& ref(std::int32_t id) { return u8(9).i32(id); }
  B& end() { return u8(11); }
  // ArraySinglePrimitive of Int32.
  B& ints(std::int32_t id, const std::vector<std::int32_t>& v) {
    // The element count and the element type (8, Int32) come before the values, which carry no
    // type bytes of their own.
    u8(15).i32(id).i32(static_cast<std::int64_t>(v.size())).u8(8);
    for (auto x : v) i32(x);
    return *this;
  }
};

// A member of a class record: its name, BinaryType and the extra type byte
// (PrimitiveType for Primitive and PrimitiveArray; -1 for none).
struct M {
  std::string name;
  int bt;
  int pt = -1;
};
// Codes for M::bt. The codes on the next line go in M::pt; the two sets number different things,
// so they must not be mixed.
constexpr int kPrim = 0, kStr = 1, kObj = 2, kPrimArr = 7;
constexpr int kInt32 = 8, kInt64 = 9, kSingle = 11;

// ClassWithMembersAndTypes up to and including its library id (values follow).
B& classRecord(B& s, std::int32_t id, std::string_view name, const std::vector<M>& members, std::int32_t lib = 2) {
  // The format stores a class as columns: all the names, then all the type bytes, then the extra
  // bytes. Hence three passes over the members, not one.
  s.u8(5).i32(id).lps(name).i32(static_cast<std::int64_t>(members.size()));
  for (auto& m : members) s.lps(m.name);
  for (auto& m : members) s.u8(m.bt);
  for (auto& m : members)
    if (m.pt >= 0) s.u8(m.pt);
  // The library id closes the layout. The caller must append the values right after it, in the
  // order of members, or the reader takes one member's bytes for another's.
  return s.i32(lib);
}

NrbfParse parse(const Bytes& b) { return parseUserInfoNrbf(b); }

// Field by field with floats compared by their bits.
void expectSameBits(const userInfo& a, const userInfo& b) {
  // Equality alone isn't enough for floats, because -0.0f == 0.0f holds. The loop below compares
  // the bits as well.
  EXPECT_EQ(a, b);
  for (const UserInfoField& f : userInfoFields) {
    // The kind has to be checked first, since std::get throws if the field's member pointer is not
    // one to float.
    if (f.kind() != UserInfoFieldKind::Float) continue;
    const auto m = std::get<float userInfo::*>(f.member);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.*m), std::bit_cast<std::uint32_t>(b.*m)) << f.name;
  }
}

// The record's members as a player's build writes them, typed out here by hand.
const std::vector<M> kMembers = {
    {"Id", kStr},           {"userName", kStr},        {"buyToAds", kPrim, kInt32},
    {"planet1", kPrim, kInt32}, {"planet2", kPrim, kInt32}, {"planet3", kPrim, kInt32},
    {"planet4", kPrim, kInt32}, {"planet5", kPrim, kInt32}, {"tPlanet1", kPrim, kInt64},
    {"tPlanet2", kPrim, kInt64}, {"tPlanet3", kPrim, kInt64}, {"tPlanet4", kPrim, kInt64},
    {"tPlanet5", kPrim, kInt64}, {"gold", kPrim, kInt64},      {"cTouch", kPrim, kInt64},
    {"stone", kPrim, kInt64},    {"skin", kPrim, kInt64},      {"_inc", kPrim, kInt64},
    {"_pro", kPrim, kInt64},     {"_per", kPrim, kInt64},      {"_dim", kPrim, kInt64},
    {"putAura", kPrim, kInt32},  {"bossCount", kPrim, kInt32}, {"bgm", kPrim, kInt32},
    {"sft", kPrim, kInt32},      {"Ads1TIme", kPrim, kSingle}, {"Ads2TIme", kPrim, kSingle},
    {"Ads3Time", kPrim, kSingle}, {"adTime", kPrim, kSingle},  {"bossTime", kPrim, kSingle},
    {"d1Time", kPrim, kSingle},  {"d2Time", kPrim, kSingle},   {"PlayTime", kPrim, kSingle},
    {"wearAvater", kPrim, kInt32}, {"wearBullet", kPrim, kInt32}, {"tutorial", kPrim, kInt32},
    {"_Planet", kPrim, kInt32},  {"_pat1", kPrim, kInt32},     {"_pat2", kPrim, kInt32},
    {"_pat3", kPrim, kInt32},    {"_stageCount", kPrim, kInt32}, {"Relic", kPrim, kInt32},
    {"achievements", kPrimArr, kInt32}, {"NowStage", kStr},
};

// Typed out here instead of taken from the code under test, so a change of the name there fails a
// test. It is 70 bytes long, which fits in one length byte.
const std::string kLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// ---- the writer's exact layout ----------------------------------------------------

TEST(NrbfWrite, LaysOutTheKnownRecordByteForByte) {
  userInfo u;
  u.Id = "p1";
  u.userName = "p1";  // equal to Id: a reference to it
  u.planet1 = -2;
  u.gold = 0x0102030405060708;
  u.Ads1TIme = 0.5f;
  u.achievements[0] = 1;
  u.achievements[19] = 1;

  B want;
  // Header: record 0, root 1, header -1, version 1.0.
  want.raw({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  // Library 2 and its 70-byte name.
  want.raw({0x0C, 0x02, 0x00, 0x00, 0x00, 70});
  want.b.insert(want.b.end(), kLibrary.begin(), kLibrary.end());
  classRecord(want, 1, "userInfo", kMembers);
  // Ids 1 and 2 belong to the root and the library, so the first string gets 3. userName has the
  // same text and becomes a reference to 3.
  want.str(3, "p1").ref(3);
  for (int i = 0; i < 6; ++i) want.i32(i == 1 ? -2 : 0);  // buyToAds, planet1..5
  // The thirteen 64-bit members start with the five tPlanet counters, indexes 0 to 4, so index 5
  // is gold. Its value has eight different bytes, which shows up a wrong byte order.
  for (int i = 0; i < 13; ++i) want.i64(i == 5 ? 0x0102030405060708 : 0);  // tPlanet1.. _dim
  for (int i = 0; i < 4; ++i) want.i32(0);  // putAura..sft
  want.f32(0.5f);
  for (int i = 0; i < 6; ++i) want.f32(0.0f);
  want.f32(600.0f);  // PlayTime
  for (int i = 0; i < 9; ++i) want.i32(0);  // wearAvater..Relic
  // The member slot holds only a reference. The array itself follows the finished class record,
  // after NowStage has taken id 5.
  want.ref(4);       // achievements, the next id after the one string
  want.str(5, "Game");
  std::vector<std::int32_t> flags(20, 0);
  flags[0] = flags[19] = 1;
  want.ints(4, flags).end();

  const Bytes got = userInfoToNrbf(u, kLibrary);
  // The sizes must match before the loop, because it indexes both arrays with the same i.
  ASSERT_EQ(got.size(), want.b.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want.b[i]) << "first difference at byte " << i;
}

TEST(NrbfWrite, TheSettingNamesTheLibraryOfEarlierCloudCopies) {
  // The settings default and the constant are separate definitions, and both must give this text.
  EXPECT_EQ(GameSettings{}.nrbfLibraryName, kLibrary);
  EXPECT_EQ(kNrbfDefaultLibraryName, kLibrary);
}

TEST(NrbfWrite, LongTextsTakeAVarintLength) {
  userInfo u;
  u.userName = std::string(200, 'x');
  const Bytes got = userInfoToNrbf(u, "L");
  // "x" * 200 follows its id and the two length bytes 0xC8 0x01.
  B want;
  // The string record's id is 4 because Id, although empty here, has already taken 3.
  want.u8(6).i32(4).u8(0xC8).u8(0x01);
  // Built with an explicit size: the bytes contain zeros, and a C string would stop at the first
  // one.
  const std::string head(reinterpret_cast<const char*>(want.b.data()), want.b.size());
  const std::string all(reinterpret_cast<const char*>(got.data()), got.size());
  EXPECT_NE(all.find(head + std::string(200, 'x')), std::string::npos);
  ASSERT_TRUE(parse(got).record);
  EXPECT_EQ(parse(got).record->userName, u.userName);
}

// ---- write and read back ----------------------------------------------------------

struct RoundTrip {
  const char* what;
  // Changes a default userInfo for the case. The lambdas in the table capture nothing, so they
  // convert to plain function pointers.
  void (*prepare)(userInfo&);
};

const RoundTrip kRoundTrips[] = {
    {"initial record", [](userInfo&) {}},
    {"64-bit and 32-bit extremes",
     [](userInfo& u) {
       u.gold = std::numeric_limits<std::int64_t>::max();
       u.stone = std::numeric_limits<std::int64_t>::min();
       // The smallest positive integer a double can't hold, so a detour through double would turn
       // it into 2^53.
       u.cTouch = 9007199254740993;  // 2^53 + 1
       u.tPlanet1 = -1;
       u._inc = 1;
       // The two 32-bit halves differ and neither is zero, so a lost or swapped half is noticed.
       u._dim = 0x7FFFFFFF00000001;
       u.planet1 = std::numeric_limits<std::int32_t>::min();
       u.planet5 = std::numeric_limits<std::int32_t>::max();
       u.bossCount = 30;
       u.Relic = -7;
       u._stageCount = 1001;
     }},
    {"floats to the bit",
     [](userInfo& u) {
       // The smallest positive float. Code that flushes denormals to zero would lose it.
       u.Ads1TIme = std::numeric_limits<float>::denorm_min();
       // Equal to 0.0f under ==, so only the comparison by bits in expectSameBits can tell whether
       // the sign survived.
       u.Ads2TIme = -0.0f;
       u.Ads3Time = std::numeric_limits<float>::max();
       u.adTime = std::numeric_limits<float>::lowest();
       u.bossTime = std::numeric_limits<float>::min();
       u.d1Time = 0.1f;
       u.d2Time = 59.983334f;
       u.PlayTime = 1.17549421e-38f;  // largest denormal
     }},
    {"Korean and other texts",
     [](userInfo& u) {
       u.Id = "g-0001";
       u.userName = "플레이어 \"하나\"\n\t\\";
       u.NowStage = "Stage";
     }},
    {"all three strings equal",
     [](userInfo& u) {
       // One string record must serve three members, so the reader has to resolve two references
       // to the same id.
       u.Id = "같은";
       u.userName = "같은";
       u.NowStage = "같은";
     }},
    {"empty strings",
     [](userInfo& u) {
       u.Id = "";
       u.userName = "";
       u.NowStage = "";
     }},
    {"every achievement",
     [](userInfo& u) {
       u.achievements.fill(1);
       u.tutorial = 4;
       u._Planet = 1;
     }},
};

TEST(NrbfRoundTrip, EveryFieldComesBackToTheBit) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.what);
    userInfo u;
    c.prepare(u);
    const NrbfParse p = parse(userInfoToNrbf(u, kLibrary));
    // Stops at a failed parse, because the next line dereferences the record.
    ASSERT_TRUE(p.record) << p.error;
    expectSameBits(*p.record, u);
  }
}

TEST(NrbfRoundTrip, EachFieldLandsInItsOwnMember) {
  // A distinct value per field shows a value read into the wrong member.
  userInfo u;
  int n = 1;
  for (const UserInfoField& f : userInfoFields) {
    // The visitor gets a reference to the member with its real type, and the branches below choose
    // a value for that type.
    visitUserInfoField(f, u, [&](auto& v) {
      using T = std::decay_t<decltype(v)>;
      // The values grow with n. For n = 3 a string gets "s3", a float 3.25 (exact in binary), a
      // 64-bit integer 3 * 2^40 + 3 (both halves in use) and a 32-bit one 3000. What remains is
      // the achievements array, where a single flag is set, since its entries are only 0 or 1.
      if constexpr (std::is_same_v<T, std::string>) v = "s" + std::to_string(n);
      else if constexpr (std::is_same_v<T, float>) v = static_cast<float>(n) + 0.25f;
      else if constexpr (std::is_same_v<T, std::int64_t>) v = (std::int64_t{n} << 40) + n;
      else if constexpr (std::is_same_v<T, std::int32_t>) v = n * 1000;
      else v[static_cast<std::size_t>(n) % 20] = 1;
    });
    ++n;
  }
  const NrbfParse p = parse(userInfoToNrbf(u, kLibrary));
  ASSERT_TRUE(p.record) << p.error;
  expectSameBits(*p.record, u);
  // The writer's own output must be read without any remark. notes.front() is evaluated only when
  // the check fails, so there is a note to show.
  EXPECT_TRUE(p.notes.empty()) << p.notes.front();
}

TEST(NrbfRoundTrip, EqualStringsAreWrittenOnceAndReferenced) {
  userInfo u;
  u.Id = u.userName = u.NowStage = "같은";
  const Bytes same = userInfoToNrbf(u, "L");
  // The new text is also six bytes long, and Id and NowStage are still equal. Exactly one
  // reference therefore turns into a string record, and the stream grows by 12 - 5 = 7 bytes.
  u.userName = "다른";
  const Bytes differ = userInfoToNrbf(u, "L");
  const std::string s(same.begin(), same.end());
  // One string record of "같은" (6 bytes of UTF-8) and two references.
  EXPECT_EQ(s.find("같은"), s.rfind("같은"));
  // A reference (5 bytes) stands where a string record (1 + 4 + 1 + 6) would.
  EXPECT_EQ(differ.size(), same.size() + 12 - 5);
}

// ---- other well-formed streams --------------------------------------------------

TEST(NrbfRead, MembersInAnyOrderAndNumber) {
  // Reversed order, a member of another width, one unknown member holding an object,
  // most members missing.
  B s;
  s.header().library();
  // The values below must follow this order, not the order of the fields in userInfo.
  classRecord(s, 1, "userInfo",
              {{"NowStage", kStr},
               {"future", kObj},
               {"achievements", kPrimArr, kInt32},
               {"PlayTime", kPrim, kSingle},
               {"gold", kPrim, kInt32},
               {"bossCount", kPrim, kInt32},
               {"Id", kStr}});
  s.str(3, "Stage");
  // The value of "future", written in place. The reader must walk through the whole object,
  // including its string, to find where the next member starts, even though it keeps none of it.
  classRecord(s, 4, "Extra", {{"n", kPrim, kInt32}, {"text", kStr}}).i32(77).str(5, "ignored");
  // In member order: achievements refers ahead to array 6, PlayTime is 12.5, gold is a 32-bit -5
  // that has to widen with its sign, bossCount is 29, and Id refers back to string 3.
  s.ref(6).f32(12.5f).i32(-5).i32(29).ref(3);  // Id: the same string as NowStage
  s.ints(6, {1, 0, 1}).end();
  const NrbfParse p = parse(s.b);
  ASSERT_TRUE(p.record) << p.error;
  // Starts from the defaults, because members absent from the stream must keep their initial
  // values.
  userInfo want;
  want.NowStage = "Stage";
  want.Id = "Stage";
  want.PlayTime = 12.5f;
  want.gold = -5;
  want.bossCount = 29;
  want.achievements[0] = want.achievements[2] = 1;
  expectSameBits(*p.record, want);
  // The stream is accepted, but the reader must leave notes about what differed from the expected
  // layout.
  EXPECT_FALSE(p.notes.empty());
}

TEST(NrbfRead, StringsReferencedBeforeTheyAreWritten) {
  B s;
  s.header().library();
  classRecord(s, 1, "userInfo", {{"Id", kStr}, {"userName", kStr}, {"NowStage", kStr}});
  // None of these ids exists yet at this point. The reader can only resolve them after it has read
  // the strings below, so it must keep them pending.
  s.ref(9).ref(8).ref(9);
  s.str(8, "뒤에").str(9, "Stage").end();
  const NrbfParse p = parse(s.b);
  ASSERT_TRUE(p.record) << p.error;
  EXPECT_EQ(p.record->Id, "Stage");
  EXPECT_EQ(p.record->userName, "뒤에");
  EXPECT_EQ(p.record->NowStage, "Stage");
}

// One stream per variant of the format that says "gold 7, NowStage Stage".
struct Variant {
  const char* what;
  Bytes (*make)();
};

const Variant kVariants[] = {
    {"without member types",
     [] {
       B s;
       s.header().library();
       // Record type 3 gives names but no types. The reader has to know by itself that gold takes
       // eight bytes and that the other two members hold records.
       s.u8(3).i32(1).lps("userInfo").i32(3).lps("gold").lps("NowStage").lps("achievements").i32(2);
       s.i64(7).str(3, "Stage").ref(4).ints(4, {1}).end();
       return s.b;
     }},
    {"system class with member types",
     [] {
       B s;
       s.header();
       // Record type 4 has type bytes but no library id. Only gold has an extra byte, because the
       // string type needs none.
       s.u8(4).i32(1).lps("userInfo").i32(2).lps("gold").lps("NowStage").u8(kPrim).u8(kStr).u8(kInt64);
       s.i64(7).str(3, "Stage").end();
       return s.b;
     }},
    {"system class without member types",
     [] {
       B s;
       s.header();
       // Record type 2 leaves out both the types and the library id, so the values start right
       // after the names.
       s.u8(2).i32(1).lps("userInfo").i32(2).lps("gold").lps("NowStage");
       s.i64(7).str(3, "Stage").end();
       return s.b;
     }},
    {"root reusing an earlier layout",
     [] {
       B s;
       s.header(1).library();
       // An earlier userInfo (not the root) gives its layout to the root.
       classRecord(s, 7, "userInfo", {{"gold", kPrim, kInt64}, {"NowStage", kStr}}).i64(100).str(8, "Game");
       // Record type 1 holds only the new object's id (1) and the id whose layout it borrows (7),
       // then the values. The root must end up with gold 7, not the 100 of the earlier object.
       s.u8(1).i32(1).i32(7).i64(7).str(9, "Stage").end();
       return s.b;
     }},
    {"array written in place, as a binary array, boxed number",
     [] {
       B s;
       s.header().library();
       classRecord(s, 1, "userInfo", {{"gold", kObj}, {"NowStage", kObj}, {"achievements", kPrimArr, kInt32}});
       // The member is declared as an object, so the number arrives as a record of its own: type
       // 8, the primitive type, then the value.
       s.u8(8).u8(kInt64).i64(7);  // MemberPrimitiveTyped
       s.str(3, "Stage");
       // BinaryArray: single, rank 1, length 2, items Primitive Int32.
       s.u8(7).i32(4).u8(0).i32(1).i32(2).u8(kPrim).u8(kInt32).i32(1).i32(1);
       s.end();
       return s.b;
     }},
    {"libraries and objects between members, bytes after the end",
     [] {
       B s;
       s.header().library();
       classRecord(s, 1, "userInfo", {{"x", kObj}, {"gold", kPrim, kInt64}, {"y", kObj}, {"NowStage", kStr}});
       // A library record may stand in front of a member's value. It is not the value of x; the
       // Nested object after it is.
       s.library(5, "Other");
       classRecord(s, 6, "Nested", {{"a", kObj}}, 5);
       // The value of Nested's member: an object array of 300 entries. A short run gives 200
       // nulls, a long run 99 more, and the boxed float is the last entry. The runs must add up
       // exactly, or the bytes of gold would be read as an entry.
       s.u8(16).i32(10).i32(300).u8(13).u8(200).u8(14).i32(99).u8(8).u8(kSingle).f32(1.0f);  // nulls and a box
       s.i64(7);
       s.u8(17).i32(11).i32(2).u8(10).str(12, "z");  // a string array: a null and a string
       s.str(3, "Stage").end();
       // Two stray bytes behind the end record, which the reader must ignore.
       s.raw({0xDE, 0xAD});
       return s.b;
     }},
};

TEST(NrbfRead, OtherFormsOfTheSameRecord) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.what);
    const NrbfParse p = parse(v.make());
    ASSERT_TRUE(p.record) << p.error;
    EXPECT_EQ(p.record->gold, 7);
    EXPECT_EQ(p.record->NowStage, "Stage");
  }
}

TEST(NrbfRead, AchievementArraysOfAnotherLengthOrRange) {
  struct Case {
    std::vector<std::int32_t> entries;
    // What the twenty flags should be after the array is clamped and fitted to length.
    std::array<std::int32_t, 20> want;
  };
  std::array<std::int32_t, 20> firstAndLast{};
  firstAndLast[0] = firstAndLast[19] = 1;
  std::array<std::int32_t, 20> firstThree{};
  // From the entries 1, -1, 7: the -1 is clamped to 0 and the 7 to 1. The seventeen entries the
  // stream doesn't give stay 0.
  firstThree[0] = firstThree[2] = 1;
  std::vector<std::int32_t> long25(25, 0);
  long25[0] = 5;         // clamped to 1
  long25[1] = -3;        // clamped to 0
  long25[19] = 1;
  long25[24] = 1;        // beyond 20: dropped
  const Case cases[] = {
      {{}, {}},
      {{1, -1, 7}, firstThree},
      {long25, firstAndLast},
  };
  for (const Case& c : cases) {
    B s;
    s.header().library();
    // The array comes after the class record, so the member refers ahead to id 3.
    classRecord(s, 1, "userInfo", {{"achievements", kPrimArr, kInt32}}).ref(3).ints(3, c.entries).end();
    const NrbfParse p = parse(s.b);
    ASSERT_TRUE(p.record) << p.error;
    EXPECT_EQ(p.record->achievements, c.want) << c.entries.size() << " entries";
  }
}

TEST(NrbfRead, NullsKeepInitialValuesAndOddValuesReadAsTheStoreWouldHoldThem) {
  B s;
  s.header().library();
  classRecord(s, 1, "userInfo",
              {{"NowStage", kStr}, {"achievements", kPrimArr, kInt32}, {"adTime", kPrim, kSingle},
               {"bossTime", kPrim, kSingle}, {"d1Time", kObj}, {"userName", kStr}});
  s.u8(10).u8(10);  // NowStage and achievements null
  // NaN has no sensible number and must read as 0. Minus infinity must become the lowest finite
  // float.
  s.f32(std::numeric_limits<float>::quiet_NaN()).f32(-std::numeric_limits<float>::infinity());
  // A boxed Double. Narrowed to a float, 0.1 must give the same bits as 0.1f.
  s.u8(8).u8(6).f64(0.1);  // a Double for a float member
  // Neither 0xFF nor this 0xC0 can be part of valid UTF-8. Each must become one U+FFFD, bytes EF
  // BF BD, while the letters around them stay.
  s.str(3, std::string("a\xFF\xC0z"));
  s.end();
  const NrbfParse p = parse(s.b);
  ASSERT_TRUE(p.record) << p.error;
  EXPECT_EQ(p.record->NowStage, "Game");
  EXPECT_EQ(p.record->achievements, (std::array<std::int32_t, 20>{}));
  // Compared by bits, so that negative zero would not pass for zero.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(p.record->adTime), 0u);
  EXPECT_EQ(p.record->bossTime, std::numeric_limits<float>::lowest());
  EXPECT_EQ(p.record->d1Time, 0.1f);
  EXPECT_EQ(p.record->userName, "a\xEF\xBF\xBD\xEF\xBF\xBDz");
  // Read as the local store will hold it.
  const UserInfoParse again = parseUserInfo(userInfoToJson(*p.record));
  ASSERT_TRUE(again.record);
  // A second trip through JSON must change nothing: the values were already brought into the form
  // the store can hold.
  expectSameBits(*again.record, *p.record);
}

// ---- refused streams --------------------------------------------------------------

TEST(NrbfRefuse, EveryCutOfAWholeRecord) {
  userInfo u;
  u.Id = "g-1";
  u.userName = "이름";
  u.gold = 123;
  const Bytes full = userInfoToNrbf(u, kLibrary);
  ASSERT_TRUE(parse(full).record);
  // Tries each prefix from the empty one to the one that lacks only the last byte, the end record.
  // Even that last one must be refused, although all the fields are there.
  for (std::size_t n = 0; n < full.size(); ++n) {
    // The prefix is copied into a vector of its own, so the reader sees the cut as the end of its
    // input.
    const NrbfParse p = parse(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_FALSE(p.record) << "cut to " << n << " of " << full.size() << " bytes";
    EXPECT_FALSE(p.error.empty()) << n;
  }
}

struct Refusal {
  const char* what;
  // A piece of the error that says the stream was refused for this reason.
  const char* reason;
  Bytes (*make)();
};

// A userInfo whose only member is `m`, with `value` as its bytes.
Bytes oneMember(const M& m, const Bytes& value, const Bytes& after = {}) {
  B s;
  s.header().library();
  // The value bytes fill the member's slot, while the second argument lands behind the finished
  // object. That is the place for a string the member refers to, or for a second use of an id.
  classRecord(s, 1, "userInfo", {m}).raw(value).raw(after).end();
  return s.b;
}

const Refusal kRefusals[] = {
    {"no bytes", "no bytes", [] { return Bytes{}; }},
    {"no header", "stream header", [] { return B{}.library().end().b; }},
    // the format has one version, 1.0: a minor version of its own is no stream of it
    {"version 2.0", "version 2.0", [] { return B{}.u8(0).i32(1).i32(-1).i32(2).i32(0).end().b; }},
    {"version 1.1", "version 1.1", [] { return B{}.u8(0).i32(1).i32(-1).i32(1).i32(1).end().b; }},
    {"version 1.-1", "version 1.-1", [] { return B{}.u8(0).i32(1).i32(-1).i32(1).i32(-1).end().b; }},
    {"version 0.0", "version 0.0", [] { return B{}.u8(0).i32(1).i32(-1).i32(0).i32(0).end().b; }},
    {"another class at the root", "class 'UserInfo'",
     [] {
       B s;
       s.header().library();
       classRecord(s, 1, "UserInfo", {{"gold", kPrim, kInt64}}).i64(1).end();
       return s.b;
     }},
    {"a namespaced class at the root", "class 'Game.userInfo'",
     [] {
       B s;
       s.header().library();
       classRecord(s, 1, "Game.userInfo", {{"gold", kPrim, kInt64}}).i64(1).end();
       return s.b;
     }},
    {"a string at the root", "no class", [] { return B{}.header().str(1, "userInfo").end().b; }},
    {"the root never written", "missing", [] { return B{}.header(5).library().str(1, "x").end().b; }},
    {"a string length past the end", "ends inside", [] { return B{}.header().u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x07).end().b; }},
    {"a length of more than five bytes", "too large", [] { return B{}.header().u8(6).i32(1).u8(0x80).u8(0x80).u8(0x80).u8(0x80).u8(0x10).end().b; }},
    {"a huge member count", "members", [] { return B{}.header().library().u8(5).i32(1).lps("userInfo").i32(0x7FFFFFFF).end().b; }},
    {"a negative member count", "members", [] { return B{}.header().library().u8(5).i32(1).lps("userInfo").i32(-1).end().b; }},
    {"a huge array", "entries",
     [] { return oneMember({"achievements", kPrimArr, kInt32}, B{}.u8(15).i32(3).i32(0x7FFFFFFF).u8(kInt32).b); }},
    {"a binary array whose lengths multiply past any bound", "too many entries",
     [] {
       return oneMember({"achievements", kPrimArr, kInt32},
                        B{}.u8(7).i32(3).u8(2).i32(2).i32(0x10000).i32(0x10000).u8(kPrim).u8(kInt32).b);
     }},
    {"a run of nulls past the array's end", "run of nulls",
     [] { return oneMember({"x", kObj}, B{}.u8(16).i32(3).i32(2).u8(14).i32(3).b); }},
    {"a reference to the root from its array member", "refers back",
     [] { return oneMember({"achievements", kPrimArr, kInt32}, B{}.ref(1).b); }},
    {"a reference to the root from its string member", "refers back",
     [] { return oneMember({"Id", kStr}, B{}.ref(1).b); }},
    {"an object referring to itself", "refers back",
     [] {
       B s;
       s.header().library();
       classRecord(s, 1, "userInfo", {{"x", kObj}}).ref(3);
       classRecord(s, 3, "Loop", {{"self", kObj}}).ref(3).end();
       return s.b;
     }},
    {"two objects referring to each other", "refers back",
     [] {
       B s;
       s.header().library();
       classRecord(s, 1, "userInfo", {{"x", kObj}}).ref(3);
       classRecord(s, 3, "A", {{"b", kObj}}).ref(4);
       classRecord(s, 4, "B", {{"a", kObj}}).ref(3).end();
       return s.b;
     }},
    {"a reference to nothing", "no object of the stream", [] { return oneMember({"Id", kStr}, B{}.ref(42).b); }},
    {"a reference to a library", "no object of the stream", [] { return oneMember({"Id", kStr}, B{}.ref(2).b); }},
    {"an id used twice", "reuses id", [] { return oneMember({"Id", kStr}, B{}.ref(3).b, B{}.str(3, "a").str(3, "b").b); }},
    {"an object with the library's id", "reuses id", [] { return oneMember({"Id", kStr}, B{}.str(2, "a").b); }},
    {"an unknown record type", "unknown record type", [] { return B{}.header().library().u8(18).end().b; }},
    {"record type 99", "unknown record type", [] { return B{}.header().library().u8(99).end().b; }},
    {"a method call", "method call", [] { return B{}.header().u8(21).i32(0).end().b; }},
    {"an unknown member type", "unknown member type", [] { return oneMember({"gold", 8}, Bytes{}); }},
    {"primitive type 4", "unknown primitive type", [] { return oneMember({"gold", kPrim, 4}, B{}.i64(1).b); }},
    {"primitive type String inline", "where a value belongs", [] { return oneMember({"Id", kPrim, 18}, B{}.lps("x").b); }},
    {"a string where gold belongs", "does not fit", [] { return oneMember({"gold", kStr}, B{}.str(3, "1").b); }},
    {"a number where a text belongs", "does not fit", [] { return oneMember({"Id", kPrim, kInt32}, B{}.i32(1).b); }},
    {"a boxed number where a text belongs", "where a member of type String", [] { return oneMember({"Id", kStr}, B{}.u8(8).u8(kInt32).i32(1).b); }},
    {"a boxed text where a number belongs", "does not fit", [] { return oneMember({"gold", kObj}, B{}.str(3, "1").b); }},
    {"a list of texts for the achievements", "no list of integers",
     [] { return oneMember({"achievements", kObj}, B{}.u8(17).i32(3).i32(1).str(4, "1").b); }},
    {"a string for the achievements", "no list of integers", [] { return oneMember({"achievements", kObj}, B{}.ref(3).b, B{}.str(3, "x").b); }},
    {"an array of floats for the achievements", "no list of integers",
     [] { return oneMember({"achievements", kPrimArr, kSingle}, B{}.u8(15).i32(3).i32(1).u8(kSingle).f32(1).b); }},
    {"a value beyond a 32-bit member", "outside its range", [] { return oneMember({"bossCount", kPrim, kInt64}, B{}.i64(1LL << 31).b); }},
    {"a value beyond a 64-bit member", "outside its range", [] { return oneMember({"gold", kPrim, 16}, B{}.i64(-1).b); }},
    {"a double beyond the float range", "float range", [] { return oneMember({"adTime", kPrim, 6}, B{}.f64(1e300).b); }},
    {"a Boolean for a number", "not an integer", [] { return oneMember({"gold", kPrim, 1}, B{}.u8(1).b); }},
    {"a class of unknown members without types", "without its type",
     [] { return B{}.header().library().u8(3).i32(1).lps("userInfo").i32(1).lps("mystery").i32(2).i32(0).end().b; }},
    {"a class naming a library never defined", "not defined",
     [] {
       B s;
       s.header();
       classRecord(s, 1, "userInfo", {{"gold", kPrim, kInt64}}, 9).i64(1).end();
       return s.b;
     }},
    {"a layout reused from nothing", "no earlier class", [] { return B{}.header().u8(1).i32(1).i32(5).end().b; }},
    {"more libraries than any stream names", "libraries",
     [] {
       B s;
       s.header();
       for (int i = 0; i < 1100; ++i) s.library(100 + i, "L");
       return s.end().b;
     }},
    {"a second header", "second stream header", [] { return B{}.header().header().end().b; }},
    {"a reference outside any object", "outside any object", [] { return B{}.header().ref(1).end().b; }},
    {"no end record", "end record",
     [] {
       B s;
       s.header().library();
       classRecord(s, 1, "userInfo", {{"gold", kPrim, kInt64}}).i64(1);
       return s.b;
     }},
    {"objects nested beyond the bound", "nested deeper",
     [] {
       B s;
       s.header().library();
       classRecord(s, 1, "userInfo", {{"x", kObj}});
       for (int i = 0; i < kNrbfMaxDepth + 2; ++i) classRecord(s, 10 + i, "N", {{"x", kObj}});
       s.u8(10);
       return s.end().b;
     }},
};

TEST(NrbfRefuse, MalformedAndHostileStreams) {
  for (const Refusal& r : kRefusals) {
    // Names the row in any failure message. The checks below don't stop the loop, so one run
    // reports all the rows that fail.
    SCOPED_TRACE(r.what);
    const NrbfParse p = parse(r.make());
    EXPECT_FALSE(p.record);
    EXPECT_NE(p.error.find(r.reason), std::string::npos) << p.error;
  }
}

// A whole record with bytes after its end record stands (a saved game may come back in
// a longer buffer), and the reader says how many it passed over, for a tool that checks
// files whole to refuse.
TEST(NrbfRead, BytesAfterTheEndRecordAreCountedAndNoted) {
  userInfo u;
  u.gold = 7;
  const Bytes whole = userInfoToNrbf(u, kLibrary);
  const struct {
    Bytes after;
  } cases[] = {{{}}, {{0x00}}, {{0x0B}}, {{'{', '}', '\n'}}, {Bytes(300, 0xAB)}};
  for (const auto& c : cases) {
    Bytes b = whole;
    b.insert(b.end(), c.after.begin(), c.after.end());
    const NrbfParse p = parse(b);
    SCOPED_TRACE(c.after.size());
    ASSERT_TRUE(p.record) << p.error;
    EXPECT_EQ(p.record->gold, 7);
    EXPECT_EQ(p.trailingBytes, c.after.size());
    const bool noted = std::any_of(p.notes.begin(), p.notes.end(), [](const std::string& n) {
      return n.find("after the end record") != std::string::npos;
    });
    EXPECT_EQ(noted, !c.after.empty());
  }
}

TEST(NrbfRefuse, InputsBeyondTheBound) {
  userInfo u;
  Bytes b = userInfoToNrbf(u, kLibrary);
  // Pads a valid record with zeros to one byte over the limit. Bytes after the end record are
  // otherwise ignored, so the size is the only reason to refuse this input.
  b.resize(kNrbfMaxInput + 1, 0);
  EXPECT_FALSE(parse(b).record);
}

TEST(NrbfRefuse, NestingJustInsideTheBoundIsRead) {
  B s;
  s.header().library();
  classRecord(s, 1, "userInfo", {{"x", kObj}, {"gold", kPrim, kInt64}});
  // The root is one level and the loop adds kNrbfMaxDepth - 1, which gives exactly kNrbfMaxDepth
  // objects inside one another.
  for (int i = 0; i < kNrbfMaxDepth - 1; ++i) classRecord(s, 10 + i, "N", {{"x", kObj}});
  // The null closes the innermost object and with it all the nested ones, since x is their only
  // member. The 3 is then the root's gold, so the reader must come back from the deepest level to
  // the right place.
  s.u8(10).i64(3).end();
  const NrbfParse p = parse(s.b);
  ASSERT_TRUE(p.record) << p.error;
  EXPECT_EQ(p.record->gold, 3);
}

}  // namespace
