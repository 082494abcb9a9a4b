/*
 * Holds the pieces that the property-list codecs share and the entry points around them. The first
 * half builds dictionaries, decodes and encodes UTF-8 and converts between seconds and calendar
 * times. The second half carries data and dates as binary values told apart by subtype, which the
 * binary codec uses to pick their stored form. Reading chooses a codec from the leading bytes,
 * writing from the requested format, and the file functions add the sandbox's file access.
 */
#include "foundation/plist.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "foundation/plist_codec.h"
#include "foundation/sandbox.h"

namespace fnd::plist {

namespace detail {

void DictBuilder::add(std::string key, Value value) {
  // Up to eight entries are compared one by one; from nine on the index answers, so by then it
  // must hold the position of each entry.
  if (entries_.size() <= kScanLimit) {
    for (auto& [k, v] : entries_)
      if (k == key) {
        v = std::move(value);
        return;
      }
  } else if (auto it = index_.find(std::string_view(key)); it != index_.end()) {
    entries_.begin()[*it].second = std::move(value);
    return;
  }
  // Appended directly: the map's own insertion would search every key again.
  entries_.emplace_back(std::move(key), std::move(value));
  // The ninth entry puts positions 0 to 8 into the index together; later ones add just their own.
  // Positions are hashed through entries_, so an entry must be appended before its position is
  // inserted.
  if (entries_.size() > kScanLimit + 1) {
    index_.insert(entries_.size() - 1);
  } else if (entries_.size() == kScanLimit + 1) {
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.insert(i);
  }
}

Value DictBuilder::take() {
  Value dict = Value::object();
  dict.get_ref<Value::object_t&>().swap(entries_);
  // The positions refer to entries that have just moved into the result, so they must go before
  // the builder is used again.
  index_.clear();
  return dict;
}

// The caller must keep pos below s.size(), since the first byte is read unchecked. On failure pos
// stays where it was.
std::optional<char32_t> nextUtf8(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || c > 0xF4 || s.size() - pos <= static_cast<std::size_t>(extra)) return std::nullopt;
  // Keeps the payload bits of the lead byte. E4 B8 AD gives 4, then 0x138, then 0x4E2D.
  char32_t cp = c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char t = byte(pos + static_cast<std::size_t>(i));
    if ((t & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (t & 0x3F);
  }
  // The smallest code point for each number of trailing bytes: C0 80 decodes to 0, below 0x80, and
  // is refused.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// Checks nothing: a surrogate would be encoded as it stands, so the caller must pass a valid code
// point.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr double kFirstCivilSecond = -62135596800.0;
constexpr double kLastCivilSecond = 253402300799.0;
}  // namespace

std::optional<CivilTime> civilTime(double secondsSince1970) {
  double whole = std::floor(secondsSince1970);
  if (!(whole >= kFirstCivilSecond && whole <= kLastCivilSecond)) return std::nullopt;  // also NaN
  auto s = static_cast<std::int64_t>(whole);
  std::int64_t days = s / kSecondsPerDay, rest = s % kSecondsPerDay;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 gives day 0 and rest
  // -1, which become day -1 and 86399, or 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  return CivilTime{static_cast<int>(ymd.year()),
                   static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day())),
                   static_cast<int>(rest / 3600),
                   static_cast<int>(rest / 60 % 60),
                   static_cast<int>(rest % 60)};
}

std::optional<double> secondsFromCivil(const CivilTime& t) {
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                                  std::chrono::day{static_cast<unsigned>(t.day)}};
  // The range checks above ignore month lengths; this one refuses 30 February, and 29 February
  // outside leap years.
  if (!ymd.ok()) return std::nullopt;
  std::int64_t days = std::chrono::sys_days{ymd}.time_since_epoch().count();
  return static_cast<double>(days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second);
}

}  // namespace detail

Value makeData(std::string_view bytes) { return Value::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end())); }

bool isData(const Value& v) { return v.is_binary() && !v.get_binary().has_subtype(); }

std::string dataBytes(const Value& v) {
  if (!isData(v)) return {};
  const auto& b = v.get_binary();
  return std::string(b.begin(), b.end());
}

// Keeps the double's bytes in the machine's own order; the binary codec converts them to the
// stored epoch and byte order.
Value makeDate(double secondsSince1970) {
  std::vector<std::uint8_t> bytes(sizeof(double));
  std::memcpy(bytes.data(), &secondsSince1970, sizeof(double));
  return Value::binary(std::move(bytes), kDateSubtype);
}

bool isDate(const Value& v) {
  // The size test is what lets dateSeconds copy exactly eight bytes.
  return v.is_binary() && v.get_binary().has_subtype() && v.get_binary().subtype() == kDateSubtype &&
         v.get_binary().size() == sizeof(double);
}

std::optional<double> dateSeconds(const Value& v) {
  if (!isDate(v)) return std::nullopt;
  double d = 0;
  std::memcpy(&d, v.get_binary().data(), sizeof(double));
  return d;
}

bool isPropertyList(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string:
    case Value::value_t::boolean:
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      return true;
    case Value::value_t::binary:
      return isData(v) || isDate(v);
    case Value::value_t::array:
    case Value::value_t::object:
      for (const auto& item : v)
        if (!isPropertyList(item)) return false;
      return true;
    default:
      return false;
  }
}

std::optional<std::string> write(const Value& v, Format format, std::string* error) {
  return format == Format::Xml ? detail::writeXml(v, error) : detail::writeBinary(v, error);
}

std::optional<Value> read(std::string_view bytes, std::string* error) {
  // Shorter input merely fails the comparison. The version digits are left to readBinary, so
  // another version is reported as a bad binary list and not tried as XML.
  if (bytes.substr(0, 6) == "bplist") return detail::readBinary(bytes, error);
  return detail::readXml(bytes, error);
}

bool writeFile(const std::filesystem::path& path, const Value& v, Format format) {
  auto bytes = write(v, format);
  return bytes && Sandbox::writeFileAtomically(path, *bytes);
}

std::optional<Value> readFile(const std::filesystem::path& path) {
  auto bytes = Sandbox::readFile(path);
  if (!bytes) return std::nullopt;
  return read(*bytes);
}

}  // namespace fnd::plist
