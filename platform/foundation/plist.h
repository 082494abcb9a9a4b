#pragma once
// Property lists in their XML, binary and old-style text (`{ key = value; }`) forms, through our
// own codecs. Values are fnd::Value; the two kinds JSON lacks are carried as binary values: raw
// data (no subtype) and dates (subtype kDateSubtype). Integers above 2^63 - 1 are unsigned values
// and stay unsigned in every form.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace fnd::plist {

inline constexpr std::uint64_t kDateSubtype = 0xDA7E;

// Raw bytes as a property-list data value.
Value makeData(std::string_view bytes);
bool isData(const Value& v);
// The bytes of a data value; empty for any other value.
std::string dataBytes(const Value& v);

// A date, as seconds since 1970 (UTC).
Value makeDate(double secondsSince1970);
bool isDate(const Value& v);
// Seconds since 1970 of a date value; nothing for any other value.
std::optional<double> dateSeconds(const Value& v);

// Whether `v` can be written as a property list: texts, numbers, booleans, dates, data, and
// arrays and dictionaries of them at any depth. Null (and JSON binary with a foreign subtype)
// cannot.
bool isPropertyList(const Value& v);

enum class Format { Xml, Binary };

// Writes `v` as a property list; nothing when `v` is not one or holds what the form cannot carry,
// with the reason in `error`. Texts must be UTF-8. Binary carries every text and any finite date.
// XML refuses control characters other than tab, line feed and carriage return, and U+FFFE and
// U+FFFF (no XML reader takes them); its dates are whole seconds in the years 1 to 9999.
std::optional<std::string> write(const Value& v, Format format = Format::Xml, std::string* error = nullptr);
// Reads an XML or binary property list (told apart by content). Nothing, with the reason in
// `error`, when it is malformed or holds what a value here cannot (null, sets, integers beyond 64
// bits, U+0000 in XML); no input ends the process.
std::optional<Value> read(std::string_view bytes, std::string* error = nullptr);

// File forms; the write is atomic (Sandbox::writeFileAtomically) and fails when `v` is not a
// property list or the file can't be written.
bool writeFile(const std::filesystem::path& path, const Value& v, Format format = Format::Xml);
std::optional<Value> readFile(const std::filesystem::path& path);

// The old-style text form, as the platform describes a dictionary:
//   {
//       count = 3;
//       name = "\"quoted\" text";
//       list = (
//           a,
//           "b c"
//       );
//   }
// Texts are quoted unless they are plain words; every quote, backslash and control character is
// escaped, and characters outside ASCII are written as they are, in UTF-8 (a quarter of the size
// of \UXXXX escapes for Chinese text). Numbers and booleans are written bare (true 1, false 0),
// null as "<null>", data as <hex>, dates as their description text. Nothing is returned for a
// value that holds JSON binary of a foreign subtype, a text that is not UTF-8 or a date outside
// the years 1 to 9999.
std::optional<std::string> writeText(const Value& v);
// What readText(writeText(v)) gives, without the text in between: every scalar as its text
// (null as "<null>"), data as data, the shape kept; nothing where writeText gives nothing.
std::optional<Value> readBackText(const Value& v);
// Parses the old-style text form. Every scalar comes back as text; dictionaries and arrays keep
// their shape, data (<hex>) comes back as data. Nothing on malformed input (text that is not UTF-8
// included); `error` gets the reason and the byte offset.
std::optional<Value> readText(std::string_view text, std::string* error = nullptr);

}  // namespace fnd::plist
