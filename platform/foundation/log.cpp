#include "foundation/log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "foundation/url.h"

namespace fnd {

namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

// '%' too: a percent-encoded name ("pass%77ord") is a key like any other.
bool keyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '[' || c == ']' || c == '%';
}

// The words whose presence in a key (decoded, case ignored) makes its value one the log keeps
// out: secrets, and the member's own personal data (an account name or id, a nickname, a real
// name, a birthday, a mobile number, an address, an identity or bank card number, a taxpayer
// number, the name an invoice is made out to).
constexpr std::string_view kSecretWords[] = {
    "authorization", "password", "passwd",   "pwd",    "token",   "secret",    "code",     "cookie",      "sign",
    "paypass",       "captcha",  "mobile",   "phone",  "address", "consignee", "username", "email",       "contact",
    "nick",          "realname", "birthday", "userid", "idcard",  "bankcard",  "taxpayer", "invoicetitle"};

static_assert(std::size(kSecretWords) <= 31, "one bit per word in a 32-bit mask, and one more");

// For each byte: the secret words that start with it (either case), one bit per word, or
// kDecodedByte for a byte a server would decode.
constexpr std::uint32_t kDecodedByte = 0x80000000u;
const std::array<std::uint32_t, 256>& byteClasses() {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::size_t w = 0; w < std::size(kSecretWords); ++w) {
      const char first = kSecretWords[w][0];
      t[static_cast<unsigned char>(first)] |= std::uint32_t(1u << w);
      t[static_cast<unsigned char>(first - 'a' + 'A')] |= std::uint32_t(1u << w);
    }
    t['%'] = t['+'] = kDecodedByte;
    return t;
  }();
  return table;
}

// False only where no key in `text` can be secret: nothing in it that a server would decode
// ('%', '+') and no secret word in it, case ignored. Most lines pass with one look at each byte.
bool mayHoldSecretKey(std::string_view text) {
  const auto& classes = byteClasses();
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t words = classes[static_cast<unsigned char>(text[i])];
    if (words == 0) continue;
    if (words == kDecodedByte) return true;
    for (; words != 0; words &= words - 1) {
      std::string_view w = kSecretWords[std::countr_zero(words)];
      if (text.size() - i < w.size()) continue;
      std::size_t k = 1;
      while (k < w.size() && asciiLower(text[i + k]) == w[k]) ++k;
      if (k == w.size()) return true;
    }
  }
  return false;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = asciiLower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Calls `found` with each place from `from` on where `needle` (not empty) stands in `text`, in
// time linear in both (Knuth-Morris-Pratt): the values a server's log line looks for are the
// client's to choose, and a plain search can take the square of a target's length for each.
template <class Found>
void forEachOccurrence(std::string_view text, std::string_view needle, std::size_t from, Found found) {
  std::vector<std::size_t> border(needle.size(), 0);  // the longest proper border of needle[0..i]
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (std::size_t i = from, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != needle[k]) k = border[k - 1];
    if (text[i] == needle[k]) ++k;
    if (k == needle.size()) {
      found(i + 1 - needle.size());
      k = border[k - 1];
    }
  }
}
}  // namespace

bool isSecretKey(std::string_view key) {
  // Matched as a server reads the name: percent escapes decoded, "+" a blank, case ignored.
  std::string k;
  k.reserve(key.size());
  for (std::size_t i = 0; i < key.size(); ++i) {
    int hi = -1, lo = -1;
    if (key[i] == '%' && i + 2 < key.size() && (hi = hexDigitValue(key[i + 1])) >= 0 &&
        (lo = hexDigitValue(key[i + 2])) >= 0) {
      k.push_back(asciiLower(static_cast<char>(hi * 16 + lo)));
      i += 2;
    } else {
      k.push_back(key[i] == '+' ? ' ' : asciiLower(key[i]));
    }
  }
  for (std::string_view w : kSecretWords)
    if (k.find(w) != std::string::npos) return true;
  return false;
}

std::string maskedValue(std::string_view key, std::string_view value) {
  return isSecretKey(key) ? std::string("***") : std::string(value);
}

std::string maskSecrets(std::string_view t) {
  if (!mayHoldSecretKey(t)) return std::string(t);
  std::string out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    // A key: a run of key characters, possibly quoted. A JSON text inside a JSON string has its
    // quotes escaped ("{\"mobile\":\"138…\"}", more backslashes at each deeper level): such a
    // key's quotes carry the same backslashes on both sides, and so do its value's.
    std::size_t escapes = 0;
    while (i + escapes < t.size() && t[i + escapes] == '\\') ++escapes;
    const bool quoted = i + escapes < t.size() && t[i + escapes] == '"';
    if (escapes > 0 && !quoted) {
      out.append(t.substr(i, escapes));
      i += escapes;
      continue;
    }
    // Whether `escapes` backslashes and a quote stand at `at`.
    auto quoteAt = [&t, escapes](std::size_t at) {
      return at + escapes < t.size() && t[at + escapes] == '"' &&
             t.substr(at, escapes).find_first_not_of('\\') == std::string_view::npos;
    };
    std::size_t ks = quoted ? i + escapes + 1 : i;
    std::size_t ke = ks;
    while (ke < t.size() && keyChar(t[ke])) ++ke;
    if (ke == ks || (quoted && !quoteAt(ke))) {
      // Not a key: the backslashes before the quote go as they are, the quote is looked at alone.
      const std::size_t passed = escapes > 0 ? escapes : 1;
      out.append(t.substr(i, passed));
      i += passed;
      continue;
    }
    std::string_view key = t.substr(ks, ke - ks);
    std::size_t after = quoted ? ke + escapes + 1 : ke;
    // The separator: '=' (query/form), ':' (JSON or header).
    std::size_t sep = after;
    while (sep < t.size() && t[sep] == ' ') ++sep;
    if (sep >= t.size() || (t[sep] != '=' && t[sep] != ':') || !isSecretKey(key)) {
      out.append(t.substr(i, after - i));
      i = after;
      continue;
    }
    char sepChar = t[sep];
    std::size_t vs = sep + 1;
    while (vs < t.size() && t[vs] == ' ') ++vs;
    out.append(t.substr(i, vs - i));
    std::size_t ve = vs;
    if (escapes > 0 && quoteAt(vs)) {
      // An escaped string: it ends at a quote after as many backslashes, plus any escaped
      // backslashes of its own text (2 × (escapes + 1) each); a quote of a deeper level has other
      // counts.
      const std::string quote = std::string(escapes, '\\') + '"';
      auto closes = [escapes](std::size_t run) { return run >= escapes && (run - escapes) % (2 * (escapes + 1)) == 0; };
      std::size_t run = 0;
      ve = vs + escapes + 1;
      while (ve < t.size() && !(t[ve] == '"' && closes(run))) {
        run = t[ve] == '\\' ? run + 1 : 0;
        ++ve;
      }
      out.append(quote).append("***").append(quote);
      i = ve < t.size() ? ve + 1 : ve;
      continue;
    }
    if (vs < t.size() && t[vs] == '"') {
      ve = vs + 1;
      while (ve < t.size() && t[ve] != '"') ve += (t[ve] == '\\' && ve + 1 < t.size()) ? 2 : 1;
      out.append("\"***\"");
      i = ve < t.size() ? ve + 1 : ve;
      continue;
    }
    if (sepChar == '=') {
      while (ve < t.size() && t[ve] != '&' && t[ve] != ' ' && t[ve] != '\n' && t[ve] != ',' && t[ve] != ';') ++ve;
    } else if (quoted) {
      while (ve < t.size() && t[ve] != ',' && t[ve] != '}' && t[ve] != '\n') ++ve;
    } else {
      while (ve < t.size() && t[ve] != '\n' && t[ve] != '\r') ++ve;  // header line: to its end
    }
    if (ve > vs) out.append("***");
    i = ve;
  }
  return out;
}

std::string maskRequestTarget(std::string_view target, const std::vector<std::string>& secretValues) {
  std::vector<std::string> secrets;
  for (const std::string& v : secretValues)
    if (!v.empty()) secrets.push_back(v);
  std::string out;
  out.reserve(target.size());
  const std::size_t q = target.find('?');
  out.append(target.substr(0, q));
  if (q != std::string_view::npos) {
    const std::size_t hash = target.find('#', q);
    const std::string_view query = target.substr(q + 1, hash == std::string_view::npos ? hash : hash - q - 1);
    out.push_back('?');
    std::size_t start = 0;
    while (start <= query.size()) {
      std::size_t end = std::min(query.find('&', start), query.size());
      std::string_view piece = query.substr(start, end - start);
      const std::size_t eq = piece.find('=');
      if (eq != std::string_view::npos && eq + 1 < piece.size() && isSecretKey(piece.substr(0, eq))) {
        const std::string_view value = piece.substr(eq + 1);
        secrets.push_back(percentDecode(value, true).value_or(std::string(value)));
        out.append(piece.substr(0, eq + 1)).append("***");
      } else {
        out.append(piece);
      }
      if (end < query.size()) out.push_back('&');
      start = end + 1;
    }
    if (hash != std::string_view::npos) out.append(target.substr(hash));
  }
  // A secret value may stand elsewhere too (a token as a path segment): every occurrence goes,
  // found in the decoded text, so however it was escaped.
  if (secrets.empty()) return out;
  std::string decoded;
  std::vector<std::size_t> rawAt;  // where each decoded byte starts in `out`
  for (std::size_t i = 0; i < out.size(); ++i) {
    rawAt.push_back(i);
    int hi = -1, lo = -1;
    if (out[i] == '%' && i + 2 < out.size() && (hi = hexDigitValue(out[i + 1])) >= 0 &&
        (lo = hexDigitValue(out[i + 2])) >= 0) {
      decoded.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      decoded.push_back(out[i]);
    }
  }
  rawAt.push_back(out.size());
  // +1 where a hidden run starts and -1 where it ends: overlapping runs cost no more than others.
  std::vector<int> runs(out.size() + 1, 0);
  // A value counts where it stands whole, never inside a longer word (a code "2" leaves "127"
  // be), and never in the scheme, host and port of a full URL. A value shorter than 4 characters
  // counts only as a whole path segment, query value or fragment (not "1" in "to=127.0.0.1").
  std::size_t from = 0;
  if (const auto scheme = decoded.find("://"); scheme != std::string::npos && scheme < decoded.find_first_of("/?#"))
    from = std::min(decoded.size(), decoded.find_first_of("/?#", scheme + 3));
  for (std::string v : secrets) {
    const bool shortValue = v.size() < 4;
    auto joins = [shortValue](char outside, char inside) {
      if (shortValue) return std::string_view("/?&=#;,").find(outside) == std::string_view::npos;
      return std::isalnum(static_cast<unsigned char>(outside)) && std::isalnum(static_cast<unsigned char>(inside));
    };
    for (int form = 0; form < 2; ++form) {
      if (form == 1) {
        if (v.find(' ') == std::string::npos) break;
        std::replace(v.begin(), v.end(), ' ', '+');  // a form-encoded blank
      }
      forEachOccurrence(decoded, v, from, [&](std::size_t at) {
        const std::size_t end = at + v.size();
        if ((at > from && joins(decoded[at - 1], v.front())) || (end < decoded.size() && joins(decoded[end], v.back())))
          return;
        ++runs[rawAt[at]];
        --runs[rawAt[end]];
      });
    }
  }
  std::string masked;
  masked.reserve(out.size());
  int depth = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool wasHidden = depth > 0;
    depth += runs[i];
    if (depth == 0) masked.push_back(out[i]);
    else if (!wasHidden) masked += "***";
  }
  return masked;
}

void log(std::string_view line) {
  // A line with nothing to mask or escape goes out as it is, without a copy.
  std::string masked, escaped;
  if (mayHoldSecretKey(line)) line = masked = maskSecrets(line);
  // Log lines go to a person's terminal and carry what the store and the member sent: their
  // control characters show escaped. The line breaks of a message of several lines stay.
  if (holdsControls(line, LineBreaks::Kept)) line = escaped = escapeControls(line, LineBreaks::Kept);
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(line);
  } else {
    // One write for the line and its end: standard error is unbuffered.
    std::string out;
    out.reserve(line.size() + 1);
    out.append(line).push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  LogSink old = std::move(currentSink());
  currentSink() = std::move(sink);
  return old;
}

LogCapture::LogCapture() {
  previous_ = setLogSink([this](std::string_view line) {
    text_.append(line);
    text_.push_back('\n');
  });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

std::string LogCapture::text() const {
  std::lock_guard lock(sinkMutex());
  return text_;
}

bool LogCapture::contains(std::string_view s) const {
  std::lock_guard lock(sinkMutex());
  return text_.find(s) != std::string::npos;
}

void LogCapture::clear() {
  std::lock_guard lock(sinkMutex());
  text_.clear();
}

}  // namespace fnd
