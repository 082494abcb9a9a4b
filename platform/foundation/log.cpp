#include "foundation/log.h"

#include <cstdio>
#include <mutex>
#include "foundation/text.h"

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


bool keyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '[' || c == ']';
}
}  // namespace

bool isSecretKey(std::string_view key) {
  std::string k;
  k.reserve(key.size());
  for (char c : key) k.push_back(asciiLower(c));
  static const char* const words[] = {"authorization", "password", "passwd", "pwd",  "token",
                                      "secret",        "code",     "cookie", "sign", "paypass"};
  for (const char* w : words)
    if (k.find(w) != std::string::npos) return true;
  return false;
}

std::string maskedValue(std::string_view key, std::string_view value) {
  return isSecretKey(key) ? std::string("***") : std::string(value);
}

std::string maskSecrets(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    // A key: a run of key characters, possibly quoted.
    bool quoted = t[i] == '"';
    std::size_t ks = quoted ? i + 1 : i;
    std::size_t ke = ks;
    while (ke < t.size() && keyChar(t[ke])) ++ke;
    if (ke == ks || (quoted && (ke >= t.size() || t[ke] != '"'))) {
      out.push_back(t[i]);
      ++i;
      continue;
    }
    std::string_view key = t.substr(ks, ke - ks);
    std::size_t after = quoted ? ke + 1 : ke;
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

void log(std::string_view line) {
  std::string masked = maskSecrets(line);
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(masked);
  } else {
    std::fwrite(masked.data(), 1, masked.size(), stderr);
    std::fputc('\n', stderr);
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

}  // namespace fnd
