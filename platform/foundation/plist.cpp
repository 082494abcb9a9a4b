#include "foundation/plist.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <plist/plist.h>

#include "foundation/sandbox.h"

namespace fnd::plist {

namespace {
// libplist dates count from 2001-01-01.
constexpr double kReferenceDate = 978307200.0;
constexpr int kMaxDepth = 512;

struct Node {
  plist_t p = nullptr;
  explicit Node(plist_t n = nullptr) : p(n) {}
  ~Node() {
    if (p) plist_free(p);
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  plist_t release() {
    plist_t n = p;
    p = nullptr;
    return n;
  }
};

plist_t toNode(const Value& v, int depth) {
  if (depth > kMaxDepth) return nullptr;
  switch (v.type()) {
    case Value::value_t::string: return plist_new_string(v.get_ref<const std::string&>().c_str());
    case Value::value_t::boolean: return plist_new_bool(v.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer: return plist_new_uint(static_cast<std::uint64_t>(v.get<std::int64_t>()));
    case Value::value_t::number_unsigned: return plist_new_uint(v.get<std::uint64_t>());
    case Value::value_t::number_float: return plist_new_real(v.get<double>());
    case Value::value_t::binary: {
      if (isDate(v)) {
        double rel = *dateSeconds(v) - kReferenceDate;
        double sec = std::floor(rel);
        if (!(sec >= std::numeric_limits<std::int32_t>::min() && sec <= std::numeric_limits<std::int32_t>::max()))
          return nullptr;
        return plist_new_date(static_cast<std::int32_t>(sec), static_cast<std::int32_t>((rel - sec) * 1e6));
      }
      if (!isData(v)) return nullptr;
      const auto& b = v.get_binary();
      return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case Value::value_t::array: {
      Node arr(plist_new_array());
      for (const auto& item : v) {
        plist_t n = toNode(item, depth + 1);
        if (!n) return nullptr;
        plist_array_append_item(arr.p, n);
      }
      return arr.release();
    }
    case Value::value_t::object: {
      Node dict(plist_new_dict());
      for (const auto& [key, item] : v.items()) {
        plist_t n = toNode(item, depth + 1);
        if (!n) return nullptr;
        plist_dict_set_item(dict.p, key.c_str(), n);
      }
      return dict.release();
    }
    default: return nullptr;  // null, discarded
  }
}

std::optional<Value> fromNode(plist_t n, int depth) {
  if (!n || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(n)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(n, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      std::uint64_t u = 0;
      plist_get_uint_val(n, &u);
      // Negative integers are stored in two's complement.
      return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(n, &d);
      return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      std::uint64_t len = 0;
      const char* s = plist_get_string_ptr(n, &len);
      return Value(std::string(s ? s : "", s ? len : 0));
    }
    case PLIST_DATA: {
      std::uint64_t len = 0;
      const char* s = plist_get_data_ptr(n, &len);
      return makeData(std::string_view(s ? s : "", s ? len : 0));
    }
    case PLIST_DATE: {
      std::int32_t sec = 0, usec = 0;
      plist_get_date_val(n, &sec, &usec);
      return makeDate(kReferenceDate + sec + usec / 1e6);
    }
    case PLIST_UID: {
      std::uint64_t u = 0;
      plist_get_uid_val(n, &u);
      return Value(u);
    }
    case PLIST_ARRAY: {
      Value arr = Value::array();
      std::uint32_t count = plist_array_get_size(n);
      for (std::uint32_t i = 0; i < count; ++i) {
        auto item = fromNode(plist_array_get_item(n, i), depth + 1);
        if (!item) return std::nullopt;
        arr.push_back(std::move(*item));
      }
      return arr;
    }
    case PLIST_DICT: {
      Value dict = Value::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(n, &it);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(n, it, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        auto value = fromNode(item, depth + 1);
        if (!value || !key) {
          std::free(key);
          std::free(it);
          return std::nullopt;
        }
        dict[key] = std::move(*value);
        std::free(key);
      }
      std::free(it);
      return dict;
    }
    default: return std::nullopt;
  }
}
}  // namespace

Value makeData(std::string_view bytes) {
  return Value::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

bool isData(const Value& v) { return v.is_binary() && !v.get_binary().has_subtype(); }

std::string dataBytes(const Value& v) {
  if (!isData(v)) return {};
  const auto& b = v.get_binary();
  return std::string(b.begin(), b.end());
}

Value makeDate(double secondsSince1970) {
  std::vector<std::uint8_t> bytes(sizeof(double));
  std::memcpy(bytes.data(), &secondsSince1970, sizeof(double));
  return Value::binary(std::move(bytes), kDateSubtype);
}

bool isDate(const Value& v) {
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
    case Value::value_t::number_float: return true;
    case Value::value_t::binary: return isData(v) || isDate(v);
    case Value::value_t::array:
    case Value::value_t::object:
      for (const auto& item : v)
        if (!isPropertyList(item)) return false;
      return true;
    default: return false;
  }
}

std::optional<std::string> write(const Value& v, Format format) {
  Node root(toNode(v, 0));
  if (!root.p) return std::nullopt;
  char* out = nullptr;
  std::uint32_t len = 0;
  if (format == Format::Xml) {
    plist_to_xml(root.p, &out, &len);
    if (!out) return std::nullopt;
    std::string s(out, len);
    plist_to_xml_free(out);
    return s;
  }
  plist_to_bin(root.p, &out, &len);
  if (!out) return std::nullopt;
  std::string s(out, len);
  plist_to_bin_free(out);
  return s;
}

std::optional<Value> read(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  plist_t p = nullptr;
  auto len = static_cast<std::uint32_t>(bytes.size());
  if (plist_is_binary(bytes.data(), len)) plist_from_bin(bytes.data(), len, &p);
  else plist_from_xml(bytes.data(), len, &p);
  Node root(p);
  return fromNode(root.p, 0);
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
