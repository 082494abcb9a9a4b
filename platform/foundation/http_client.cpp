#include "foundation/http_client.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "foundation/url.h"

namespace fnd {

namespace {

constexpr long kSecureConnectionFailed = -1200;
constexpr long kServerCertificateUntrusted = -1202;

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

// The first value of a header name (case ignored), or null.
const std::string* findHeader(const HttpPairs& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return &v;
  return nullptr;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Percent-encodes every byte except ASCII letters, digits and "-_.~" (query and form components).
std::string encodePairs(const HttpPairs& pairs) {
  std::string out;
  for (const auto& [k, v] : pairs) {
    if (!out.empty()) out += '&';
    out += percentEncode(k, kURLUnreservedSet);
    out += '=';
    out += percentEncode(v, kURLUnreservedSet);
  }
  return out;
}

// A name or file name inside a multipart header: quotes and line breaks are escaped.
std::string dispositionText(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

std::string freshBoundary() {
  thread_local std::mt19937_64 gen{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string b = "TarvoMallBoundary";
  std::uint64_t r = gen();
  for (int i = 0; i < 16; ++i) b += hex[(r >> (i * 4)) & 0xF];
  return b;
}

// Methods that carry a body even when it is empty.
bool isBodyMethod(std::string_view m) { return m == "POST" || m == "PUT" || m == "PATCH"; }

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The start of the log line of a request sent to `url` (its full URL): "HTTP", the method, the
// target with the values of secret names masked wherever they stand in it, and the form fields;
// only the method for a request whose address is withheld. Built into one string with room for
// the outcome that ends the line, as it is made for every request.
std::string logText(const HttpRequest& r, std::string_view url) {
  std::string line;
  line.reserve(r.method.size() + url.size() + 64);
  line += "HTTP ";
  line += r.method;
  if (!r.logAddress) return line += " (address withheld)";
  std::vector<std::string> secrets;
  for (const HttpPairs* pairs : {&r.query, &r.form})
    for (const auto& [k, v] : *pairs)
      if (isSecretKey(k)) secrets.push_back(v);
  line += ' ';
  if (secrets.empty() && url.find('?') == std::string_view::npos) line += url;  // nothing to mask
  else line += maskRequestTarget(url, secrets);
  if (!r.body) {
    for (std::size_t i = 0; i < r.form.size(); ++i) {
      const auto& [k, v] = r.form[i];
      line += i == 0 ? " form: " : "&";
      line += k;
      line += '=';
      line += maskedValue(k, v);
    }
    for (const auto& f : r.files) {
      line += " file: ";
      line += f.name;
      line += '=';
      line += f.fileName;
      line += " (";
      line += std::to_string(f.data.size());
      line += " bytes)";
    }
  } else {
    line += " body: ";
    line += std::to_string(r.body->size());
    line += " bytes";
  }
  return line;
}

std::optional<Error> errorFor(CURLcode code, long osErrno, const char* detail) {
  if (code == CURLE_OK) return std::nullopt;
  long c;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      c = URLError::TimedOut;
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      c = URLError::CannotFindHost;
      break;
    case CURLE_COULDNT_CONNECT:
      c = (osErrno == ENETUNREACH || osErrno == ENETDOWN) ? URLError::NotConnectedToInternet
                                                          : URLError::CannotConnectToHost;
      break;
    case CURLE_URL_MALFORMAT:
      c = URLError::BadURL;
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      c = URLError::UnsupportedURL;
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      c = URLError::Cancelled;
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      c = kServerCertificateUntrusted;
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
      c = kSecureConnectionFailed;
      break;
    default:
      c = URLError::NetworkConnectionLost;
      break;  // got nothing, partial reply, send/recv error
  }
  std::string text = (detail && *detail) ? detail : curl_easy_strerror(code);
  return Error::url(c, text);
}

// Everything one transfer needs while libcurl runs it: the request in its wire form. (Kept small
// enough for the allocator's fast path: one is made for every request.)
struct Transfer {
  HttpClient::Handle handle = 0;
  std::string method;
  double timeoutSeconds = 0;
  std::size_t maxBody = kDefaultMaxResponseBytes;
  bool tooLarge = false;  // the reply passed maxBody and was stopped
  bool followRedirects = false;
  std::string url;
  std::string body;
  bool hasBody = false;
  curl_slist* headers = nullptr;           // the request's own header lines, if any
  const curl_slist* headerList = nullptr;  // what is sent: `headers` or the shared default
  HttpResponse response;
  HttpClient::Completion done;
  std::string logLine;
  std::string rawHeaders;  // the reply's header lines as they came
  char errorText[CURL_ERROR_SIZE] = {0};
  std::size_t slot = kNoSlot;  // place in the engine's running transfers, while libcurl runs it

  static constexpr std::size_t kNoSlot = std::size_t(-1);

  ~Transfer() { curl_slist_free_all(headers); }
};

std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (size * n > t->maxBody - t->response.body.size()) {
    t->tooLarge = true;
    return 0;  // stops the transfer: a write error
  }
  t->response.body.append(data, size * n);
  return size * n;
}

// The header lines are only gathered here, while libcurl reads; finish() makes them pairs.
std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.substr(0, 5) == "HTTP/") t->rawHeaders.clear();  // a new response (after a redirect or an interim reply)
  t->rawHeaders.append(line);
  return size * n;
}

// The header lines of the final response as name/value pairs, in order.
void parseHeaders(std::string_view raw, HttpPairs& out) {
  out.clear();
  out.reserve(8);  // room for a usual reply's headers in one small allocation
  while (!raw.empty()) {
    const std::size_t end = raw.find('\n');
    std::string_view line = raw.substr(0, end);
    raw.remove_prefix(end == std::string_view::npos ? raw.size() : end + 1);
    if (line.substr(0, 5) == "HTTP/") continue;
    if (auto colon = line.find(':'); colon != std::string_view::npos)
      out.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
}

// True for "scheme://name" or "scheme://name:port", followed by the end, "/", "?" or "#", where the
// name has only letters, digits, "." and "-": what a parse finds there is a scheme and a host.
bool hasPlainSchemeAndHost(std::string_view url) {
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  if (url.empty() || !alpha(url[0])) return false;
  while (i < url.size() && (alpha(url[i]) || digit(url[i]) || url[i] == '+' || url[i] == '-' || url[i] == '.')) ++i;
  if (url.substr(i, 3) != "://") return false;
  i += 3;
  const std::size_t host = i;
  while (i < url.size() && (alpha(url[i]) || digit(url[i]) || url[i] == '.' || url[i] == '-')) ++i;
  if (i == host) return false;
  if (i < url.size() && url[i] == ':')
    for (++i; i < url.size() && digit(url[i]);) ++i;
  return i == url.size() || url[i] == '/' || url[i] == '?' || url[i] == '#';
}

// Only a URL with a scheme and a host is sent: libcurl would guess a scheme (plain http) and a
// host for anything else. A text that doesn't parse is left to libcurl to judge.
bool isAbsoluteWithHost(const std::string& url) {
  if (hasPlainSchemeAndHost(url)) return true;  // whether it parses or not
  auto parsed = URL::parse(url);
  if (!parsed) return url.find("://") != std::string::npos;
  return !parsed->scheme().empty() && !parsed->host().empty();
}

// The header lines of a request that has (or whose method has) a body, but no headers of its
// own: no type libcurl would guess, no "Expect: 100-continue". Built once; libcurl only reads
// it. A request without a body needs neither line and sends no list.
const curl_slist* defaultHeaders() {
  static curl_slist* const list = curl_slist_append(curl_slist_append(nullptr, "Content-Type:"), "Expect:");
  return list;
}

// Builds the wire form of `r` into `t` (method, URL, body, header list); its URL moves there.
// False, with the error in the transfer's response, for a request that cannot be sent.
bool prepare(Transfer& t, HttpRequest& r, double defaultTimeout) {
  if (r.isMultipart() && r.multipartBoundary.empty()) r.multipartBoundary = freshBoundary();
  t.method = r.method;
  t.timeoutSeconds = r.timeoutSeconds > 0 ? r.timeoutSeconds : defaultTimeout;
  t.maxBody = r.maxResponseBytes > 0 ? r.maxResponseBytes : kDefaultMaxResponseBytes;
  t.followRedirects = r.followRedirects;
  if (r.query.empty()) t.url = std::move(r.url);
  else t.url = r.fullUrl();
  if (!isAbsoluteWithHost(t.url)) {
    t.response.error = Error::url(URLError::BadURL, "not an absolute URL with a host");
    return false;
  }
  auto [body, contentType] = r.encodedBody();
  t.body = std::move(body);
  bool multipart = r.isMultipart();
  t.hasBody = r.body || multipart || !r.form.empty();
  const bool bodyMethod = isBodyMethod(r.method);
  bool callerType = false;
  for (const auto& [k, v] : r.headers) {
    if (k.empty() || k.find(':') != std::string::npos || hasLineBreak(k) || hasLineBreak(v)) {
      t.response.error = Error::url(URLError::BadURL, "invalid header " + k);
      return false;
    }
    if (sameName(k, "Content-Type")) {
      callerType = true;
      if (multipart) continue;  // the boundary must be the one in the body
    }
    std::string h = v.empty() ? k + ";" : k + ": " + v;  // "Name;" sends an empty value
    t.headers = curl_slist_append(t.headers, h.c_str());
  }
  if (!contentType.empty() && (!callerType || multipart))
    t.headers = curl_slist_append(t.headers, ("Content-Type: " + contentType).c_str());
  else if (!callerType && t.headers)
    t.headers = curl_slist_append(t.headers, "Content-Type:");  // no type libcurl would guess
  if (t.headers) {
    t.headers = curl_slist_append(t.headers, "Expect:");
    t.headerList = t.headers;
  } else if (t.hasBody || bodyMethod) {
    t.headerList = defaultHeaders();
  }
  return true;
}

// The PEM file set with setCertificateAuthorities ("" for the system's).
struct Authorities {
  std::mutex mu;
  std::string file;
  std::atomic<std::uint64_t> generation{1};  // counts the changes of `file`; written under mu
};
Authorities& authorities() {
  static Authorities a;
  return a;
}

// An easy handle kept for reuse, and what it was last set up for.
struct Easy {
  CURL* curl = nullptr;
  // The certificate authorities' generation a plain GET (no body) last set it up with; 0 for any
  // other set-up. A plain GET on such a handle only sets the options that differ per request,
  // and of those only the ones whose value changed since (as remembered below).
  std::uint64_t plainGet = 0;
  const curl_slist* headerList = nullptr;
  long timeoutMs = 0;
  bool follow = false;
  bool httpsOnly = false;
};

// Sets up `easy` for `t`. Returns false for a set-up (a fresh handle's or a reset one's) that
// leaves the caller's own options to be set again.
bool configure(Easy& easy, Transfer& t) {
  CURL* e = easy.curl;
  const std::string& m = t.method;
  const bool plainGet = m == "GET" && !t.hasBody;
  // The generation is read first: a handle set up with the current one needs no lock.
  std::uint64_t generation = authorities().generation.load();
  std::string caFile;
  if (!plainGet || easy.plainGet != generation) {
    std::lock_guard lock(authorities().mu);
    generation = authorities().generation.load();
    caFile = authorities().file;
  }
  const bool kept = plainGet && easy.plainGet == generation;
  // A redirect never leaves https.
  const bool httpsOnly = sameName(std::string_view(t.url).substr(0, 6), "https:");
  const long timeoutMs = long(t.timeoutSeconds * 1000);
  if (!kept) {
    curl_easy_reset(e);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  }
  if (!kept || easy.httpsOnly != httpsOnly)
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, httpsOnly ? "https" : "http,https");
  if (!kept || easy.follow != t.followRedirects)
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.followRedirects ? 1L : 0L);
  if (!kept || easy.timeoutMs != timeoutMs) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
  if (!kept || easy.headerList != t.headerList)
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, const_cast<curl_slist*>(t.headerList));
  easy.plainGet = plainGet ? generation : 0;
  easy.httpsOnly = httpsOnly;
  easy.follow = t.followRedirects;
  easy.timeoutMs = timeoutMs;
  easy.headerList = t.headerList;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.maxBody));  // a longer announced reply fails at once
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  if (kept) return true;
  bool bodyMethod = isBodyMethod(m);
  if (m == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (t.hasBody || bodyMethod) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
    if (m != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
  } else if (m == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
  }
  return false;
}

// Fills the response from the finished transfer.
void finish(CURL* e, Transfer& t, CURLcode code) {
  HttpResponse& res = t.response;
  long osErrno = 0;
  if (code != CURLE_OK) curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &osErrno);
  res.error = t.tooLarge || code == CURLE_FILESIZE_EXCEEDED ? Error::url(URLError::DataLengthExceedsMaximum,
                                      "reply larger than " + std::to_string(t.maxBody) + " bytes")
                         : errorFor(code, osErrno, t.errorText);
  if (!res.error) curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &res.status);
  // Only a redirect followed moves the reply away from the request's URL.
  char* effective = nullptr;
  if (t.followRedirects) curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effective);
  if (!effective || t.url == effective) res.url = std::move(t.url);
  else res.url = effective;
  if (res.error) {
    res.headers.clear();
    res.body.clear();
  } else {
    parseHeaders(t.rawHeaders, res.headers);
  }
  if (const std::string* ct = findHeader(res.headers, "Content-Type")) {
    std::string_view v = *ct;
    auto semi = v.find(';');
    res.contentType = trim(v.substr(0, semi));
    for (char& c : res.contentType) c = asciiLower(c);
    while (semi != std::string_view::npos) {
      v = v.substr(semi + 1);
      semi = v.find(';');
      std::string_view param = trim(v.substr(0, semi));
      auto eq = param.find('=');
      if (eq == std::string_view::npos || !sameName(trim(param.substr(0, eq)), "charset")) continue;
      std::string_view cs = trim(param.substr(eq + 1));
      if (cs.size() >= 2 && cs.front() == '"' && cs.back() == '"') cs = cs.substr(1, cs.size() - 2);
      res.charset = cs;
      for (char& c : res.charset) c = asciiLower(c);
      break;
    }
  }
  curl_off_t micros = 0;  // libcurl times the transfer anyway
  curl_easy_getinfo(e, CURLINFO_TOTAL_TIME_T, &micros);
  res.elapsedSeconds = double(micros) / 1e6;
}

// The request's log line completed with its outcome: the status, the reply's size and the time
// (it takes the line from `t`).
std::string outcomeLine(Transfer& t) {
  const HttpResponse& r = t.response;
  std::string line = std::move(t.logLine);
  if (line.empty()) line = "HTTP (logging was off when it started)";
  line += " -> ";
  if (r.error) line += "error ";
  line += std::to_string(r.error ? r.error->code : r.status);
  line += " (";
  if (!r.error) {
    line += std::to_string(r.body.size());  // the reply's size, never its content
    line += " bytes, ";
  }
  line += std::to_string(long(r.elapsedSeconds * 1000));
  line += " ms)";
  return line;
}

// The requests started and neither completed nor cancelled, by handle. A handle names a slot
// and the slot's generation, so that a slot is used again without an old handle reaching the
// transfer that holds it now; once the slots exist, a request costs no allocation here.
class LiveTransfers {
 public:
  // Adds the transfer and gives it its handle.
  void add(const std::shared_ptr<Transfer>& t) {
    std::uint32_t index;
    if (free_.empty()) {
      index = std::uint32_t(slots_.size());
      slots_.emplace_back();
    } else {
      index = free_.back();
      free_.pop_back();
    }
    Slot& slot = slots_[index];
    slot.transfer = t;
    t->handle = (HttpClient::Handle(slot.generation) << 32) | (HttpClient::Handle(index) + 1);
  }
  bool contains(HttpClient::Handle h) const { return find(h) != kNone; }
  // Removes the transfer of `h` and returns it; null for a handle not live.
  std::shared_ptr<Transfer> take(HttpClient::Handle h) {
    const std::size_t index = find(h);
    if (index == kNone) return nullptr;
    Slot& slot = slots_[index];
    ++slot.generation;
    free_.push_back(std::uint32_t(index));
    return std::move(slot.transfer);
  }
  void clear() {
    for (Slot& slot : slots_)
      if (slot.transfer) take(slot.transfer->handle);
  }
  std::size_t size() const { return slots_.size() - free_.size(); }  // every other slot is free

 private:
  struct Slot {
    std::uint32_t generation = 1;
    std::shared_ptr<Transfer> transfer;
  };
  static constexpr std::size_t kNone = std::size_t(-1);
  // The index of the slot `h` names, if its transfer is live.
  std::size_t find(HttpClient::Handle h) const {
    const std::uint64_t number = h & 0xffffffffu;  // the slot's index + 1
    if (number == 0 || number > slots_.size()) return kNone;
    const Slot& slot = slots_[number - 1];
    return slot.transfer && slot.generation == std::uint32_t(h >> 32) ? std::size_t(number - 1) : kNone;
  }
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace

std::optional<std::string> headerValue(const HttpPairs& headers, std::string_view name) {
  if (const std::string* v = findHeader(headers, name)) return *v;
  return std::nullopt;
}

// --- HttpRequest ---------------------------------------------------------------------------

HttpRequest& HttpRequest::addHeader(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::setHeader(std::string_view name, std::string value) {
  std::erase_if(headers, [&](const auto& p) { return sameName(p.first, name); });
  headers.emplace_back(std::string(name), std::move(value));
  return *this;
}

std::optional<std::string> HttpRequest::header(std::string_view name) const { return headerValue(headers, name); }

HttpRequest& HttpRequest::addQuery(std::string name, std::string value) {
  query.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::addForm(std::string name, std::string value) {
  form.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::setForm(std::string_view name, std::string value) {
  for (auto& p : form)
    if (p.first == name) {
      p.second = std::move(value);
      return *this;
    }
  form.emplace_back(std::string(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::addFile(std::string name, std::string fileName, std::string contentType, std::string data) {
  files.push_back({std::move(name), std::move(fileName), std::move(contentType), std::move(data)});
  return *this;
}

HttpRequest& HttpRequest::setBody(std::string bytes, std::string contentType) {
  body = std::move(bytes);
  bodyContentType = std::move(contentType);
  return *this;
}

HttpRequest& HttpRequest::setJsonBody(const Value& value, bool pretty) {
  return setBody(toJson(value, pretty), "application/json");
}

std::string HttpRequest::fullUrl() const {
  if (query.empty()) return url;
  char sep = url.find('?') == std::string::npos ? '?' : (url.back() == '?' || url.back() == '&' ? '\0' : '&');
  std::string out = url;
  if (sep) out += sep;
  return out + encodePairs(query);
}

std::pair<std::string, std::string> HttpRequest::encodedBody() const {
  if (body) return {*body, bodyContentType};
  if (isMultipart()) {
    const std::string dash = "--" + multipartBoundary;
    std::string out;
    for (const auto& [k, v] : form) {
      out += dash + "\r\nContent-Disposition: form-data; name=\"" + dispositionText(k) + "\"\r\n\r\n";
      out += v + "\r\n";
    }
    for (const auto& f : files) {
      out += dash + "\r\nContent-Disposition: form-data; name=\"" + dispositionText(f.name) + "\"; filename=\"" +
             dispositionText(f.fileName) + "\"\r\n";
      out += "Content-Type: " + (f.contentType.empty() ? std::string("application/octet-stream") : f.contentType) +
             "\r\n\r\n";
      out += f.data + "\r\n";
    }
    out += dash + "--\r\n";
    return {std::move(out), "multipart/form-data; boundary=" + multipartBoundary};
  }
  if (!form.empty()) return {encodePairs(form), "application/x-www-form-urlencoded; charset=utf-8"};
  return {};
}

// --- HttpResponse --------------------------------------------------------------------------

std::optional<std::string> HttpResponse::header(std::string_view name) const { return headerValue(headers, name); }

std::string HttpResponse::text() const {
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return body;
  icu::UnicodeString u(body.data(), int32_t(body.size()), charset.c_str());
  if (u.isBogus()) return body;
  std::string out;
  u.toUTF8String(out);
  return out;
}

// --- HttpClient ----------------------------------------------------------------------------

namespace {

Easy takeEasy(std::vector<Easy>& pool) {
  if (pool.empty()) return Easy{curl_easy_init()};
  Easy e = pool.back();
  pool.pop_back();
  return e;
}

// Keeps up to `keep` handles for reuse (a handle made anew costs more than one reset).
void releaseEasy(Easy e, std::vector<Easy>& pool, std::size_t keep) {
  if (pool.size() < keep) pool.push_back(e);
  else curl_easy_cleanup(e.curl);
}

void cleanupEasy(std::vector<Easy>& pool) {
  for (const Easy& e : pool) curl_easy_cleanup(e.curl);
  pool.clear();
}

// Connections kept open for reuse. libcurl's default follows the number of transfers added at
// the time, which shrinks to a few as a burst of requests ends and closes the rest. As many
// easy handles are kept, so that a burst as large finds its handles ready the next time.
constexpr long kKeptConnections = 128;
constexpr std::size_t kKeptSyncHandles = 8;

// The asynchronous side: libcurl's multi handle on its socket interface and the transfers it
// runs. One thread at a time drives it (see drive()): the sending thread starts its own transfer
// (connection reused or opened, request written), the loop's thread once the batch of tasks that
// sent it has run, so that requests sent together start together; while the loop runs (run,
// waitUntil), its thread serves libcurl's sockets whenever it blocks and reads a reply the moment
// it arrives, so that a reply wakes one thread, as a blocking call would; the I/O thread serves
// the sockets while no wait of the loop runs (its thread in other work or a synchronous call),
// and fires libcurl's timers (time-outs) at all times. No thread waits for another to start
// work: work arriving while one thread drives is left to that thread.
// Transfers that end are queued for the loop by the driving thread, so completions keep the
// order in which transfers end; one task at a time runs those queued. It holds the engine weakly
// and skips requests no longer live (cancelled meanwhile, even when already queued).
struct Engine : std::enable_shared_from_this<Engine> {
  using Clock = std::chrono::steady_clock;

  explicit Engine(RunLoop& l)
      : loop(l),
        sockets(epoll_create1(EPOLL_CLOEXEC)),
        ioWaits(epoll_create1(EPOLL_CLOEXEC)),
        timerFd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
        stopFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (sockets < 0 || ioWaits < 0 || timerFd < 0 || stopFd < 0) throw std::runtime_error("HTTP client: no epoll");
    for (int fd : {stopFd, timerFd, sockets}) {
      epoll_event ev{};
      ev.events = fd == sockets ? EPOLLIN | EPOLLONESHOT : EPOLLIN;
      ev.data.fd = fd;
      epoll_ctl(ioWaits, EPOLL_CTL_ADD, fd, &ev);
    }
    multi = newMulti();
  }

  ~Engine() {
    if (multi) curl_multi_cleanup(multi);
    for (int fd : {sockets, ioWaits, timerFd, stopFd}) close(fd);
  }

  RunLoop& loop;
  std::atomic<bool> logging{true};

  // Requests started and neither completed nor cancelled.
  std::mutex liveMu;
  LiveTransfers live;

  bool flushAtBatchEnd = false;  // the loop's thread only: startAtBatchEnd's flush is set

  // Work for the driving thread, under queueMu.
  struct Work {
    std::vector<std::shared_ptr<Transfer>> start;
    std::vector<std::shared_ptr<Transfer>> stop;
    bool serve = false;  // libcurl's sockets are ready
    bool timer = false;  // libcurl's time-out is due
    bool empty() const { return start.empty() && stop.empty() && !serve && !timer; }
  };
  std::mutex queueMu;
  Work queued;
  int waitingToDrive = 0;  // threads waiting in drivenCv for the driving one to stop
  bool driving = false;    // a thread drives: only it touches what follows
  Work running;            // the work being performed
  std::condition_variable drivenCv;

  // Completions waiting for the loop, in the order their transfers ended; one queued task at a
  // time runs them (drain).
  std::mutex doneMu;
  std::vector<std::shared_ptr<Transfer>> doneQueue;
  std::vector<std::shared_ptr<Transfer>> spareEnded;  // the driving thread's: collect()'s list
  bool drainPosted = false;                           // under doneMu

  CURLM* multi = nullptr;
  // The transfers libcurl runs, each with its handle; a transfer knows its slot here.
  std::vector<std::pair<std::shared_ptr<Transfer>, Easy>> active;
  std::vector<Easy> idle;
  Clock::time_point timerSet = Clock::time_point::max();  // when timerFd fires next

  const int sockets;  // epoll set of libcurl's sockets
  const int ioWaits;  // what the I/O thread waits on: stopFd, timerFd and (one-shot) sockets
  const int timerFd;  // libcurl's next time-out
  const int stopFd;   // eventfd: the I/O thread ends
  std::atomic<bool> stopping{false};
  std::mutex watchMu;
  bool ioArmed = true;       // under watchMu: the I/O thread is woken by the sockets
  bool loopWatches = false;  // under watchMu: the loop's thread waits on the sockets
  std::thread io;            // started by the first asynchronous send
  std::once_flag started;
  std::uint64_t sourceId = 0;

  // What the sockets set holds for each socket, by descriptor (only the driving thread uses it).
  // A connection's socket (opened by openSocket) stays in the set while libcurl keeps the
  // connection between transfers, so that its reuse costs no epoll call; one that reports
  // readiness meanwhile (the server closed it) leaves the set then. Other sockets leave it as
  // libcurl asks, as nothing tells when they are closed.
  struct Watched {
    std::uint32_t events = 0;  // as registered in the set
    bool inSet = false;
    bool wanted = false;  // libcurl watches it
    bool connection = false;
  };
  std::vector<Watched> watched;

  Watched& watchedFor(curl_socket_t s) {
    if (std::size_t(s) >= watched.size()) watched.resize(std::size_t(s) + 1);
    return watched[std::size_t(s)];
  }

  void unwatch(curl_socket_t s, Watched& w) {
    if (w.inSet) epoll_ctl(sockets, EPOLL_CTL_DEL, s, nullptr);
    w.inSet = false;
    w.wanted = false;
  }

  static int onSocket(CURL*, curl_socket_t s, int what, void* user, void*) {
    auto* engine = static_cast<Engine*>(user);
    Watched& w = engine->watchedFor(s);
    if (what == CURL_POLL_REMOVE) {
      if (w.connection) w.wanted = false;
      else engine->unwatch(s, w);
      return 0;
    }
    std::uint32_t events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
    w.wanted = true;
    if (w.inSet && w.events == events) return 0;
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = s;
    if (!w.inSet || (epoll_ctl(engine->sockets, EPOLL_CTL_MOD, s, &ev) != 0 && errno == ENOENT))
      epoll_ctl(engine->sockets, EPOLL_CTL_ADD, s, &ev);
    w.inSet = true;
    w.events = events;
    return 0;
  }

  static curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
    curl_socket_t s = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s < 0) return CURL_SOCKET_BAD;
    auto* engine = static_cast<Engine*>(user);
    engine->watchedFor(s) = Watched{.connection = true};
    return s;
  }

  static int closeSocket(void* user, curl_socket_t s) {
    auto* engine = static_cast<Engine*>(user);
    engine->unwatch(s, engine->watchedFor(s));  // closing would leave the set, but not our record
    engine->watchedFor(s).connection = false;
    return close(s);
  }

  CURLM* newMulti() {
    CURLM* m = curl_multi_init();
    curl_multi_setopt(m, CURLMOPT_SOCKETFUNCTION, &Engine::onSocket);
    curl_multi_setopt(m, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m, CURLMOPT_MAXCONNECTS, kKeptConnections);
    return m;
  }

  void start() {
    std::call_once(started, [this] {
      io = std::thread([this] { serveIo(); });
      std::weak_ptr<Engine> weak = weak_from_this();
      RunLoop::WaitSource source;
      source.fd = sockets;
      source.watching = [weak](bool waiting) {
        if (auto e = weak.lock()) e->setLoopWatches(waiting);
      };
      source.readable = [weak] {
        if (auto e = weak.lock()) e->drive([](Work& w) { w.serve = true; }, true);
      };
      sourceId = loop.addWaitSource(std::move(source));
    });
  }

  // Queues work and drives libcurl until no work is left, unless another thread drives: that
  // one looks at the queue again before it stops. With `wait`, waits for that thread instead.
  template <class Queue>
  void drive(Queue&& queue, bool wait) {
    std::unique_lock lock(queueMu);
    queue(queued);
    if (driving) {
      if (!wait) return;
      ++waitingToDrive;
      drivenCv.wait(lock, [&] { return !driving; });
      --waitingToDrive;
      if (queued.empty()) return;  // done by the other thread
    }
    driving = true;
    performQueued(lock);
  }

  // Runs `f` as the driving thread, after the current one has finished.
  template <class F>
  void exclusively(F f) {
    std::unique_lock lock(queueMu);
    ++waitingToDrive;
    drivenCv.wait(lock, [&] { return !driving; });
    --waitingToDrive;
    driving = true;
    lock.unlock();
    f();
    lock.lock();
    performQueued(lock);
  }

  // As the driving thread, with queueMu held: performs the queued work, then stops driving.
  void performQueued(std::unique_lock<std::mutex>& lock) {
    while (!queued.empty()) {
      std::swap(running, queued);  // the queue keeps the emptied lists' storage
      lock.unlock();
      perform(running);
      running.start.clear();
      running.stop.clear();
      running.serve = running.timer = false;
      lock.lock();
    }
    driving = false;
    if (waitingToDrive > 0) drivenCv.notify_all();
  }

  // While the loop's thread waits, it alone watches the sockets, so that a reply does not wake
  // the I/O thread as well.
  void setLoopWatches(bool waiting) {
    std::lock_guard lock(watchMu);
    loopWatches = waiting;
    if (waiting == !ioArmed) return;
    epoll_event ev{};
    ev.events = waiting ? EPOLLONESHOT : EPOLLIN | EPOLLONESHOT;
    ev.data.fd = sockets;
    epoll_ctl(ioWaits, EPOLL_CTL_MOD, sockets, &ev);
    ioArmed = !waiting;
  }

  // After the sockets were served: the I/O thread watches them again, unless the loop does.
  void rearm() {
    std::lock_guard lock(watchMu);
    if (loopWatches || ioArmed) return;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLONESHOT;
    ev.data.fd = sockets;
    epoll_ctl(ioWaits, EPOLL_CTL_MOD, sockets, &ev);
    ioArmed = true;
  }

  void serveIo() {
    for (;;) {
      epoll_event events[3];
      int n = epoll_wait(ioWaits, events, 3, -1);
      if (stopping.load()) return;
      for (int i = 0; i < n; ++i) {
        if (events[i].data.fd == timerFd) {
          std::uint64_t expired;
          (void)!read(timerFd, &expired, sizeof expired);
          // Replies that came in while the loop's thread was held up are read before libcurl
          // judges time-outs.
          drive(
              [](Work& w) {
                w.timer = true;
                w.serve = true;
              },
              false);
        } else if (events[i].data.fd == sockets) {
          {
            std::lock_guard lock(watchMu);
            ioArmed = false;  // one-shot
          }
          drive([](Work& w) { w.serve = true; }, false);
        }
      }
    }
  }

  // As the driving thread.
  void perform(Work& w) {
    if (!multi) return;
    int left = 0;
    for (auto& t : w.start) {
      {
        std::lock_guard lock(liveMu);
        if (!live.contains(t->handle)) continue;  // cancelled before it started
      }
      Easy e = takeEasy(idle);
      if (!configure(e, *t)) {
        curl_easy_setopt(e.curl, CURLOPT_OPENSOCKETFUNCTION, &Engine::openSocket);
        curl_easy_setopt(e.curl, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(e.curl, CURLOPT_CLOSESOCKETFUNCTION, &Engine::closeSocket);
        curl_easy_setopt(e.curl, CURLOPT_CLOSESOCKETDATA, this);
      }
      curl_multi_add_handle(multi, e.curl);
      t->slot = active.size();
      active.emplace_back(t, e);
    }
    for (const auto& t : w.stop)
      if (t->slot != Transfer::kNoSlot) remove(*t);
    if (w.serve) {
      epoll_event events[64];
      int n;
      do {
        n = epoll_wait(sockets, events, 64, 0);
        for (int i = 0; i < n; ++i) {
          int fd = events[i].data.fd;
          if (Watched& watch = watchedFor(fd); !watch.wanted) {
            unwatch(fd, watch);  // a kept connection's socket, ready while no transfer uses it
            continue;
          }
          std::uint32_t ev = events[i].events;
          int mask = ((ev & EPOLLIN) ? CURL_CSELECT_IN : 0) | ((ev & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                     ((ev & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0);
          curl_multi_socket_action(multi, fd, mask, &left);
        }
      } while (n == 64);
      rearm();
    }
    if (!w.start.empty() || w.timer) {
      if (w.timer) timerSet = Clock::time_point::max();
      curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &left);
    }
    collect();
    setTimer();
  }

  // Posts the transfers that ended.
  // All messages are read before any handle is removed: libcurl looks through the unread ones
  // for the removed handle's.
  void collect() {
    std::vector<std::shared_ptr<Transfer>> ended;
    ended.swap(spareEnded);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* raw = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
      finish(msg->easy_handle, *raw, msg->data.result);
      ended.push_back(active[raw->slot].first);
    }
    if (!ended.empty()) {
      for (const auto& t : ended) remove(*t);
      post(ended);
    }
    spareEnded.swap(ended);
  }

  // Sets timerFd for libcurl's next time-out. It is only ever moved earlier: firing before a
  // time-out is due does no harm, and most requests then cost no timer call.
  void setTimer() {
    long ms = -1;
    curl_multi_timeout(multi, &ms);
    if (ms < 0) return;
    auto due = Clock::now() + std::chrono::milliseconds(ms);
    if (due >= timerSet) return;
    timerSet = due;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    itimerspec when{};
    when.it_value.tv_sec = ns / 1'000'000'000;
    when.it_value.tv_nsec = std::max<long long>(ns % 1'000'000'000, 1);
    timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &when, nullptr);
  }

  // Takes a running transfer out of libcurl; the last one moves into its slot.
  void remove(Transfer& t) {
    const std::size_t slot = t.slot;
    std::shared_ptr<Transfer> keep = std::move(active[slot].first);  // `t` lives to the end here
    curl_multi_remove_handle(multi, active[slot].second.curl);
    releaseEasy(active[slot].second, idle, std::size_t(kKeptConnections));
    t.slot = Transfer::kNoSlot;
    if (slot != active.size() - 1) {
      active[slot] = std::move(active.back());
      active[slot].first->slot = slot;
    }
    active.pop_back();
  }

  // Posts the completions of transfers that ended together, in order, as one task.
  // `ended` is left empty, possibly with storage of the queue's: lists of a hundred transfers
  // would otherwise be allocated anew for every burst, each a large block.
  void post(std::vector<std::shared_ptr<Transfer>>& ended) {
    // The lines reuse the storage of the thread's last call (a nested call makes its own).
    thread_local std::vector<std::string> spareLines;
    std::vector<std::string> lines;
    lines.swap(spareLines);
    if (logging)
      for (const auto& t : ended) lines.push_back(outcomeLine(*t));
    bool postDrain;
    {
      std::lock_guard lock(doneMu);
      if (doneQueue.empty()) doneQueue.swap(ended);
      else
        doneQueue.insert(doneQueue.end(), std::make_move_iterator(ended.begin()), std::make_move_iterator(ended.end()));
      ended.clear();
      postDrain = !std::exchange(drainPosted, true);
    }
    if (postDrain)
      loop.post([ticket = std::make_shared<DrainTicket>(weak_from_this())] {
        ticket->ran = true;
        if (auto e = ticket->engine.lock()) e->drain();
      });
    for (const auto& line : lines) log(line);
    lines.clear();
    if (spareLines.capacity() < lines.capacity()) spareLines.swap(lines);
  }

  // The queued drain task's hold on the engine. When the loop drops that task unrun (a reset
  // between tests), the completions it would have run are dropped with it and the next burst
  // posts a drain of its own, instead of waiting for one that never comes.
  struct DrainTicket {
    explicit DrainTicket(std::weak_ptr<Engine> e) : engine(std::move(e)) {}
    DrainTicket(const DrainTicket&) = delete;
    DrainTicket& operator=(const DrainTicket&) = delete;
    ~DrainTicket() {
      if (ran) return;
      if (auto e = engine.lock()) e->dropQueued();
    }
    std::weak_ptr<Engine> engine;
    bool ran = false;
  };

  // The queued completions' requests end without completing.
  void dropQueued() {
    std::vector<std::shared_ptr<Transfer>> dropped;
    {
      std::lock_guard lock(doneMu);
      dropped.swap(doneQueue);
      drainPosted = false;
    }
    std::lock_guard lock(liveMu);
    for (const auto& t : dropped) live.take(t->handle);
  }

  // On the loop: runs the completions queued so far, skipping requests no longer live.
  void drain() {
    std::vector<std::shared_ptr<Transfer>> batch;
    {
      std::lock_guard lock(doneMu);
      batch.swap(doneQueue);
      drainPosted = false;
    }
    for (const auto& t : batch) {
      {
        std::lock_guard lock(liveMu);
        if (!live.take(t->handle)) continue;  // cancelled meanwhile
      }
      t->done(std::move(t->response));
    }
    batch.clear();
    std::lock_guard lock(doneMu);  // the storage serves the next burst
    if (doneQueue.empty() && doneQueue.capacity() < batch.capacity()) doneQueue.swap(batch);
  }

  // On the loop's thread, inside a batch of its tasks: the transfer starts once the batch has
  // run, with whatever else its tasks started (or earlier, should a thread drive meanwhile).
  void startAtBatchEnd(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard lock(queueMu);
      queued.start.push_back(std::move(t));
    }
    if (std::exchange(flushAtBatchEnd, true)) return;
    loop.atBatchEnd([weak = weak_from_this()] {
      auto e = weak.lock();
      if (!e) return;
      e->flushAtBatchEnd = false;
      e->drive([](Work&) {}, false);
    });
  }

  // As the driving thread: stops every transfer and closes the kept connections.
  void dropAll(bool reopen) {
    while (!active.empty()) remove(*active.back().first);
    cleanupEasy(idle);
    if (multi) curl_multi_cleanup(multi);
    multi = reopen ? newMulti() : nullptr;
  }

  // The I/O thread ends; transfers stop; no completion runs any more.
  void shutDown() {
    if (sourceId) loop.removeWaitSource(sourceId);
    stopping = true;
    std::uint64_t one = 1;
    (void)!write(stopFd, &one, sizeof one);
    if (io.joinable()) io.join();
    {
      std::lock_guard lock(liveMu);
      live.clear();
    }
    exclusively([this] { dropAll(false); });
  }
};

}  // namespace

struct HttpClient::Impl {
  std::shared_ptr<Engine> engine;
  std::atomic<double> defaultTimeout{60};

  // Synchronous sends: handles kept for their connections.
  std::mutex syncMu;
  std::vector<Easy> syncIdle;

  explicit Impl(RunLoop& loop) : engine(std::make_shared<Engine>(loop)) {}
};

HttpClient& HttpClient::shared() {
  static HttpClient* client = new HttpClient(RunLoop::main());  // lives for the whole process
  return *client;
}

HttpClient::HttpClient(RunLoop& loop) {
  globalInit();
  impl_ = std::make_unique<Impl>(loop);
}

HttpClient::~HttpClient() {
  impl_->engine->shutDown();
  cleanupEasy(impl_->syncIdle);
}

HttpClient::Handle HttpClient::send(HttpRequest request, Completion done) {
  Engine& engine = *impl_->engine;
  auto t = std::make_shared<Transfer>();
  t->done = std::move(done);
  const bool sendable = prepare(*t, request, defaultTimeout());
  if (engine.logging) t->logLine = logText(request, t->url);
  {
    std::lock_guard lock(engine.liveMu);
    engine.live.add(t);
  }
  if (!sendable) {
    std::vector<std::shared_ptr<Transfer>> failed{t};
    engine.post(failed);
    return t->handle;
  }
  engine.start();
  const Handle handle = t->handle;
  if (engine.loop.inBatch()) engine.startAtBatchEnd(std::move(t));
  else engine.drive([&](Engine::Work& w) { w.start.push_back(std::move(t)); }, false);
  return handle;
}

void HttpClient::cancel(Handle handle) {
  Engine& engine = *impl_->engine;
  std::shared_ptr<Transfer> t;
  {
    std::lock_guard lock(engine.liveMu);
    t = engine.live.take(handle);
    if (!t) return;
  }
  engine.drive([&](Engine::Work& w) { w.stop.push_back(std::move(t)); }, false);
}

void HttpClient::cancelAll() {
  Engine& engine = *impl_->engine;
  {
    std::lock_guard lock(engine.liveMu);
    engine.live.clear();
  }
  engine.exclusively([&] { engine.dropAll(true); });
  std::lock_guard syncLock(impl_->syncMu);
  cleanupEasy(impl_->syncIdle);
}

std::size_t HttpClient::inFlight() const {
  std::lock_guard lock(impl_->engine->liveMu);
  return impl_->engine->live.size();
}

void HttpClient::setCertificateAuthorities(std::string pemFile) {
  std::lock_guard lock(authorities().mu);
  authorities().file = std::move(pemFile);
  authorities().generation.fetch_add(1);
}

HttpResponse HttpClient::sendSync(HttpRequest request) {
  Transfer t;
  const bool sendable = prepare(t, request, defaultTimeout());
  if (impl_->engine->logging) t.logLine = logText(request, t.url);
  if (sendable) {
    Easy e;
    {
      std::lock_guard lock(impl_->syncMu);
      e = takeEasy(impl_->syncIdle);
    }
    configure(e, t);
    CURLcode code = curl_easy_perform(e.curl);
    finish(e.curl, t, code);
    std::lock_guard lock(impl_->syncMu);
    releaseEasy(e, impl_->syncIdle, kKeptSyncHandles);
  }
  if (impl_->engine->logging) log(outcomeLine(t));
  return std::move(t.response);
}

void HttpClient::setDefaultTimeout(double seconds) { impl_->defaultTimeout = seconds > 0 ? seconds : 60; }
double HttpClient::defaultTimeout() const { return impl_->defaultTimeout; }
void HttpClient::setLogging(bool on) { impl_->engine->logging = on; }

}  // namespace fnd
