// The binary property-list form ("bplist00"): writer and a reader that checks every offset,
// reference, length and count against the input before it uses it.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "foundation/plist_codec.h"

namespace fnd::plist::detail {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
// Six zero bytes, the two widths in one byte apiece, then object count, top object and table
// offset in eight bytes apiece: 6 + 2 + 24.
constexpr std::size_t kTrailerSize = 32;
constexpr auto kMaxSigned64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Bytes needed to hold `n` as an unsigned integer (1, 2, 4 or 8).
unsigned widthFor(std::uint64_t n) { return n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x100000000ULL ? 4 : 8; }

void appendBigEndian(std::string& out, std::uint64_t v, unsigned width) {
  // Highest byte first. Bits above the width are dropped silently, so the caller must pass a width
  // that holds the value.
  for (unsigned i = width; i-- > 0;) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Works in two passes: flatten numbers the objects into a flat list, then write emits them in that
// order while their offsets are noted. The numbering comes first because containers store member
// numbers, whose width depends on the object count. The list points into the source value, which
// must stay alive and unchanged until document returns. One writer makes one document.
class BinaryWriter {
 public:
  explicit BinaryWriter(std::string* error) : error_(error) {}

  std::optional<std::string> document(const Value& v) {
    if (!flatten(v, 0)) return std::nullopt;
    refWidth_ = widthFor(objects_.size());
    out_ = kBinaryMagic;
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const auto& object : objects_) {
      offsets.push_back(out_.size());
      if (!write(object)) return std::nullopt;
    }
    std::uint64_t tableOffset = out_.size();
    // The table starts after the last object, so a width that holds its offset holds the offset of
    // any object too.
    unsigned offsetWidth = widthFor(tableOffset);
    for (auto offset : offsets) appendBigEndian(out_, offset, offsetWidth);
    out_.append(6, '\0');
    out_ += static_cast<char>(offsetWidth);
    out_ += static_cast<char>(refWidth_);
    appendBigEndian(out_, objects_.size(), 8);
    appendBigEndian(out_, 0, 8);  // the top object
    appendBigEndian(out_, tableOffset, 8);
    return std::move(out_);
  }

 private:
  // One object of the file: a text (value == nullptr) or another value; containers list the
  // numbers of their members (a dictionary: its keys, then its values).
  struct Object {
    const Value* value = nullptr;
    std::string_view key;
    std::vector<std::uint64_t> refs;
  };

  bool fail(std::string why) {
    if (error_) *error_ = std::move(why);
    return false;
  }

  // Numbers the objects depth first; equal texts are stored once. `depth`: the arrays and
  // dictionaries around `v`.
  std::optional<std::uint64_t> flatten(const Value& v, int depth) {
    // Checked before the recursion goes deeper, so the nesting limit bounds the stack as well. A
    // scalar inside the deepest permitted container is still accepted.
    if (v.is_structured() && !mayOpenContainer(depth)) {
      fail(kTooDeep);
      return std::nullopt;
    }
    if (v.is_string()) return text(v.get_ref<const std::string&>());
    // The container takes its number before its members do. Its references are filled in
    // afterwards by index, since the recursion can grow objects_ and move its elements.
    std::uint64_t index = objects_.size();
    objects_.push_back({&v, {}, {}});
    if (v.is_array()) {
      std::vector<std::uint64_t> refs;
      refs.reserve(v.size());
      for (const auto& item : v) {
        auto ref = flatten(item, depth + 1);
        if (!ref) return std::nullopt;
        refs.push_back(*ref);
      }
      objects_[index].refs = std::move(refs);
    } else if (v.is_object()) {
      std::vector<std::uint64_t> refs;
      refs.reserve(v.size() * 2);
      // Keys are numbered before the values and share numbers with equal texts: {a: 1, b: "a"}
      // makes the dictionary 0, a 1, b 2 and the integer 3, with references 1, 2, 3, 1.
      for (const auto& [key, item] : v.items()) refs.push_back(text(key));
      for (const auto& [key, item] : v.items()) {
        auto ref = flatten(item, depth + 1);
        if (!ref) return std::nullopt;
        refs.push_back(*ref);
      }
      objects_[index].refs = std::move(refs);
    }
    return index;
  }

  std::uint64_t text(std::string_view s) {
    auto [it, added] = texts_.try_emplace(s, objects_.size());
    if (added) objects_.push_back({nullptr, s, {}});
    return it->second;
  }

  // A marker with its count: in the low four bits, or 0xF and an integer object after it.
  void header(std::uint8_t kind, std::uint64_t count) {
    // A 14-byte ASCII text starts with 0x5E, one of 20 bytes with 0x5F 0x10 0x14. Low bits of 15
    // mean that a count follows, so a count of 15 itself needs the long form.
    if (count < 15) {
      out_ += static_cast<char>(kind | count);
      return;
    }
    out_ += static_cast<char>(kind | 0xF);
    integer(count);
  }

  // The marker holds the width as a power of two: 300 becomes 0x11 0x01 0x2C. Eight-byte integers
  // are read back as signed, so v must not exceed kMaxSigned64.
  void integer(std::uint64_t v) {
    unsigned width = widthFor(v);
    out_ += static_cast<char>(0x10 | std::countr_zero(width));
    appendBigEndian(out_, v, width);
  }

  void real(std::uint8_t marker, double d) {
    out_ += static_cast<char>(marker);
    appendBigEndian(out_, std::bit_cast<std::uint64_t>(d), 8);
  }

  bool string(std::string_view s) {
    bool ascii = true;
    // One byte outside ASCII turns the whole text into UTF-16; an empty text stays in the ASCII
    // form.
    for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
      header(0x50, s.size());
      out_ += s;
      return true;
    }
    std::u16string units;
    for (std::size_t i = 0; i < s.size();) {
      auto cp = nextUtf8(s, i);
      if (!cp) return fail("text is not UTF-8");
      if (*cp >= 0x10000) {
        // U+1F600 leaves 0xF600 after the subtraction, which splits into 0xD83D and 0xDE00. The
        // count written below is in these units, so the pair counts as two.
        units += static_cast<char16_t>(0xD800 + ((*cp - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(*cp);
      }
    }
    header(0x60, units.size());
    for (char16_t u : units) appendBigEndian(out_, u, 2);
    return true;
  }

  bool write(const Object& object) {
    if (!object.value) return string(object.key);
    const Value& v = *object.value;
    switch (v.type()) {
      case Value::value_t::boolean:
        out_ += static_cast<char>(v.get<bool>() ? 0x09 : 0x08);
        return true;
      case Value::value_t::number_integer: {
        auto i = v.get<std::int64_t>();
        if (i >= 0) {
          integer(static_cast<std::uint64_t>(i));
        } else {
          // Negative numbers take eight bytes whatever their size, because shorter integers are
          // read as unsigned: a one-byte -1 would come back as 255.
          out_ += static_cast<char>(0x13);
          appendBigEndian(out_, static_cast<std::uint64_t>(i), 8);
        }
        return true;
      }
      case Value::value_t::number_unsigned: {
        auto u = v.get<std::uint64_t>();
        if (u <= kMaxSigned64) {
          integer(u);
        } else {
          // Above the signed range: a 16-byte integer, so that no reader sees it negative.
          out_ += static_cast<char>(0x14);
          appendBigEndian(out_, 0, 8);
          appendBigEndian(out_, u, 8);
        }
        return true;
      }
      case Value::value_t::number_float:
        real(0x23, v.get<double>());
        return true;
      case Value::value_t::binary: {
        // Dates are tested first, as they are binary values too; what is left must be plain data.
        // A date of 978307200 is stored as 0.
        if (auto seconds = dateSeconds(v)) {
          if (!std::isfinite(*seconds)) return fail("a date must be a finite time");
          real(0x33, *seconds - kReferenceDate);
          return true;
        }
        if (!isData(v)) return fail("a binary value of a foreign kind is not a property-list value");
        const auto& bytes = v.get_binary();
        header(0x40, bytes.size());
        out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
      }
      case Value::value_t::array:
      case Value::value_t::object:
        header(v.is_array() ? 0xA0 : 0xD0, v.size());
        for (auto ref : object.refs) appendBigEndian(out_, ref, refWidth_);
        return true;
      default:
        return fail("null is not a property-list value");
    }
  }

  std::string* error_;
  std::vector<Object> objects_;
  // Views of texts in the source value, mapped to their object numbers.
  std::unordered_map<std::string_view, std::uint64_t> texts_;
  unsigned refWidth_ = 1;
  std::string out_;
};

// document checks the trailer, then object follows references from the top object down and builds
// the values on the way back. A failure at any depth ends the whole read with no value. Three
// things bound the work: positions are checked against the start of the offset table, containers
// against the nesting limit, and the built values against a budget.
class BinaryReader {
 public:
  BinaryReader(std::string_view b, std::string* error) : b_(b), error_(error) {}

  std::optional<Value> document() {
    // At least 41 bytes, so the trailer can be located and read without stepping outside the
    // input.
    if (b_.size() < kBinaryMagic.size() + 1 + kTrailerSize || b_.substr(0, kBinaryMagic.size()) != kBinaryMagic)
      return fail("not a binary property list");
    std::size_t trailer = b_.size() - kTrailerSize;
    offsetWidth_ = byte(trailer + 6);
    refWidth_ = byte(trailer + 7);
    std::uint64_t count = bigEndian(trailer + 8, 8);
    std::uint64_t top = bigEndian(trailer + 16, 8);
    std::uint64_t table = bigEndian(trailer + 24, 8);
    // Must come before the next test, which divides by the offset width.
    if (offsetWidth_ < 1 || offsetWidth_ > 8 || refWidth_ < 1 || refWidth_ > 8) return fail("bad trailer");
    // Dividing the table's room by the entry width avoids the overflow that multiplying a huge
    // count could cause. Once this passes, the table entry of any object numbered below count lies
    // before the trailer.
    if (table < kBinaryMagic.size() + 1 || table > trailer || count == 0 || count > (trailer - table) / offsetWidth_ ||
        top >= count)
      return fail("bad trailer");
    table_ = static_cast<std::size_t>(table);
    objectCount_ = count;
    // Shared objects are copied where they are used: a file of references to references could
    // otherwise unfold into more values than memory holds.
    budget_ = (std::uint64_t{16} << 20) + 64 * std::uint64_t{b_.size()};
    return object(top, 0);
  }

 private:
  std::nullopt_t fail(std::string why) {
    if (error_ && !failed_) *error_ = "binary property list: " + why;
    failed_ = true;
    return std::nullopt;
  }

  // Neither this nor bigEndian checks bounds; the caller must do so first.
  std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(b_[at]); }
  std::uint64_t bigEndian(std::size_t at, unsigned width) const {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) v = (v << 8) | byte(at + i);
    return v;
  }
  // Whether `n` more bytes of object data follow `at` (objects end where the offset table starts).
  bool has(std::size_t at, std::uint64_t n) const { return at <= table_ && n <= table_ - at; }

  bool charge(std::uint64_t cost) {
    // Compared before subtracting, since the unsigned budget would wrap round.
    if (cost > budget_) return false;
    budget_ -= cost;
    return true;
  }

  // The count of the object at `at` (marker low bits, or an integer after the marker).
  std::optional<std::uint64_t> count(std::size_t& at, std::uint8_t low) {
    if (low != 0xF) return low;
    if (!has(at, 1)) return fail("truncated object");
    std::uint8_t marker = byte(at);
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) return fail("bad count");
    unsigned width = 1u << (marker & 0x0F);
    if (!has(at + 1, width)) return fail("truncated object");
    std::uint64_t n = bigEndian(at + 1, width);
    // Moves the caller's position to the first byte of the content. The count may still be as
    // large as 2^64 - 1, so the caller must bound it before use.
    at += 1 + width;
    return n;
  }

  std::optional<Value> integer(std::size_t at, std::uint8_t low) {
    if (low > 4) return fail("bad integer size");
    unsigned width = 1u << low;
    if (!has(at, width)) return fail("truncated object");
    // 1, 2 and 4 bytes are unsigned; 8 bytes are signed.
    if (low < 4) return Value(static_cast<std::int64_t>(bigEndian(at, width)));
    // 16 bytes, signed: within 64 bits either as an unsigned value or as a negative one.
    std::uint64_t high = bigEndian(at, 8), v = bigEndian(at + 8, 8);
    // A zero high half holds a non-negative number, returned as unsigned from 2^63 on.
    if (high == 0) return v <= kMaxSigned64 ? Value(static_cast<std::int64_t>(v)) : Value(v);
    // A high half of ones is a sign extension, which fits 64 bits just when the low half has its
    // top bit set: sixteen 0xFF bytes are -1.
    if (high == ~std::uint64_t{0} && v > kMaxSigned64) return Value(static_cast<std::int64_t>(v));
    return fail("integer beyond 64 bits");
  }

  std::optional<Value> utf16(std::size_t at, std::uint64_t units) {
    std::string out;
    out.reserve(units);
    for (std::uint64_t i = 0; i < units; ++i) {
      char32_t u = static_cast<char32_t>(bigEndian(at + 2 * i, 2));
      // D83D DE00 joins into 0x10000 + 0xF400 + 0x200 = U+1F600. A high surrogate at the end, or
      // before anything but a low one, falls through to the failure below.
      if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
        char32_t low = static_cast<char32_t>(bigEndian(at + 2 * (i + 1), 2));
        if (low >= 0xDC00 && low < 0xE000) {
          appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          ++i;
          continue;
        }
      }
      if (u >= 0xD800 && u < 0xE000) return fail("unpaired surrogate in text");
      appendUtf8(out, u);
    }
    return Value(std::move(out));
  }

  // `depth`: the arrays and dictionaries around the object.
  std::optional<Value> object(std::uint64_t ref, int depth) {
    if (ref >= objectCount_) return fail("object reference out of range");
    auto offset = bigEndian(table_ + static_cast<std::size_t>(ref) * offsetWidth_, offsetWidth_);
    // The marker byte must lie in the object area, after the magic and before the table.
    if (offset < kBinaryMagic.size() || offset >= table_) return fail("object offset out of range");
    auto at = static_cast<std::size_t>(offset);
    std::uint8_t marker = byte(at++), low = marker & 0x0F;
    switch (marker >> 4) {
      case 0x0:
        if (low == 0x8 || low == 0x9) return charge(sizeof(Value)) ? std::optional<Value>(low == 0x9) : tooBig();
        return fail(low == 0 ? "null is not a property-list value" : "unknown object type");
      case 0x1:
        if (!charge(sizeof(Value))) return tooBig();
        return integer(at, low);
      case 0x2:
        if (!charge(sizeof(Value))) return tooBig();
        if (low == 2 && has(at, 4)) return Value(std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(at, 4))));
        if (low == 3 && has(at, 8)) return Value(std::bit_cast<double>(bigEndian(at, 8)));
        return fail("bad real");
      case 0x3: {
        if (low != 3 || !has(at, 8)) return fail("bad date");
        if (!charge(sizeof(Value))) return tooBig();
        double seconds = std::bit_cast<double>(bigEndian(at, 8));
        if (!std::isfinite(seconds)) return fail("a date must be a finite time");
        return makeDate(seconds + kReferenceDate);
      }
      case 0x4:
      case 0x5: {
        auto n = count(at, low);
        if (!n) return std::nullopt;
        if (!has(at, *n)) return fail("truncated object");
        // The content is charged along with the value, because a long text shared by many
        // references is copied for each one.
        if (!charge(sizeof(Value) + *n)) return tooBig();
        std::string_view bytes = b_.substr(at, static_cast<std::size_t>(*n));
        if (marker >> 4 == 0x4) return makeData(bytes);
        for (char c : bytes)
          if (static_cast<unsigned char>(c) >= 0x80) return fail("byte above 0x7F in an ASCII text");
        return Value(std::string(bytes));
      }
      case 0x6: {
        auto n = count(at, low);
        if (!n) return std::nullopt;
        // The first test keeps *n * 2 from wrapping: 2^63 units would otherwise seem to need 0
        // bytes and pass.
        if (*n > table_ || !has(at, *n * 2)) return fail("truncated object");
        if (!charge(sizeof(Value) + *n * 2)) return tooBig();
        return utf16(at, *n);
      }
      case 0x8: {
        // A keyed archive's object number; read as an unsigned integer.
        if (low > 7 || !has(at, low + 1u)) return fail("bad UID");
        if (!charge(sizeof(Value))) return tooBig();
        // Here the low bits are the width minus one, not a power of two: 0x81 has two bytes.
        // Written again, the number becomes an ordinary integer.
        return Value(bigEndian(at, low + 1u));
      }
      case 0xA:
      case 0xD: {
        bool isDict = marker >> 4 == 0xD;
        // A container that refers to itself, directly or through others, is stopped here at the
        // latest.
        if (!mayOpenContainer(depth)) return fail(kTooDeep);
        auto n = count(at, low);
        if (!n) return std::nullopt;
        if (*n > table_ || !has(at, *n * refWidth_ * (isDict ? 2 : 1))) return fail("truncated object");
        // Pays for the container and a slot per member before memory is reserved; members are
        // charged again when they are read.
        if (!charge(sizeof(Value) * (*n + 1))) return tooBig();
        return isDict ? dict(at, *n, depth) : array(at, *n, depth);
      }
      default:
        return fail("unknown object type");
    }
  }

  std::optional<Value> array(std::size_t at, std::uint64_t n, int depth) {
    Value arr = Value::array();
    arr.get_ref<Value::array_t&>().reserve(static_cast<std::size_t>(n));
    for (std::uint64_t i = 0; i < n; ++i) {
      auto item = object(bigEndian(at + static_cast<std::size_t>(i) * refWidth_, refWidth_), depth + 1);
      if (!item) return std::nullopt;
      arr.push_back(std::move(*item));
    }
    return arr;
  }

  std::optional<Value> dict(std::size_t at, std::uint64_t n, int depth) {
    DictBuilder dict;
    dict.reserve(static_cast<std::size_t>(n));
    // The value references follow the n key references: with three pairs and two-byte references
    // they start at at + 6.
    std::size_t values = at + static_cast<std::size_t>(n) * refWidth_;
    for (std::uint64_t i = 0; i < n; ++i) {
      auto key = object(bigEndian(at + static_cast<std::size_t>(i) * refWidth_, refWidth_), depth + 1);
      if (!key) return std::nullopt;
      if (!key->is_string()) return fail("dictionary key is not a text");
      auto item = object(bigEndian(values + static_cast<std::size_t>(i) * refWidth_, refWidth_), depth + 1);
      if (!item) return std::nullopt;
      dict.add(std::move(key->get_ref<std::string&>()), std::move(*item));
    }
    return dict.take();
  }

  std::nullopt_t tooBig() { return fail("shared objects unfold into too many values"); }

  std::string_view b_;
  std::string* error_;
  unsigned offsetWidth_ = 1, refWidth_ = 1;
  std::size_t table_ = 0;
  std::uint64_t objectCount_ = 0;
  // Bytes of values that may still be built; a 1000-byte file starts with 16777216 + 64000.
  std::uint64_t budget_ = 0;
  bool failed_ = false;
};

}  // namespace

std::optional<std::string> writeBinary(const Value& v, std::string* error) { return BinaryWriter(error).document(v); }

// A fresh reader for each call, as the budget and the recorded failure belong to one document.
std::optional<Value> readBinary(std::string_view bytes, std::string* error) {
  return BinaryReader(bytes, error).document();
}

}  // namespace fnd::plist::detail
