// The save record's JSON text (written by hand from the field table, read with a
// streaming reader so that floats come from their own text and 64-bit integers
// never pass through a double) and field access by name for scenarios.
#include "core/UserInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/FloatChars.h"
#include "engine/Format.h"

namespace {

using Json = nlohmann::json;

// Joins several lambdas into one callable by inheriting their call operators. Overload resolution
// on the member's type then picks the branch, so each use needs one branch for every field type.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
// Lets the type be deduced from the lambdas, whose own types cannot be written out.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Returns the text with its quotes and escapes. With the `replace` handler, bytes that are not
// valid UTF-8 become U+FFFD; the default handler would throw and the save would fail. Valid
// non-ASCII characters stay as they are.
std::string jsonString(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A float as JSON: non-finite values have no JSON form (see the header for why these
// stand-ins), and a point is added to whole numbers so that the sign of -0.0 survives.
void appendJsonFloat(std::string& out, float value) {
  if (std::isnan(value)) {
    value = 0.0f;
  } else if (std::isinf(value)) {
    value = value > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
  }
  const std::string text = eng::shortestText(value);
  out += text;
  // "5" becomes "5.0" and "-0" becomes "-0.0", while text with a point or an exponent is left
  // alone. Without the point, the JSON reader would deliver -0 as an integer, which has no
  // negative zero.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

template <class Int>
void appendInt(std::string& out, Int value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
  // out of room and its error code needs no check. It writes no terminating null, so the length
  // comes from `res.ptr`.
  char buf[24] = {};
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

std::string inQuotes(std::string_view name) {
  std::string out = "'";
  out += name;
  out += "'";
  return out;
}

// One JSON value as the streaming reader hands it over.
struct Scalar {
  // `type` tells which of the members below holds the value; the others stay zero or empty. `text`
  // only views the JSON reader's string, so it must be used or copied before the event returns.
  enum class Type { Null, Boolean, Integer, Unsigned, Float, String } type = Type::Null;
  int64_t integer = 0;
  uint64_t unsignedValue = 0;
  // The number's own text for floats, the value for strings.
  std::string_view text;
};

std::string describe(const Scalar& v) {
  switch (v.type) {
    case Scalar::Type::Null:
      return "null";
    case Scalar::Type::Boolean:
      return "a boolean";
    case Scalar::Type::String:
      return "a string";
    default:
      // Integer, Unsigned and Float share one wording, because the message is about the kind of
      // value and not its form.
      return "a number";
  }
}

const char* kindName(UserInfoFieldKind kind) {
  switch (kind) {
    case UserInfoFieldKind::String:
      return "a string";
    case UserInfoFieldKind::Int32:
      return "a 32-bit integer";
    case UserInfoFieldKind::Int64:
      return "a 64-bit integer";
    case UserInfoFieldKind::Float:
      return "a number";
    case UserInfoFieldKind::IntArray:
      return "a list of integers";
  }
  return "a value";
}

// Builds the record while the JSON reader walks the text. The record is flat: the root
// object, one list (achievements), and whatever an unknown key holds, which is skipped.
class RecordReader {
 public:
  // Filled in as the events arrive, so after a failure it may be half read. parseUserInfo hands it
  // out only when the whole text was accepted.
  userInfo record;
  std::string error;
  std::vector<std::string> notes;

  // The reader's event interface.
  bool null() { return scalar(Scalar{}); }
  // The value itself is dropped, since no field takes a boolean: a known field refuses it by type,
  // and an unknown key ignores it.
  bool boolean(bool) { return scalar(Scalar{Scalar::Type::Boolean, 0, 0, {}}); }
  bool number_integer(int64_t v) { return scalar(Scalar{Scalar::Type::Integer, v, 0, {}}); }
  bool number_unsigned(uint64_t v) { return scalar(Scalar{Scalar::Type::Unsigned, 0, v, {}}); }
  // Ignores the double and keeps the number's text. Going through the double would round a float
  // twice and would lose digits of a large whole number written with a point or an exponent.
  bool number_float(double, const std::string& text) {
    return scalar(Scalar{Scalar::Type::Float, 0, 0, text});
  }
  bool string(std::string& v) { return scalar(Scalar{Scalar::Type::String, 0, 0, v}); }
  bool binary(Json::binary_t&) { return fail("the record text holds binary data"); }

  // The size argument is only the reader's hint and is not used. Both kinds of container share
  // open() and close(), which keep the depth counters in step.
  bool start_object(size_t) { return open("an object"); }
  bool start_array(size_t) { return open("a list"); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    // Keys inside a skipped value are not fields of the record, even when they have the same name
    // as one.
    if (skipDepth_ > 0 || depth_ != 1) return true;
    field_ = findUserInfoField(name);
    if (field_ == nullptr) {
      note("unknown key " + inQuotes(name) + " ignored");
      return true;
    }
    // findUserInfoField returns a pointer into `userInfoFields`, so the difference is the field's
    // index there and also its slot in `seen_`.
    const size_t index = static_cast<size_t>(field_ - userInfoFields.data());
    // A repeat is only noted here. The later value wins because it is assigned over the earlier
    // one, and it must still be of the right type or the whole text is refused.
    if (seen_[index]) note("key " + inQuotes(name) + " given more than once; the last value kept");
    seen_[index] = true;
    return true;
  }

  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& ex) {
    return fail(std::string("the record text is not valid JSON: ") + ex.what());
  }

  // Notes for the keys that never came.
  void finish() {
    // Runs only after the text was read to its end. On a text that broke off, every key after the
    // break would be reported as missing.
    for (size_t i = 0; i < userInfoFields.size(); ++i) {
      if (!seen_[i]) note("key " + inQuotes(userInfoFields[i].name) + " missing; initial value kept");
    }
    // Added directly instead of through note(), which would count this line as one more dropped
    // note. The list can thus reach kMaxNotes + 1 entries.
    if (droppedNotes_ > 0) notes.push_back(std::to_string(droppedNotes_) + " more notes left out");
  }

 private:
  // Enough for every field to say something, bounded for hostile texts.
  static constexpr size_t kMaxNotes = 100;

  bool fail(std::string message) {
    // The first message wins. The false returned here passes up through the event and makes the
    // JSON reader stop.
    if (error.empty()) error = std::move(message);
    return false;
  }

  void note(std::string text) {
    if (notes.size() < kMaxNotes) {
      notes.push_back(std::move(text));
    } else {
      ++droppedNotes_;
    }
  }

  // Uses `field_` for the name, so it may be called only while a known field is waiting for its
  // value.
  bool fieldFail(const std::string& what) { return fail("field " + inQuotes(field_->name) + " " + what); }

  bool open(const char* what) {
    // Inside an unknown value both counters rise together, so the matching close() calls lead back
    // to depth 1. For {"x":{"a":[1]}} with x unknown, the depth goes 1, 2, 3 and the skip count 0,
    // 1, 2, and then both come down again.
    if (skipDepth_ > 0) {
      ++depth_;
      ++skipDepth_;
      return true;
    }
    if (depth_ == 0) {
      if (std::string_view(what) != "an object") return fail("the record text is not a JSON object");
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      // The container is the value of an unknown key: skipping starts here and ends when this same
      // container closes.
      if (field_ == nullptr) {
        ++depth_;
        skipDepth_ = 1;
        return true;
      }
      if (field_->kind() == UserInfoFieldKind::IntArray && std::string_view(what) == "a list") {
        ++depth_;
        inAchievements_ = true;
        achievementEntries_ = 0;
        // Cleared before the entries come, so a short list leaves zeros behind it, and a repeated
        // key does not keep entries of the earlier list.
        record.achievements.fill(0);
        return true;
      }
      return fieldFail(std::string("expects ") + kindName(field_->kind()) + ", found " + what);
    }
    // With nothing being skipped, depth 2 can only be the achievements list, so this is a
    // container nested in it.
    return fail("entry " + std::to_string(achievementEntries_) + " of 'achievements' is " + what +
                ", not an integer");
  }

  bool close() {
    --depth_;
    // `skipDepth_` reaches 0 when the unknown value's outermost container closes, and the next key
    // is then read as a field again.
    if (skipDepth_ > 0) {
      --skipDepth_;
      field_ = nullptr;
      return true;
    }
    if (inAchievements_) {
      inAchievements_ = false;
      // The counter includes entries past the twentieth that were not stored, so the note gives
      // the list's real length.
      if (achievementEntries_ > kAchievementCount) {
        note("'achievements' has " + std::to_string(achievementEntries_) +
             " entries; the first 20 kept");
      } else if (achievementEntries_ < kAchievementCount) {
        note("'achievements' has " + std::to_string(achievementEntries_) +
             " entries; the rest set to 0");
      }
      field_ = nullptr;
    }
    return true;
  }

  bool scalar(const Scalar& v) {
    // A scalar at depth 0 means the whole text is one bare value, such as 5 or null.
    if (depth_ == 0) return fail("the record text is not a JSON object");
    if (skipDepth_ > 0) return true;
    if (inAchievements_) return achievementEntry(v);
    if (field_ == nullptr) return true;
    // `field_` is cleared only after assign() because the failure messages and the type choice
    // need it.
    const bool ok = assign(v);
    field_ = nullptr;
    return ok;
  }

  bool achievementEntry(const Scalar& v) {
    // Counted before the entry is checked, also beyond the twentieth, because close() compares the
    // total with kAchievementCount.
    const size_t index = achievementEntries_++;
    // Only the sign matters once the entry is clamped to 0 or 1.
    int sign = 0;
    std::string shown;
    switch (v.type) {
      case Scalar::Type::Integer:
        sign = v.integer > 0 ? 1 : (v.integer < 0 ? -1 : 0);
        shown = std::to_string(v.integer);
        break;
      case Scalar::Type::Unsigned:
        sign = v.unsignedValue > 0 ? 1 : 0;
        shown = std::to_string(v.unsignedValue);
        break;
      case Scalar::Type::Float: {
        const auto decimal = eng::parseDecimal(v.text);
        // More digits than `pointExponent` means that some of them fall after the decimal point,
        // so the number has a fraction. Two digits with an exponent of 1 are refused; one digit
        // with an exponent of 1 is whole.
        if (!decimal || static_cast<int64_t>(decimal->digits.size()) > decimal->pointExponent) {
          return fail("entry " + std::to_string(index) + " of 'achievements' holds " +
                      std::string(v.text) + ", which is not a whole number");
        }
        // No digits at all stands for zero.
        sign = decimal->digits.empty() ? 0 : (decimal->negative ? -1 : 1);
        shown = std::string(v.text);
        break;
      }
      default:
        return fail("entry " + std::to_string(index) + " of 'achievements' is " + describe(v) +
                    ", not an integer");
    }
    // Entries past the twentieth are still checked for type above, so a string in position 25
    // refuses the text, but they are neither stored nor noted one by one.
    if (index >= kAchievementCount) return true;
    const int32_t flag = sign > 0 ? 1 : 0;
    // Only a plain 0 or 1 passes silently. A 7 is noted and read as 1, -3 is noted and read as 0,
    // and 1.0 is noted too because it was written as a float.
    const bool exact = (v.type == Scalar::Type::Integer || v.type == Scalar::Type::Unsigned) &&
                       shown == std::to_string(flag);
    if (!exact) {
      note("'achievements' entry " + std::to_string(index) + " was " + shown + "; read as " +
           std::to_string(flag));
    }
    record.achievements[index] = flag;
    return true;
  }

  // A JSON number as a whole number of type Int, or a failure that says why.
  template <class Int>
  bool readInteger(const Scalar& v, Int& out) {
    // Both limits are widened to 64 bits so that one comparison serves both integer sizes.
    constexpr auto lo = static_cast<int64_t>(std::numeric_limits<Int>::min());
    constexpr auto hi = static_cast<int64_t>(std::numeric_limits<Int>::max());
    const char* const range = sizeof(Int) == 4 ? "32-bit" : "64-bit";
    int64_t value = 0;
    bool writtenAsFloat = false;
    switch (v.type) {
      case Scalar::Type::Integer:
        value = v.integer;
        break;
      case Scalar::Type::Unsigned:
        // Numbers without a minus sign arrive as unsigned, so this is the usual path for positive
        // values. The test has to come before the cast, since a value above the signed 64-bit
        // range would turn negative. For a 32-bit field, 3000000000 is already refused here.
        if (v.unsignedValue > static_cast<uint64_t>(hi)) {
          return fieldFail("holds " + std::to_string(v.unsignedValue) + ", outside the " + range +
                           " range");
        }
        value = static_cast<int64_t>(v.unsignedValue);
        break;
      case Scalar::Type::Float: {
        const auto decimal = eng::parseDecimal(v.text);
        // Fractions are tested before the range so that each gets its own message. Integers too
        // long for 64 bits also arrive as Float, pass this test as whole, and are refused by the
        // conversion below.
        if (!decimal || static_cast<int64_t>(decimal->digits.size()) > decimal->pointExponent) {
          return fieldFail("holds " + std::string(v.text) + ", which is not a whole number");
        }
        const auto whole = eng::parseIntegralDecimal(v.text);
        if (!whole) {
          return fieldFail("holds " + std::string(v.text) + ", outside the " + range + " range");
        }
        value = *whole;
        writtenAsFloat = true;
        break;
      }
      default:
        return fieldFail(std::string("expects ") + kindName(field_->kind()) + ", found " +
                         describe(v));
    }
    // Catches negative integers below a 32-bit range and numbers such as 3e9 that fit 64 bits but
    // not the field. For a 64-bit field it cannot fail.
    if (value < lo || value > hi) {
      return fieldFail("holds " + std::to_string(value) + ", outside the " + range + " range");
    }
    if (writtenAsFloat) {
      note("field " + inQuotes(field_->name) + " written as " + std::string(v.text) +
           "; read as " + std::to_string(value));
    }
    out = static_cast<Int>(value);
    return true;
  }

  bool readFloat(const Scalar& v, float& out) {
    switch (v.type) {
      case Scalar::Type::Integer:
        // A whole number is accepted for a float field and rounded to the nearest float: 16777217
        // becomes 16777216, since a float has 24 significant bits. No note is made of it.
        out = static_cast<float>(v.integer);
        return true;
      case Scalar::Type::Unsigned:
        out = static_cast<float>(v.unsignedValue);
        return true;
      case Scalar::Type::Float: {
        // Parsed straight from the digits to float, so the value is rounded once.
        const auto value = eng::parseFloat(v.text);
        if (!value) return fieldFail("holds " + std::string(v.text) + ", beyond the float range");
        out = *value;
        return true;
      }
      default:
        return fieldFail(std::string("expects a number, found ") + describe(v));
    }
  }

  bool assign(const Scalar& v) {
    // The member's type selects the branch. A known field given null is refused in each of them,
    // and a refused value leaves the member as it was.
    return visitUserInfoField(
        *field_, record,
        Overloaded{
            [&](std::string& s) {
              if (v.type != Scalar::Type::String) {
                return fieldFail("expects a string, found " + describe(v));
              }
              // Has to copy, because `v.text` views a string that belongs to the JSON reader.
              s.assign(v.text);
              return true;
            },
            [&](int32_t& i) { return readInteger(v, i); },
            [&](int64_t& i) { return readInteger(v, i); },
            [&](float& f) { return readFloat(v, f); },
            [&](std::array<int32_t, kAchievementCount>&) {
              return fieldFail("expects a list of integers, found " + describe(v));
            },
        });
  }

  // One flag per entry of `userInfoFields`, in the same order. key() sets them, and finish()
  // reports those still false.
  std::array<bool, userInfoFields.size()> seen_{};
  // Containers open around the reader; the root object is depth 1.
  int depth_ = 0;
  // Above 0 while inside the value of an unknown key.
  int skipDepth_ = 0;
  // The known field whose value comes next at depth 1; null for an unknown key.
  const UserInfoField* field_ = nullptr;
  // Set from the opening of the achievements list to its end. While it is set, scalars go to
  // achievementEntry() instead of assign().
  bool inAchievements_ = false;
  size_t achievementEntries_ = 0;
  size_t droppedNotes_ = 0;
};

// "name" or "name[index]".
struct FieldPath {
  // Never null in a result of resolvePath. `index` is set only for a list field and is then below
  // kAchievementCount, so callers may use it without a check.
  const UserInfoField* field = nullptr;
  std::optional<size_t> index;
};

std::optional<FieldPath> resolvePath(std::string_view path) {
  FieldPath out;
  std::string_view name = path;
  if (!path.empty() && path.back() == ']') {
    const size_t open = path.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    // The closing bracket is the last character and `[` comes before it, so the length cannot go
    // below zero; "name[]" gives an empty view and is refused next.
    const std::string_view digits = path.substr(open + 1, path.size() - open - 2);
    // At most four digits, so the conversion below cannot overflow and its result needs no check.
    // Signs and blanks are refused, while leading zeros are accepted: [007] means entry 7.
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    size_t index = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), index);
    out.index = index;
    name = path.substr(0, open);
  }
  out.field = findUserInfoField(name);
  if (out.field == nullptr) return std::nullopt;
  if (out.index) {
    // Refuses an index on a plain field as well as one past the end, such as achievements[20].
    if (out.field->kind() != UserInfoFieldKind::IntArray || *out.index >= kAchievementCount) {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

const UserInfoField* findUserInfoField(std::string_view name) noexcept {
  // The match is exact, including case. The returned pointer refers to the table's own entry,
  // which RecordReader::key() relies on to work out the index.
  for (const UserInfoField& field : userInfoFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::string userInfoToJson(const userInfo& record) {
  std::string out;
  // Only spares the string some regrowth; a longer record still fits.
  out.reserve(1024);
  out.push_back('{');
  bool first = true;
  for (const UserInfoField& field : userInfoFields) {
    if (!first) out.push_back(',');
    first = false;
    out.push_back('"');
    // Names go out unescaped, so the field table may hold only names that need no JSON escape.
    out += field.name;
    out += "\":";
    // Visits each field with the type of its member, so a field added to the table is written
    // without a change here as long as its type has a branch.
    visitUserInfoField(field, record,
                       Overloaded{
                           [&](const std::string& s) { out += jsonString(s); },
                           [&](int32_t i) { appendInt(out, i); },
                           [&](int64_t i) { appendInt(out, i); },
                           [&](float f) { appendJsonFloat(out, f); },
                           [&](const std::array<int32_t, kAchievementCount>& a) {
                             out.push_back('[');
                             for (size_t i = 0; i < a.size(); ++i) {
                               if (i > 0) out.push_back(',');
                               appendInt(out, a[i]);
                             }
                             out.push_back(']');
                           },
                       });
  }
  out.push_back('}');
  return out;
}

UserInfoParse parseUserInfo(std::string_view text) {
  UserInfoParse result;
  RecordReader reader;
  bool ok = false;
  try {
    // Runs the whole parse, calling the reader's events as it goes. It also refuses anything but
    // white space after the root object. False means an event stopped it or the text is malformed.
    ok = Json::sax_parse(text.data(), text.data() + text.size(), &reader);
  } catch (const std::exception& ex) {
    // An exception thrown during the read becomes an ordinary refusal, replacing any earlier
    // message.
    reader.error = std::string("the record text could not be read: ") + ex.what();
    ok = false;
  }
  if (!ok || !reader.error.empty()) {
    result.error = reader.error.empty() ? "the record text could not be read" : reader.error;
    // Notes gathered before the failure are still handed over, but without the list of missing
    // keys.
    result.notes = std::move(reader.notes);
    return result;
  }
  // Must come before the notes are moved out, because it adds to them.
  reader.finish();
  result.record = std::move(reader.record);
  result.notes = std::move(reader.notes);
  return result;
}

std::optional<std::string> userInfoGet(const userInfo& record, std::string_view path) {
  const auto resolved = resolvePath(path);
  if (!resolved) return std::nullopt;
  // No range check is needed here, since resolvePath has already refused an index outside the
  // list.
  if (resolved->index) return std::to_string(record.achievements[*resolved->index]);
  return visitUserInfoField(
      *resolved->field, record,
      Overloaded{
          [](const std::string& s) { return s; },
          [](int32_t i) { return eng::formatInt(i); },
          [](int64_t i) { return eng::formatInt(i); },
          [](float f) { return eng::formatRoundTrip(f); },
          [](const std::array<int32_t, kAchievementCount>& a) {
            // Gives the whole list as text such as [0,1,0], a form that userInfoSet takes back.
            std::string out = "[";
            for (size_t i = 0; i < a.size(); ++i) {
              if (i > 0) out.push_back(',');
              out += std::to_string(a[i]);
            }
            out.push_back(']');
            return out;
          },
      });
}

bool userInfoSet(userInfo& record, std::string_view path, std::string_view value) {
  const auto resolved = resolvePath(path);
  if (!resolved) return false;
  if (resolved->index) {
    const auto entry = eng::parseInt32(value);
    if (!entry) return false;
    // Stored as given: the clamping to 0 or 1 belongs to the JSON reader, so a 7 set here stays 7.
    record.achievements[*resolved->index] = *entry;
    return true;
  }
  return visitUserInfoField(
      *resolved->field, record,
      Overloaded{
          [&](std::string& s) {
            s.assign(value);
            return true;
          },
          [&](int32_t& i) {
            const auto parsed = eng::parseInt32(value);
            // Text that does not parse leaves the member unchanged and the call returns false; the
            // 64-bit and float branches do the same.
            if (parsed) i = *parsed;
            return parsed.has_value();
          },
          [&](int64_t& i) {
            const auto parsed = eng::parseInt64(value);
            if (parsed) i = *parsed;
            return parsed.has_value();
          },
          [&](float& f) {
            const auto parsed = eng::parseFloat(value);
            if (parsed) f = *parsed;
            return parsed.has_value();
          },
          [&](std::array<int32_t, kAchievementCount>& a) {
            // With exceptions turned off, malformed text gives a discarded value, which is not an
            // array and so fails the next test. The length must match exactly here, while the
            // record reader fills or cuts a list.
            const Json list = Json::parse(value, nullptr, false);
            if (!list.is_array() || list.size() != kAchievementCount) return false;
            // Collected apart and copied only at the end, so a bad last entry leaves the record's
            // list untouched.
            std::array<int32_t, kAchievementCount> parsed{};
            for (size_t i = 0; i < kAchievementCount; ++i) {
              const Json& entry = list[i];
              // True for signed and unsigned integers alike, but not for 1.0, which the record
              // reader would accept.
              if (!entry.is_number_integer()) return false;
              if (entry.is_number_unsigned()) {
                // Fetched at full width and compared before narrowing. Read directly as 32 bits,
                // 4294967297 would wrap to 1 and be accepted.
                const auto u = entry.get<uint64_t>();
                if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
                parsed[i] = static_cast<int32_t>(u);
              } else {
                const auto s = entry.get<int64_t>();
                if (s < std::numeric_limits<int32_t>::min() ||
                    s > std::numeric_limits<int32_t>::max()) {
                  return false;
                }
                parsed[i] = static_cast<int32_t>(s);
              }
            }
            a = parsed;
            return true;
          },
      });
}

StoredRecordChoice chooseStoredRecord(const std::optional<std::string>& newest,
                                      const std::optional<std::string>& previous) {
  StoredRecordChoice c;
  const std::optional<std::string>* texts[2] = {&newest, &previous};
  std::string* problems[2] = {&c.newestProblem, &c.previousProblem};
  for (int i = 0; i < 2; ++i) {
    if (!*texts[i]) {
      *problems[i] = "no record";
      continue;
    }
    UserInfoParse p = parseUserInfo(**texts[i]);
    if (!p.record) {
      *problems[i] = p.error;
      continue;
    }
    c.record = std::move(p.record);
    c.notes = std::move(p.notes);
    c.from = i;
    return c;
  }
  return c;
}
