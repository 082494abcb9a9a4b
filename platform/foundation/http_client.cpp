#include "foundation/http_client.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include "foundation/log.h"
#include "foundation/openssl_setup.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "foundation/thread_annotations.h"
#include "foundation/thread_check.h"
#include "foundation/thread_start.h"
#include "foundation/url.h"

namespace fnd {

namespace {

constexpr long kSecureConnectionFailed = -1200;
constexpr long kServerCertificateUntrusted = -1202;

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    startOpenSsl();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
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
    // The fields as sent, on the one line: a line break in a value (a review's text) shows as \n.
    for (std::size_t i = 0; i < r.form.size(); ++i) {
      const auto& [k, v] = r.form[i];
      line += i == 0 ? " form: " : "&";
      appendEscapingControls(line, k);
      line += '=';
      appendEscapingControls(line, maskedValue(k, v));
    }
    for (const auto& f : r.files) {
      line += " file: ";
      appendEscapingControls(line, f.name);
      line += '=';
      appendEscapingControls(line, f.fileName);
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
  bool awaited = false;  // HttpRequest::awaitedAtExit
  std::string url;
  std::string body;
  bool hasBody = false;
  // The request's own header lines, if any, and whether it sends the shared default list; made
  // into libcurl's lists by the thread that runs the transfer, once libcurl is set up.
  std::vector<std::string> headerLines;
  bool defaultHeaderList = false;
  curl_slist* headers = nullptr;           // `headerLines` as libcurl takes them
  const curl_slist* headerList = nullptr;  // what is sent: `headers` or the shared default
  HttpResponse response;
  HttpClient::Completion done;  // let go of by whoever takes the transfer out of the live ones
  std::thread::id sender;       // the thread that made the request
  HttpClient::Decode decode;
  // Set before the transfer is queued for the loop: its decode step runs on the pool.
  bool decodeOffLoop = false;
  bool decodeStarted = false;      // under the engine's doneMu: handed to the pool
  std::atomic<bool> decoded{false};  // the pool has run it
  std::string logLine;
  std::string rawHeaders;  // the reply's header lines as they came
  char errorText[CURL_ERROR_SIZE] = {0};
  std::size_t slot = kNoSlot;  // place in the engine's running transfers, while libcurl runs it
  CURL* easy = nullptr;        // the handle that runs it, once set up

  static constexpr std::size_t kNoSlot = std::size_t(-1);

  ~Transfer() { curl_slist_free_all(headers); }
};

std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string& body = t->response.body;
  if (size * n > t->maxBody - body.size()) {
    t->tooLarge = true;
    return 0;  // stops the transfer: a write error
  }
  // The storage takes the announced length at once (a reply longer than the limit has failed
  // already), or else grows by doubling, never past the limit: a reply near it holds no more.
  curl_off_t announced = -1;
  if (body.empty() && t->easy) curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > 0 && std::size_t(announced) <= t->maxBody) body.reserve(std::size_t(announced));
  if (const std::size_t need = body.size() + size * n; need > body.capacity())
    body.reserve(std::min(std::max(need, 2 * body.capacity()), t->maxBody));
  body.append(data, size * n);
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
  t.awaited = r.awaitedAtExit.value_or(r.method != "GET" && r.method != "HEAD");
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
    t.headerLines.push_back(v.empty() ? k + ";" : k + ": " + v);  // "Name;" sends an empty value
  }
  if (!contentType.empty() && (!callerType || multipart)) t.headerLines.push_back("Content-Type: " + contentType);
  else if (!callerType && !t.headerLines.empty())
    t.headerLines.push_back("Content-Type:");  // no type libcurl would guess
  if (!t.headerLines.empty()) t.headerLines.push_back("Expect:");
  else t.defaultHeaderList = t.hasBody || bodyMethod;
  return true;
}

// The PEM file set with setCertificateAuthorities ("" for the system's).
struct Authorities {
  Mutex mu;
  std::string file GUARDED_BY(mu);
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
  // A synchronous send's own multi handle, which the calling thread drives and which keeps the
  // handle's connection between sends; none for the I/O thread's handles.
  CURLM* multi = nullptr;
};

// Sets up `easy` for `t`. Returns false for a set-up (a fresh handle's or a reset one's) that
// leaves the caller's own options to be set again.
bool configure(Easy& easy, Transfer& t) {
  CURL* e = easy.curl;
  if (!t.headerList) {
    for (const auto& line : t.headerLines) t.headers = curl_slist_append(t.headers, line.c_str());
    t.headerList = t.headers ? t.headers : t.defaultHeaderList ? defaultHeaders() : nullptr;
  }
  const std::string& m = t.method;
  const bool plainGet = m == "GET" && !t.hasBody;
  // The generation is read first: a handle set up with the current one needs no lock.
  std::uint64_t generation = authorities().generation.load();
  std::string caFile;
  if (!plainGet || easy.plainGet != generation) {
    MutexLock lock(authorities().mu);
    generation = authorities().generation.load();
    caFile = authorities().file;
  }
  const bool kept = plainGet && easy.plainGet == generation;
  // A redirect never leaves https.
  const bool httpsOnly = sameName(std::string_view(t.url).substr(0, 6), "https:");
  // Only these can reach TLS: OpenSSL's settings are in place before the connection is made.
  if (httpsOnly || t.followRedirects) loadOpenSslSettings();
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
  t.easy = e;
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
    res.contentType = asciiLowercase(trim(v.substr(0, semi)));
    while (semi != std::string_view::npos) {
      v = v.substr(semi + 1);
      semi = v.find(';');
      std::string_view param = trim(v.substr(0, semi));
      auto eq = param.find('=');
      if (eq == std::string_view::npos || !sameName(trim(param.substr(0, eq)), "charset")) continue;
      std::string_view cs = trim(param.substr(eq + 1));
      if (cs.size() >= 2 && cs.front() == '"' && cs.back() == '"') cs = cs.substr(1, cs.size() - 2);
      res.charset = asciiLowercase(cs);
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
  if (r.error && r.error->code == URLError::DataLengthExceedsMaximum) {
    line += ": ";
    line += r.error->localizedDescription;  // our own text: the limit it passed
  }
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
    if (t->awaited) ++awaited_;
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
    if (slot.transfer->awaited) --awaited_;
    return std::move(slot.transfer);
  }
  // Removes every transfer and returns them.
  std::vector<std::shared_ptr<Transfer>> clear() {
    std::vector<std::shared_ptr<Transfer>> taken;
    for (Slot& slot : slots_)
      if (slot.transfer) taken.push_back(take(slot.transfer->handle));
    return taken;
  }
  std::size_t size() const { return slots_.size() - free_.size(); }  // every other slot is free
  std::size_t awaited() const { return awaited_; }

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
  std::size_t awaited_ = 0;  // live transfers with `awaited`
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

void destroyEasy(const Easy& e) {
  curl_easy_cleanup(e.curl);
  if (e.multi) curl_multi_cleanup(e.multi);
}

// Keeps up to `keep` handles for reuse (a handle made anew costs more than one reset).
void releaseEasy(Easy e, std::vector<Easy>& pool, std::size_t keep) {
  if (pool.size() < keep) pool.push_back(e);
  else destroyEasy(e);
}

void cleanupEasy(std::vector<Easy>& pool) {
  for (const Easy& e : pool) destroyEasy(e);
  pool.clear();
}

// Connections kept open for reuse. libcurl's default follows the number of transfers added at
// the time, which shrinks to a few as a burst of requests ends and closes the rest. As many
// easy handles are kept, so that a burst as large finds its handles ready the next time.
constexpr long kKeptConnections = 128;
constexpr std::size_t kKeptSyncHandles = 8;


// The asynchronous side: libcurl's multi handle on its socket interface and the transfers it runs,
// owned by one I/O thread. Callers hand it work through an inbox (transfers to start or stop, the
// whole set to drop) and wake it through an eventfd while it sleeps; only that thread calls the
// multi handle and the easy handles it runs. Requests sent from tasks of the loop are handed over
// together once the batch of tasks that sent them has run. Transfers that end are queued for the
// loop in the order they end; one task at a time runs those queued (drain). It holds the engine
// weakly and skips requests no longer live (cancelled meanwhile, even when already queued).
// After any work the thread keeps polling, without sleeping, for kPollAfterWork: the next request
// of a chain (sent from a completion) and a reply on a near host then find it awake, where a
// wake-up each would cost about as much again as the request (one thread hand-off each way is
// all that is left over a bare libcurl call).
struct Engine : std::enable_shared_from_this<Engine> {
  using Clock = std::chrono::steady_clock;
  static constexpr auto kPollAfterWork = std::chrono::microseconds(200);

  explicit Engine(RunLoop& l)
      : loop(l), events(epoll_create1(EPOLL_CLOEXEC)), wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (events < 0 || wakeFd < 0) throw std::runtime_error("HTTP client: no epoll");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wakeFd;
    epoll_ctl(events, EPOLL_CTL_ADD, wakeFd, &ev);
  }

  ~Engine() {
    if (multi) curl_multi_cleanup(multi);
    for (int fd : {events, wakeFd}) close(fd);
  }

  RunLoop& loop;
  std::atomic<bool> logging{true};

  // The loop as the pool's decode steps reach it once they are done: cleared when the engine shuts
  // down, so that a step still running then touches neither the client nor its loop after they go.
  struct LoopLink {
    explicit LoopLink(RunLoop& l) : loop(&l) {}
    Mutex mu;
    RunLoop* loop GUARDED_BY(mu);
  };
  const std::shared_ptr<LoopLink> loopLink = std::make_shared<LoopLink>(loop);

  // Requests started and neither completed nor cancelled.
  Mutex liveMu;
  LiveTransfers live GUARDED_BY(liveMu);
  std::vector<std::function<void()>> idleWaiters GUARDED_BY(liveMu);  // whenIdle's, until no request is live

  // Lets go of the completions of transfers taken out of the live ones without completing: at once
  // on the thread that made the request, else on the loop. (The I/O thread makes none.)
  void letGo(const std::vector<std::shared_ptr<Transfer>>& taken) {
    std::vector<HttpClient::Completion> forLoop;
    for (const auto& t : taken) {
      HttpClient::Completion done = std::move(t->done);
      if (done && std::this_thread::get_id() != t->sender) forLoop.push_back(std::move(done));
    }
    if (!forLoop.empty()) loop.post([gone = std::move(forLoop)] {});
  }

  // Once no request is live, the waiters are posted to the loop.
  void postIdleWaitersLocked() REQUIRES(liveMu) {
    if (live.size() != 0 || idleWaiters.empty()) return;
    for (auto& then : idleWaiters) loop.post(std::move(then));
    idleWaiters.clear();
  }

  // The loop's thread's only (checked there): transfers sent by the current batch of tasks, handed
  // over at its end, and the running of completions.
  SequenceCheck loopOnly{"the HTTP client's state of the loop"};
  std::vector<std::shared_ptr<Transfer>> batchStarts;

  // Work for the I/O thread, under inboxMu.
  struct Inbox {
    std::vector<std::shared_ptr<Transfer>> start;
    std::vector<std::shared_ptr<Transfer>> stop;
  };
  Mutex inboxMu;
  Inbox inbox GUARDED_BY(inboxMu);
  // cancelAll calls made and performed (every transfer stops, connections close), and the end of
  // the thread asked for.
  std::uint64_t dropsAsked GUARDED_BY(inboxMu) = 0;
  std::uint64_t dropsDone GUARDED_BY(inboxMu) = 0;
  bool quit GUARDED_BY(inboxMu) = false;
  std::condition_variable droppedCv;  // with inboxMu: dropsDone moved
  std::atomic<bool> hasMail{false};   // the inbox may hold work
  std::atomic<bool> parked{false};    // the I/O thread sleeps, or is about to: wake it
  Inbox mail;                         // the I/O thread's: the work taken from the inbox

  // Completions waiting for the loop, in the order their transfers ended; one queued task at a
  // time runs them (drain).
  Mutex doneMu;
  std::vector<std::shared_ptr<Transfer>> doneQueue GUARDED_BY(doneMu);
  bool drainPosted GUARDED_BY(doneMu) = false;

  // The I/O thread's from here on (and the destroying thread's once it has ended).
  CURLM* multi = nullptr;
  // The transfers libcurl runs, each with its handle; a transfer knows its slot here.
  std::vector<std::pair<std::shared_ptr<Transfer>, Easy>> active;
  std::vector<Easy> idle;
  std::vector<std::shared_ptr<Transfer>> spareEnded;  // collect()'s list, kept for the next burst
  Clock::time_point deadline = Clock::time_point::max();  // libcurl's next time-out

  const int events;  // epoll set: wakeFd and libcurl's sockets
  const int wakeFd;  // eventfd: the inbox has work
  std::thread io;    // started by the first asynchronous send
  std::once_flag startOnce;
  std::atomic<bool> started{false};

  // What the epoll set holds for each socket, by descriptor.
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
    if (w.inSet) epoll_ctl(events, EPOLL_CTL_DEL, s, nullptr);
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
    std::uint32_t wanted = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
    w.wanted = true;
    if (w.inSet && w.events == wanted) return 0;
    epoll_event ev{};
    ev.events = wanted;
    ev.data.fd = s;
    if (!w.inSet || (epoll_ctl(engine->events, EPOLL_CTL_MOD, s, &ev) != 0 && errno == ENOENT))
      epoll_ctl(engine->events, EPOLL_CTL_ADD, s, &ev);
    w.inSet = true;
    w.events = wanted;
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
    // The sample store, like many servers, turns away more connections from one address.
    curl_multi_setopt(m, CURLMOPT_MAX_HOST_CONNECTIONS, HttpClient::kMaxHostConnections);
    deadline = Clock::time_point::max();
    return m;
  }

  // When libcurl's next time-out is due, asked after every call that may have moved it (asked
  // rather than told: a time-out judged a moment early would otherwise leave none set).
  void updateDeadline() {
    long ms = -1;
    curl_multi_timeout(multi, &ms);
    deadline = ms < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(ms);
  }

  void start() {
    if (started.load(std::memory_order_acquire)) return;
    std::call_once(startOnce, [this] {
      io = startThread([this] { serve(); });
      started.store(true, std::memory_order_release);
    });
  }

  // Puts work into the inbox and wakes the I/O thread if it sleeps. Any thread.
  template <class Put>
  void deliver(Put&& put) {
    {
      MutexLock lock(inboxMu);
      put(inbox);
    }
    wake();
  }

  // The inbox has work: wakes the I/O thread if it sleeps. Any thread.
  void wake() {
    // Paired with the I/O thread's store of `parked` before its last look at `hasMail`: either
    // it sees the mail, or this sees it parked and wakes it.
    hasMail.store(true);
    if (parked.exchange(false)) {
      std::uint64_t one = 1;
      (void)!write(wakeFd, &one, sizeof one);
    }
  }

  // The I/O thread.
  void serve() {
    // The libraries are set up here, beside the work of the thread that started this one; a
    // synchronous send or another client's thread waits for them (globalInit) while it runs.
    globalInit();
    multi = newMulti();
    epoll_event ready[64];
    Clock::time_point lastWork = Clock::now();
    for (;;) {
      int left = 0;
      if (hasMail.exchange(false)) {
        if (!takeMail()) return;
        updateDeadline();
        if (deadline <= Clock::now()) {  // transfers started: the requests go out now
          curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &left);
          collect();
          updateDeadline();
        }
        lastWork = Clock::now();
      }
      const Clock::time_point now = Clock::now();
      int waitMs = 0;
      bool parking = false;
      if (deadline > now && now - lastWork >= kPollAfterWork) {
        waitMs = -1;
        if (deadline != Clock::time_point::max()) {
          auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
          waitMs = int(std::min<long long>(ms, 60'000));
        }
        parking = true;
        parked.store(true);
        if (hasMail.load()) {
          parked.store(false);
          continue;
        }
      }
      const int n = epoll_wait(events, ready, 64, waitMs);
      if (parking) parked.store(false);
      bool acted = false;
      for (int i = 0; i < n; ++i) {
        const int fd = ready[i].data.fd;
        if (fd == wakeFd) {
          std::uint64_t count;
          (void)!read(wakeFd, &count, sizeof count);
          continue;
        }
        if (Watched& watch = watchedFor(fd); !watch.wanted) {
          unwatch(fd, watch);  // a kept connection's socket, ready while no transfer uses it
          continue;
        }
        const std::uint32_t ev = ready[i].events;
        const int mask = ((ev & EPOLLIN) ? CURL_CSELECT_IN : 0) | ((ev & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                         ((ev & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0);
        curl_multi_socket_action(multi, fd, mask, &left);
        acted = true;
      }
      if (acted) updateDeadline();
      // Replies that arrived are read above, before libcurl judges time-outs here.
      if (deadline <= Clock::now()) {
        curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &left);
        acted = true;
      }
      if (acted) {
        collect();
        updateDeadline();
        lastWork = Clock::now();
      }
    }
  }

  // The I/O thread: performs the work in the inbox. False when the thread is to end.
  bool takeMail() {
    std::uint64_t drops, dropped;
    {
      MutexLock lock(inboxMu);
      if (quit) return false;
      std::swap(mail, inbox);  // the inbox keeps the emptied lists' storage
      drops = dropsAsked;
      dropped = dropsDone;
    }
    // A cancelAll comes first: what was sent after it starts below, what before it is no longer live.
    if (drops != dropped) {
      dropAll(true);
      {
        MutexLock lock(inboxMu);
        dropsDone = drops;
      }
      droppedCv.notify_all();
    }
    for (auto& t : mail.start) {
      {
        MutexLock lock(liveMu);
        if (!live.contains(t->handle)) continue;  // cancelled before it started
      }
      Easy e = takeEasy(idle);
      if (!configure(e, *t)) {
        curl_easy_setopt(e.curl, CURLOPT_OPENSOCKETFUNCTION, &Engine::openSocket);
        curl_easy_setopt(e.curl, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(e.curl, CURLOPT_CLOSESOCKETFUNCTION, &Engine::closeSocket);
        curl_easy_setopt(e.curl, CURLOPT_CLOSESOCKETDATA, this);
      }
      curl_multi_add_handle(multi, e.curl);  // due at once: serve() starts it
      t->slot = active.size();
      active.emplace_back(t, e);
    }
    for (const auto& t : mail.stop)
      if (t->slot != Transfer::kNoSlot) remove(*t);
    mail.start.clear();
    mail.stop.clear();
    return true;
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
      finished.push_back(raw);
    }
    if (ended.empty()) return;
    // The completions go first; libcurl lets go of the transfers while the loop wakes. Only this
    // thread touches what remove() changes, and `active` keeps each transfer until then.
    post(ended);
    spareEnded.swap(ended);
    for (Transfer* t : finished) remove(*t);
    finished.clear();
  }
  std::vector<Transfer*> finished;  // collect()'s, kept for the next burst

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

  // Logs the outcomes of transfers that ended together, then posts their completions, in order,
  // as one task: a request's line is in the log before its completion runs.
  // `ended` is left empty, possibly with storage of the queue's: lists of a hundred transfers
  // would otherwise be allocated anew for every burst, each a large block.
  void post(std::vector<std::shared_ptr<Transfer>>& ended) {
    for (const auto& t : ended) {
      if (logging) log(outcomeLine(*t));
      t->decodeOffLoop = t->decode.work && t->response.body.size() >= t->decode.offLoopFrom;
    }
    bool postDrain;
    {
      MutexLock lock(doneMu);
      if (doneQueue.empty()) doneQueue.swap(ended);
      else
        doneQueue.insert(doneQueue.end(), std::make_move_iterator(ended.begin()), std::make_move_iterator(ended.end()));
      ended.clear();
      postDrain = !std::exchange(drainPosted, true);
    }
    if (postDrain) postDrainTask();
  }

  // Queues the task that runs the completions (one at a time: drainPosted).
  void postDrainTask() {
    loop.post([ticket = std::make_shared<DrainTicket>(weak_from_this())] {
      ticket->ran = true;
      if (auto e = ticket->engine.lock()) e->drain();
    });
  }

  // Runs the decode step of `t` on the pool; its completion, and those queued after it, run once
  // it is done, from a task on the loop (a loop reset that drops it leaves them to the next one).
  // The pool never holds the engine, which goes on the loop's thread.
  void decodeOffLoop(std::shared_ptr<Transfer> t) {
    dispatch::global([link = loopLink, weak = weak_from_this(), t = std::move(t)] {
      t->decode.work(t->response);
      t->decoded.store(true);
      MutexLock lock(link->mu);
      if (!link->loop) return;  // the client has gone
      link->loop->post([weak] {
        if (auto e = weak.lock()) e->drain();
      });
    });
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
      MutexLock lock(doneMu);
      dropped.swap(doneQueue);
      drainPosted = false;
    }
    std::vector<std::shared_ptr<Transfer>> taken;
    {
      MutexLock lock(liveMu);
      for (const auto& t : dropped)
        if (auto ended = live.take(t->handle)) taken.push_back(std::move(ended));
    }
    letGo(taken);
  }

  // On the loop: runs the completions queued so far, in order, skipping requests no longer live;
  // one whose decode step runs on the pool holds back those after it until it is done.
  void drain() {
    loopOnly.check();
    std::vector<std::shared_ptr<Transfer>> batch, toDecode;
    {
      MutexLock lock(doneMu);
      drainPosted = false;
      const auto waiting = std::find_if(doneQueue.begin(), doneQueue.end(),
                                        [](const auto& t) { return t->decodeOffLoop && !t->decoded; });
      if (waiting == doneQueue.end()) {
        batch.swap(doneQueue);
      } else {
        batch.assign(std::make_move_iterator(doneQueue.begin()), std::make_move_iterator(waiting));
        doneQueue.erase(doneQueue.begin(), waiting);
        for (const auto& t : doneQueue)
          if (t->decodeOffLoop && !std::exchange(t->decodeStarted, true)) toDecode.push_back(t);
      }
    }
    for (auto& t : toDecode) decodeOffLoop(std::move(t));
    for (const auto& t : batch) {
      {
        MutexLock lock(liveMu);
        if (!live.take(t->handle)) continue;  // cancelled meanwhile
      }
      const HttpClient::Completion done = std::move(t->done);  // let go of here, once it has run
      done(std::move(t->response));
    }
    batch.clear();
    {
      MutexLock lock(liveMu);
      postIdleWaitersLocked();
    }
    MutexLock lock(doneMu);  // the storage serves the next burst
    if (doneQueue.empty() && doneQueue.capacity() < batch.capacity()) doneQueue.swap(batch);
  }

  // On the loop's thread, inside a batch of its tasks: the transfer is handed over once the batch
  // has run, with whatever else its tasks sent.
  void startAtBatchEnd(std::shared_ptr<Transfer> t) {
    loopOnly.check();
    batchStarts.push_back(std::move(t));
    if (batchStarts.size() > 1) return;  // the hand-over is set
    loop.atBatchEnd([weak = weak_from_this()] {
      auto e = weak.lock();
      if (!e) return;
      e->loopOnly.check();
      e->deliver([&](Inbox& in) {
        if (in.start.empty()) in.start.swap(e->batchStarts);
        else {
          in.start.insert(in.start.end(), std::make_move_iterator(e->batchStarts.begin()),
                          std::make_move_iterator(e->batchStarts.end()));
          e->batchStarts.clear();
        }
      });
    });
  }

  // Every transfer stops, the kept connections close, no completion runs; waits for the I/O
  // thread to have done so.
  void cancelAll() {
    std::vector<std::shared_ptr<Transfer>> taken;
    std::vector<std::function<void()>> waiters;
    {
      MutexLock lock(liveMu);
      taken = live.clear();
      waiters.swap(idleWaiters);  // they belong to what is torn down
    }
    letGo(taken);
    if (!started.load(std::memory_order_acquire)) return;  // nothing was ever started
    std::uint64_t ticket;
    {
      MutexLock lock(inboxMu);
      ticket = ++dropsAsked;
    }
    wake();
    MutexLock lock(inboxMu);
    while (dropsDone < ticket) inboxMu.wait(droppedCv);
  }

  // The I/O thread (or the destroying thread once it has ended): stops every transfer and closes
  // the kept connections.
  void dropAll(bool reopen) {
    while (!active.empty()) remove(*active.back().first);
    cleanupEasy(idle);
    if (multi) curl_multi_cleanup(multi);
    multi = reopen ? newMulti() : nullptr;
  }

  // The I/O thread ends; transfers stop; no completion runs any more.
  void shutDown() {
    {
      MutexLock lock(loopLink->mu);
      loopLink->loop = nullptr;
    }
    if (started.load(std::memory_order_acquire)) {
      {
        MutexLock lock(inboxMu);
        quit = true;
      }
      hasMail.store(true);
      std::uint64_t one = 1;
      (void)!write(wakeFd, &one, sizeof one);
      io.join();
    }
    std::vector<std::shared_ptr<Transfer>> taken;
    {
      MutexLock lock(liveMu);
      taken = live.clear();
    }
    letGo(taken);
    dropAll(false);
  }
};

}  // namespace

struct HttpClient::Impl {
  std::shared_ptr<Engine> engine;
  std::atomic<double> defaultTimeout{60};
  std::atomic<int> syncInterrupt{-1};
  // setSyncNotice's word and when it is due.
  Mutex noticeMu;
  std::function<void()> syncNotice GUARDED_BY(noticeMu);
  std::chrono::steady_clock::time_point noticeDue GUARDED_BY(noticeMu);

  // The wait of `waitMs` shortened to end when the notice is due.
  void waitUntilNotice(int& waitMs) {
    MutexLock lock(noticeMu);
    if (!syncNotice) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(noticeDue - std::chrono::steady_clock::now());
    waitMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, waitMs));
  }
  // The notice once it is due, taken so that it runs once; otherwise empty.
  std::function<void()> dueNotice() {
    MutexLock lock(noticeMu);
    if (!syncNotice || std::chrono::steady_clock::now() < noticeDue) return {};
    return std::exchange(syncNotice, nullptr);
  }

  // Synchronous sends: handles kept for their connections.
  Mutex syncMu;
  std::vector<Easy> syncIdle GUARDED_BY(syncMu);

  void cleanupSyncIdle() {
    MutexLock lock(syncMu);
    cleanupEasy(syncIdle);
  }

  explicit Impl(RunLoop& loop) : engine(std::make_shared<Engine>(loop)) {}
};

HttpClient& HttpClient::shared() {
  static HttpClient* client = new HttpClient(RunLoop::main());  // lives for the whole process
  return *client;
}

void HttpClient::setUpLibraries() { globalInit(); }

HttpClient::HttpClient(RunLoop& loop) : impl_(std::make_unique<Impl>(loop)) {}

void HttpClient::startEarly() { impl_->engine->start(); }

HttpClient::~HttpClient() {
  impl_->engine->shutDown();
  impl_->cleanupSyncIdle();
}

HttpClient::Handle HttpClient::send(HttpRequest request, Completion done, Decode decode) {
  Engine& engine = *impl_->engine;
  auto t = std::make_shared<Transfer>();
  t->done = std::move(done);
  t->sender = std::this_thread::get_id();
  t->decode = std::move(decode);
  const bool sendable = prepare(*t, request, defaultTimeout());
  if (engine.logging) t->logLine = logText(request, t->url);
  {
    MutexLock lock(engine.liveMu);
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
  else engine.deliver([&](Engine::Inbox& in) { in.start.push_back(std::move(t)); });
  return handle;
}

void HttpClient::cancel(Handle handle) {
  Engine& engine = *impl_->engine;
  std::shared_ptr<Transfer> t;
  {
    MutexLock lock(engine.liveMu);
    t = engine.live.take(handle);
    if (!t) return;
    engine.postIdleWaitersLocked();
  }
  engine.letGo({t});
  engine.deliver([&](Engine::Inbox& in) { in.stop.push_back(std::move(t)); });
}

void HttpClient::cancelAll() {
  impl_->engine->cancelAll();
  impl_->cleanupSyncIdle();
}

void HttpClient::whenIdle(std::function<void()> then) {
  Engine& engine = *impl_->engine;
  MutexLock lock(engine.liveMu);
  engine.idleWaiters.push_back(std::move(then));
  engine.postIdleWaitersLocked();
}

std::size_t HttpClient::inFlight() const {
  MutexLock lock(impl_->engine->liveMu);
  return impl_->engine->live.size();
}

bool HttpClient::isLive(Handle handle) const {
  MutexLock lock(impl_->engine->liveMu);
  return impl_->engine->live.contains(handle);
}

std::size_t HttpClient::awaitedInFlight() const {
  MutexLock lock(impl_->engine->liveMu);
  return impl_->engine->live.awaited();
}

void HttpClient::setCertificateAuthorities(std::string pemFile) {
  MutexLock lock(authorities().mu);
  authorities().file = std::move(pemFile);
  authorities().generation.fetch_add(1);
}

// A synchronous transfer: its handle is added to the handle's own multi handle, which the
// calling thread drives.
struct HttpClient::Ahead::State {
  HttpClient::Impl* impl = nullptr;
  bool logging = false;
  Transfer t;
  bool sendable = false;
  Easy handle;
  std::optional<CURLcode> result;  // set once the transfer has ended

  // Runs the transfer until it ends or, with `block` false, until it would have to wait. A
  // blocking run waits first, as it follows one that went as far as it could; it ends as
  // interrupted once the client's interrupt descriptor is readable.
  void advance(bool block) {
    while (!result) {
      // At most a second at a time: libcurl waits less when a time-out of its own falls sooner.
      curl_waitfd interrupt{impl->syncInterrupt.load(), CURL_WAIT_POLLIN, 0};
      const unsigned extra = interrupt.fd >= 0 ? 1 : 0;
      if (block) {
        int waitMs = 1000, ready = 0;
        impl->waitUntilNotice(waitMs);
        if (curl_multi_poll(handle.multi, extra ? &interrupt : nullptr, extra, waitMs, &ready) != CURLM_OK) {
          result = CURLE_OUT_OF_MEMORY;  // libcurl's multi calls fail only so
          return;
        }
        // Said only while nothing has come: an answer already there is taken first.
        if (ready == 0)
          if (auto notice = impl->dueNotice()) notice();
      }
      if (interrupt.revents & CURL_WAIT_POLLIN) {
        std::snprintf(t.errorText, sizeof t.errorText, "interrupted");
        result = CURLE_ABORTED_BY_CALLBACK;
        return;
      }
      int running = 0;
      if (curl_multi_perform(handle.multi, &running) != CURLM_OK) {
        result = CURLE_OUT_OF_MEMORY;
        return;
      }
      if (running == 0) {
        int left = 0;
        CURLMsg* msg = curl_multi_info_read(handle.multi, &left);
        result = msg && msg->msg == CURLMSG_DONE ? msg->data.result : CURLE_FAILED_INIT;
        return;
      }
      int ready = 0;
      if (!block && (curl_multi_poll(handle.multi, nullptr, 0, 0, &ready) != CURLM_OK || ready == 0)) return;
    }
  }

  // Takes the handle out of its multi handle and keeps it for the next synchronous send.
  void release() {
    if (!sendable) return;
    sendable = false;
    curl_multi_remove_handle(handle.multi, handle.curl);
    MutexLock lock(impl->syncMu);
    releaseEasy(handle, impl->syncIdle, kKeptSyncHandles);
  }

  ~State() { release(); }
};

HttpClient::Ahead::Ahead(std::unique_ptr<State> state) : state_(std::move(state)) {}
HttpClient::Ahead::Ahead(Ahead&&) noexcept = default;
HttpClient::Ahead& HttpClient::Ahead::operator=(Ahead&&) noexcept = default;
HttpClient::Ahead::~Ahead() = default;

HttpClient::Ahead HttpClient::sendAhead(HttpRequest request) {
  globalInit();  // the calling thread drives this transfer itself
  auto s = std::make_unique<Ahead::State>();
  s->impl = impl_.get();
  s->logging = impl_->engine->logging;
  s->sendable = prepare(s->t, request, defaultTimeout());
  if (s->logging) s->t.logLine = logText(request, s->t.url);
  if (s->sendable) {
    {
      MutexLock lock(impl_->syncMu);
      s->handle = takeEasy(impl_->syncIdle);
    }
    if (!s->handle.multi) s->handle.multi = curl_multi_init();
    configure(s->handle, s->t);
    curl_multi_add_handle(s->handle.multi, s->handle.curl);
    s->advance(false);
  }
  return Ahead(std::move(s));
}

HttpResponse HttpClient::Ahead::wait() && {
  State& s = *state_;
  if (s.sendable) {
    s.advance(true);
    finish(s.handle.curl, s.t, *s.result);
    s.release();
  }
  if (s.logging) log(outcomeLine(s.t));
  return std::move(s.t.response);
}

HttpResponse HttpClient::sendSync(HttpRequest request) { return sendAhead(std::move(request)).wait(); }

void HttpClient::setSyncInterrupt(int fd) { impl_->syncInterrupt = fd; }

void HttpClient::setSyncNotice(std::chrono::steady_clock::time_point deadline, std::function<void()> notice) {
  MutexLock lock(impl_->noticeMu);
  impl_->noticeDue = deadline;
  impl_->syncNotice = std::move(notice);
}

void HttpClient::setDefaultTimeout(double seconds) { impl_->defaultTimeout = seconds > 0 ? seconds : 60; }
double HttpClient::defaultTimeout() const { return impl_->defaultTimeout; }
void HttpClient::setLogging(bool on) { impl_->engine->logging = on; }

}  // namespace fnd
