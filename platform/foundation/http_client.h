#pragma once
// The HTTP client every request path is built on (libcurl underneath).
//
// An HttpRequest describes one call: method, URL, headers, query pairs and one body kind (form
// pairs, raw bytes, JSON, or multipart: the form pairs as text fields, then the file parts). The
// client sends it asynchronously, keeping connections to a host open for reuse, and runs each
// completion on its loop in the order the transfers end; or it sends it synchronously on the
// calling thread. Asynchronous transfers are run by the client's one I/O thread, which alone
// drives libcurl's multi handle: send, cancel and cancelAll hand it their work from any thread
// (sent from a task of the loop: once the loop's current batch of tasks has run), and it reads
// replies and fires time-outs whatever the loop is doing. Transport failures come back as
// fnd::Error with the platform's URL error codes.
// TLS certificates and host names are always verified.

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/error.h"
#include "foundation/lifetime.h"
#include "foundation/value.h"

namespace fnd {

class RunLoop;

// Ordered name/value pairs (headers, query, form fields). Duplicate names are kept.
using HttpPairs = std::vector<std::pair<std::string, std::string>>;

// The first value of a header name, compared without regard to case.
std::optional<std::string> headerValue(const HttpPairs& headers, std::string_view name);

// One file part of a multipart body.
struct HttpFilePart {
  std::string name;         // the form part name ("icon", "files")
  std::string fileName;     // "headImage.png"
  std::string contentType;  // "image/png"
  std::string data;         // the bytes
};

// Reply body limits by kind. Store replies are JSON of a few hundred kilobytes at most; pages and
// pictures are larger. A request names its kind's limit; the client's default is the store reply's.
inline constexpr std::size_t kDefaultMaxResponseBytes = 32u << 20;
inline constexpr std::size_t kMaxPageBytes = 8u << 20;
inline constexpr std::size_t kMaxPictureBytes = 16u << 20;

struct HttpRequest {
  std::string method = "GET";       // any method text
  std::string url;                  // full URL; may already carry a query
  HttpPairs headers;                // sent in order
  HttpPairs query;                  // appended to the URL, names and values percent-encoded
  HttpPairs form;                   // form-encoded body, or the text fields of a multipart body
  std::vector<HttpFilePart> files;  // any file part makes the body multipart
  std::optional<std::string> body;  // raw body: replaces the form encoding
  std::string bodyContentType;      // content type of the raw body (unless a header names one)
  std::string multipartBoundary;    // empty: a fresh random boundary per request
  bool multipart = false;           // the form goes as multipart even without file parts
  double timeoutSeconds = 0;        // 0: the client's default
  // The most reply body bytes taken; a longer reply stops while it arrives and fails with
  // URLError::DataLengthExceedsMaximum. 0: the client's default (kDefaultMaxResponseBytes).
  std::size_t maxResponseBytes = 0;
  bool ignoreLocalCache = false;    // the platform's "reload ignoring local cache"; no cache is kept
  bool followRedirects = false;
  // False for an address that carries a secret in its query (a login): the log line shows
  // "(address withheld)" in place of the URL and its query.
  bool logAddress = true;
  // A change the server is to keep, which the end of the process waits for
  // (HttpClient::awaitedInFlight). Unset: every method but GET and HEAD.
  std::optional<bool> awaitedAtExit;

  HttpRequest() = default;
  HttpRequest(std::string method, std::string url) : method(std::move(method)), url(std::move(url)) {}

  // Adds a header (duplicates allowed).
  HttpRequest& addHeader(std::string name, std::string value);
  // Replaces every header of that name (case-insensitive) with one.
  HttpRequest& setHeader(std::string_view name, std::string value);
  // The first header of that name (case-insensitive), or nothing.
  std::optional<std::string> header(std::string_view name) const;
  HttpRequest& addQuery(std::string name, std::string value);
  HttpRequest& addForm(std::string name, std::string value);
  // Replaces the value of a form field (adds it when missing).
  HttpRequest& setForm(std::string_view name, std::string value);
  HttpRequest& addFile(std::string name, std::string fileName, std::string contentType, std::string data);
  HttpRequest& setBody(std::string bytes, std::string contentType);
  // The value as JSON text (compact or two-space pretty) with content type "application/json".
  HttpRequest& setJsonBody(const Value& value, bool pretty = false);

  // The URL with the query pairs appended ("?" or "&" as the URL needs).
  std::string fullUrl() const;
  // No raw body, and file parts or the multipart flag.
  bool isMultipart() const { return !body && (multipart || !files.empty()); }
  // The body bytes and its content type as they go on the wire ("" and "" for no body). A
  // multipart body uses multipartBoundary, which must then be set (send() sets a fresh one).
  std::pair<std::string, std::string> encodedBody() const;
};

struct HttpResponse {
  long status = 0;             // HTTP status; 0 when the transfer failed
  HttpPairs headers;           // the final response's headers, in order
  std::string contentType;     // media type, lower case, without parameters ("application/json")
  std::string charset;         // lower case, "" when the reply names none
  std::string body;            // the bytes
  std::string url;             // the URL the reply came from
  double elapsedSeconds = 0;   // real time the transfer took
  std::optional<Error> error;  // transport error (URL error code); no error for any HTTP status
  std::any decoded;            // what the request's decode step made of it (HttpDecode), if it ran

  bool ok() const { return !error; }
  // No transport error and a status from 200 to 299.
  bool isSuccess() const { return !error && status >= 200 && status <= 299; }
  std::optional<std::string> header(std::string_view name) const;
  // The body as UTF-8, decoded from the charset (UTF-8 when the reply names none).
  std::string text() const;
};

// A request's decode step: CPU work on a large reply (parsing a JSON body of megabytes) that the
// background pool does before the completion runs, leaving its result in HttpResponse::decoded.
// It runs for a body of `offLoopFrom` bytes or more; a shorter reply reaches the completion as it
// came. The completion still keeps its place in the order the transfers end, and a request
// cancelled meanwhile never completes. It holds nothing of the loop's.
struct HttpDecode {
  std::function<void(HttpResponse&)> work;
  std::size_t offLoopFrom = 0;
};

class HttpClient {
 public:
  using Handle = std::uint64_t;  // 0 is never a handle
  using Completion = std::function<void(HttpResponse)>;
  using Decode = HttpDecode;
  // Connections the client opens to one host at most (pictures included); further requests to it
  // wait for one of them.
  static constexpr long kMaxHostConnections = 8;

  // The app's client: completions on RunLoop::main(), default time-out 60 s.
  static HttpClient& shared();
  // Sets up the HTTP and TLS libraries, once in the process; any thread. A client's I/O thread
  // does it first, and a synchronous send on its own thread; a call while another thread does it
  // returns once it is done.
  static void setUpLibraries();

  explicit HttpClient(RunLoop& loop);
  ~HttpClient();
  // Starts the I/O thread now, instead of at the first send: it sets up the libraries (about a
  // millisecond) while the caller goes on.
  void startEarly();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request; `done` runs on the loop once it ends (and `decode` has run), unless it is
  // cancelled first. The completion, and whatever it holds, is let go on the thread that made the
  // request (or on the loop, where it runs or a cancel from elsewhere sends it), never on the
  // client's I/O thread.
  Handle send(HttpRequest request, Completion done, Decode decode = {});
  // Drops the request's completion and stops its transfer. Unknown or finished handles are ignored.
  void cancel(Handle handle);
  // Cancels every request in flight and closes the kept connections (test tidy-up); whenIdle's
  // waiters are dropped.
  void cancelAll();
  // Requests started and neither completed nor cancelled.
  std::size_t inFlight() const;
  // Whether `handle`'s request is one of them: its completion is still to run.
  bool isLive(Handle handle) const;
  // Those of them that the end of the process waits for (HttpRequest::awaitedAtExit).
  std::size_t awaitedInFlight() const;
  // Runs `then` on the loop once no request is in flight: at its next turn when none is.
  void whenIdle(std::function<void()> then);

  // Sends on the calling thread and returns when the transfer ends; the loop is not run.
  HttpResponse sendSync(HttpRequest request);
  // The same in two steps, for a caller with other work to do while the server answers: this
  // goes as far as the transfer can without waiting (to a near server it connects and writes the
  // request), and the result's wait() finishes it on the calling thread. The loop is not run.
  class Ahead;
  Ahead sendAhead(HttpRequest request);
  // A descriptor that ends a synchronous transfer at once while it is readable (a signal
  // descriptor holding a quit signal): the transfer fails as cancelled ("interrupted"). -1, the
  // default, for none.
  void setSyncInterrupt(int fd);
  // Runs `notice` once, on the waiting thread, when a synchronous transfer is still waiting for
  // its server at `deadline` (steady clock); set anew, or with an empty function, it is dropped.
  // The start's word that it waits for the store, without a thread of its own to time it.
  void setSyncNotice(std::chrono::steady_clock::time_point deadline, std::function<void()> notice);

  void setDefaultTimeout(double seconds);
  double defaultTimeout() const;
  // Request lines in the log (through the masking sink); on by default.
  void setLogging(bool on);
  // The certificate authorities every client verifies TLS peers against: a PEM file, or "" for
  // the system's (the default). Verification itself is never turned off.
  static void setCertificateAuthorities(std::string pemFile);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A synchronous transfer under way (HttpClient::sendAhead). Dropped unwaited, it stops.
class HttpClient::Ahead {
 public:
  Ahead(Ahead&&) noexcept;
  Ahead& operator=(Ahead&&) noexcept;
  ~Ahead();
  // Returns when the transfer ends, as sendSync would have; the loop is not run.
  HttpResponse wait() &&;

 private:
  friend class HttpClient;
  struct State;
  explicit Ahead(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A subscription that cancels the request when it ends (a screen keeps it to cancel what it
// started when it goes away); cancelling a request that has ended does nothing.
[[nodiscard]] inline Subscription cancelling(HttpClient::Handle handle) {
  return Subscription([handle] { HttpClient::shared().cancel(handle); });
}

}  // namespace fnd
