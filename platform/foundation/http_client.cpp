#include "foundation/http_client.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include <curl/curl.h>
#include <unicode/unistr.h>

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

// Percent-encodes every byte except ASCII letters, digits and "-_.~" (query and form components).
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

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

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The log form of a request: the target with the values of secret names masked wherever they
// stand in it, and the form fields; only the method for a request whose address is withheld.
std::string logText(const HttpRequest& r) {
  if (!r.logAddress) return r.method + " (address withheld)";
  std::vector<std::string> secrets;
  for (const HttpPairs* pairs : {&r.query, &r.form})
    for (const auto& [k, v] : *pairs)
      if (isSecretKey(k)) secrets.push_back(v);
  std::string line = r.method + " " + maskRequestTarget(r.fullUrl(), secrets);
  if (!r.body) {
    std::string fields;
    for (const auto& [k, v] : r.form) fields += (fields.empty() ? "" : "&") + k + "=" + maskedValue(k, v);
    if (!fields.empty()) line += " form: " + fields;
    for (const auto& f : r.files)
      line += " file: " + f.name + "=" + f.fileName + " (" + std::to_string(f.data.size()) + " bytes)";
  } else {
    line += " body: " + std::to_string(r.body->size()) + " bytes";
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

// Everything one transfer needs while libcurl runs it.
struct Transfer {
  HttpClient::Handle handle = 0;
  HttpRequest request;
  std::string url;
  std::string body;
  bool hasBody = false;
  curl_slist* headers = nullptr;
  HttpResponse response;
  HttpClient::Completion done;
  std::string logLine;
  std::optional<Error> setupError;
  char errorText[CURL_ERROR_SIZE] = {0};
  std::chrono::steady_clock::time_point started;

  ~Transfer() { curl_slist_free_all(headers); }
};

std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
  static_cast<Transfer*>(user)->response.body.append(data, size * n);
  return size * n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.substr(0, 5) == "HTTP/") {
    t->response.headers.clear();  // a new response (after a redirect or an interim reply)
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    t->response.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                     std::string(trim(line.substr(colon + 1))));
  }
  return size * n;
}

// Only a URL with a scheme and a host is sent: libcurl would guess a scheme (plain http) and a
// host for anything else. A text that doesn't parse is left to libcurl to judge.
bool isAbsoluteWithHost(const std::string& url) {
  auto parsed = URL::parse(url);
  if (!parsed) return url.find("://") != std::string::npos;
  return !parsed->scheme().empty() && !parsed->host().empty();
}

// Builds the wire form of the request into `t` (URL, body, header list).
void prepare(Transfer& t, double defaultTimeout) {
  HttpRequest& r = t.request;
  if (r.isMultipart() && r.multipartBoundary.empty()) r.multipartBoundary = freshBoundary();
  if (r.timeoutSeconds <= 0) r.timeoutSeconds = defaultTimeout;
  t.url = r.fullUrl();
  if (!isAbsoluteWithHost(t.url)) {
    t.setupError = Error::url(URLError::BadURL, "not an absolute URL with a host");
    return;
  }
  auto [body, contentType] = r.encodedBody();
  t.body = std::move(body);
  bool multipart = r.isMultipart();
  t.hasBody = r.body || multipart || !r.form.empty();
  bool callerType = false;
  for (const auto& [k, v] : r.headers) {
    if (k.empty() || k.find(':') != std::string::npos || hasLineBreak(k) || hasLineBreak(v)) {
      t.setupError = Error::url(URLError::BadURL, "invalid header " + k);
      return;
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
  else if (!callerType) t.headers = curl_slist_append(t.headers, "Content-Type:");  // no type libcurl would guess
  t.headers = curl_slist_append(t.headers, "Expect:");
  t.started = std::chrono::steady_clock::now();
}

// The PEM file set with setCertificateAuthorities ("" for the system's).
struct Authorities {
  std::mutex mu;
  std::string file;
};
Authorities& authorities() {
  static Authorities a;
  return a;
}

void configure(CURL* e, Transfer& t) {
  const HttpRequest& r = t.request;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves https.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                   sameName(std::string_view(t.url).substr(0, 6), "https:") ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  {
    std::lock_guard lock(authorities().mu);
    if (!authorities().file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, authorities().file.c_str());
  }
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(r.timeoutSeconds * 1000));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  const std::string& m = r.method;
  bool bodyMethod = m == "POST" || m == "PUT" || m == "PATCH";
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
}

// Fills the response from the finished transfer.
void finish(CURL* e, Transfer& t, CURLcode code) {
  HttpResponse& res = t.response;
  long osErrno = 0;
  curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &osErrno);
  res.error = errorFor(code, osErrno, t.errorText);
  if (!res.error) curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &res.status);
  char* effective = nullptr;
  curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effective);
  res.url = effective ? effective : t.url;
  if (res.error) {
    res.headers.clear();
    res.body.clear();
  }
  if (auto ct = res.header("Content-Type")) {
    std::string_view v = *ct;
    auto semi = v.find(';');
    for (char c : trim(v.substr(0, semi))) res.contentType += asciiLower(c);
    while (semi != std::string_view::npos) {
      v = v.substr(semi + 1);
      semi = v.find(';');
      std::string_view param = trim(v.substr(0, semi));
      auto eq = param.find('=');
      if (eq == std::string_view::npos || !sameName(trim(param.substr(0, eq)), "charset")) continue;
      std::string_view cs = trim(param.substr(eq + 1));
      if (cs.size() >= 2 && cs.front() == '"' && cs.back() == '"') cs = cs.substr(1, cs.size() - 2);
      for (char c : cs) res.charset += asciiLower(c);
    }
  }
  res.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t.started).count();
}

void logOutcome(const Transfer& t) {
  const HttpResponse& r = t.response;
  std::string line = "HTTP " + t.logLine + " -> ";
  line += r.error ? "error " + std::to_string(r.error->code) : std::to_string(r.status);
  line += " (" + std::to_string(long(r.elapsedSeconds * 1000)) + " ms)";
  log(line);
}

}  // namespace

std::optional<std::string> headerValue(const HttpPairs& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return v;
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
// What completions posted to the loop share with the client: the requests not yet completed.
struct TransferRegistry {
  std::mutex mu;
  std::unordered_map<HttpClient::Handle, std::shared_ptr<Transfer>> live;
};
}  // namespace

struct HttpClient::Impl {
  RunLoop& loop;
  std::shared_ptr<TransferRegistry> registry = std::make_shared<TransferRegistry>();
  std::atomic<Handle> next{1};
  std::atomic<double> defaultTimeout{60};
  std::atomic<bool> logging{true};

  // Commands for the I/O thread, under registry->mu.
  std::vector<std::shared_ptr<Transfer>> toAdd;
  std::vector<Handle> toCancel;
  std::uint64_t dropRequested = 0, dropDone = 0;
  bool stopping = false;
  std::condition_variable dropCv;
  CURLM* multi = nullptr;  // replaced only under registry->mu
  std::thread io;

  // I/O thread only.
  std::unordered_map<Handle, std::pair<CURL*, std::shared_ptr<Transfer>>> active;
  std::vector<CURL*> idle;

  // Synchronous sends: handles kept for their connections.
  std::mutex syncMu;
  std::vector<CURL*> syncIdle;

  explicit Impl(RunLoop& l) : loop(l) {}

  void wake() {
    if (multi) curl_multi_wakeup(multi);
  }

  CURL* takeEasy(std::vector<CURL*>& pool) {
    if (pool.empty()) return curl_easy_init();
    CURL* e = pool.back();
    pool.pop_back();
    curl_easy_reset(e);
    return e;
  }

  void release(CURL* e, std::vector<CURL*>& pool) {
    if (pool.size() < 8) pool.push_back(e);
    else curl_easy_cleanup(e);
  }

  void startThread() {
    // Called with registry->mu held.
    if (io.joinable()) return;
    multi = curl_multi_init();
    io = std::thread([this] { run(); });
  }

  void complete(const std::shared_ptr<Transfer>& t) {
    if (logging) logOutcome(*t);
    std::weak_ptr<TransferRegistry> weak = registry;
    loop.post([weak, t] {
      auto reg = weak.lock();
      if (!reg) return;
      {
        std::lock_guard lock(reg->mu);
        if (reg->live.erase(t->handle) == 0) return;  // cancelled meanwhile
      }
      t->done(std::move(t->response));
    });
  }

  void removeActive(Handle h) {
    auto it = active.find(h);
    if (it == active.end()) return;
    curl_multi_remove_handle(multi, it->second.first);
    release(it->second.first, idle);
    active.erase(it);
  }

  void run() {
    for (;;) {
      std::vector<std::shared_ptr<Transfer>> adds;
      std::vector<Handle> cancels;
      bool drop = false, stop = false;
      std::uint64_t dropGen = 0;
      {
        std::lock_guard lock(registry->mu);
        adds.swap(toAdd);
        cancels.swap(toCancel);
        drop = dropRequested != dropDone;
        dropGen = dropRequested;
        stop = stopping;
      }
      for (Handle h : cancels) removeActive(h);
      for (auto& t : adds) {
        CURL* e = takeEasy(idle);
        configure(e, *t);
        curl_multi_add_handle(multi, e);
        active.emplace(t->handle, std::make_pair(e, t));
      }
      if (drop || stop) {
        std::vector<Handle> all;
        for (auto& [h, _] : active) all.push_back(h);
        for (Handle h : all) removeActive(h);
        for (CURL* e : idle) curl_easy_cleanup(e);
        idle.clear();
        std::lock_guard lock(registry->mu);
        curl_multi_cleanup(multi);  // closes the kept connections
        multi = stop ? nullptr : curl_multi_init();
        dropDone = dropGen;
        dropCv.notify_all();
        if (stop) return;
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        auto it = active.find(raw->handle);
        std::shared_ptr<Transfer> t = it->second.second;
        finish(msg->easy_handle, *t, msg->data.result);
        removeActive(t->handle);
        complete(t);
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }
};

HttpClient& HttpClient::shared() {
  static HttpClient* client = new HttpClient(RunLoop::main());  // lives for the whole process
  return *client;
}

HttpClient::HttpClient(RunLoop& loop) : impl_(std::make_unique<Impl>(loop)) { globalInit(); }

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(impl_->registry->mu);
    impl_->stopping = true;
    impl_->registry->live.clear();
    impl_->wake();
  }
  if (impl_->io.joinable()) impl_->io.join();
  for (CURL* e : impl_->syncIdle) curl_easy_cleanup(e);
}

HttpClient::Handle HttpClient::send(HttpRequest request, Completion done) {
  auto t = std::make_shared<Transfer>();
  t->handle = impl_->next++;
  t->request = std::move(request);
  t->done = std::move(done);
  prepare(*t, defaultTimeout());
  if (impl_->logging) t->logLine = logText(t->request);
  std::lock_guard lock(impl_->registry->mu);
  impl_->registry->live.emplace(t->handle, t);
  if (t->setupError) {
    t->response.error = t->setupError;
    impl_->complete(t);
    return t->handle;
  }
  impl_->startThread();
  impl_->toAdd.push_back(t);
  impl_->wake();
  return t->handle;
}

void HttpClient::cancel(Handle handle) {
  std::lock_guard lock(impl_->registry->mu);
  if (impl_->registry->live.erase(handle) == 0) return;
  std::erase_if(impl_->toAdd, [&](const auto& t) { return t->handle == handle; });
  impl_->toCancel.push_back(handle);
  impl_->wake();
}

void HttpClient::cancelAll() {
  std::unique_lock lock(impl_->registry->mu);
  impl_->registry->live.clear();
  impl_->toAdd.clear();
  if (impl_->io.joinable()) {
    std::uint64_t gen = ++impl_->dropRequested;
    impl_->wake();
    impl_->dropCv.wait(lock, [&] { return impl_->dropDone >= gen; });
  }
  lock.unlock();
  std::lock_guard syncLock(impl_->syncMu);
  for (CURL* e : impl_->syncIdle) curl_easy_cleanup(e);
  impl_->syncIdle.clear();
}

std::size_t HttpClient::inFlight() const {
  std::lock_guard lock(impl_->registry->mu);
  return impl_->registry->live.size();
}

void HttpClient::setCertificateAuthorities(std::string pemFile) {
  std::lock_guard lock(authorities().mu);
  authorities().file = std::move(pemFile);
}

HttpResponse HttpClient::sendSync(HttpRequest request) {
  Transfer t;
  t.request = std::move(request);
  prepare(t, defaultTimeout());
  if (impl_->logging) t.logLine = logText(t.request);
  if (t.setupError) {
    t.response.error = t.setupError;
  } else {
    CURL* e;
    {
      std::lock_guard lock(impl_->syncMu);
      e = impl_->takeEasy(impl_->syncIdle);
    }
    configure(e, t);
    CURLcode code = curl_easy_perform(e);
    finish(e, t, code);
    std::lock_guard lock(impl_->syncMu);
    impl_->release(e, impl_->syncIdle);
  }
  if (impl_->logging) logOutcome(t);
  return std::move(t.response);
}

void HttpClient::setDefaultTimeout(double seconds) { impl_->defaultTimeout = seconds > 0 ? seconds : 60; }
double HttpClient::defaultTimeout() const { return impl_->defaultTimeout; }
void HttpClient::setLogging(bool on) { impl_->logging = on; }

}  // namespace fnd
