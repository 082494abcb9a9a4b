#pragma once
// A store server on 127.0.0.1 (ephemeral port) inside the test process. Replies are scripted per
// method and path; unscripted paths answer 404. Every request is recorded. The server starts on
// first use, so tests that never touch it pay nothing.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/geometry.h"

// A loopback port nobody listens on right now (a refused connection, or a port to start a program on).
int freeLoopbackPort();

using StorePairs = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart body, in the order sent.
struct StorePart {
  std::string name;
  std::string fileName;     // empty for a text field
  std::string contentType;  // empty when the part names none
  std::string data;
};

struct StoreRequest {
  std::string method;
  std::string path;           // without the query, as sent (still percent-encoded)
  std::string rawQuery;       // everything after "?", as sent ("" when none)
  bool hasQueryMark = false;  // the target carried a "?" (possibly bare)
  StorePairs queryPairs;      // decoded
  StorePairs headers;
  std::string body;      // raw bytes (empty for multipart: see parts)
  StorePairs formPairs;  // decoded form-urlencoded body
  std::string boundary;  // multipart boundary from the content type
  std::vector<StorePart> parts;
  int remotePort = 0;  // the client's port: equal ports mean a reused connection

  // First value of a query pair / form field / header (case-insensitive), "" when missing.
  std::string query(std::string_view key) const;
  std::string form(std::string_view key) const;
  std::string header(std::string_view key) const;
  bool hasHeader(std::string_view key) const;
  const StorePart* part(std::string_view name) const;
  // The target as sent: path, then "?" and the raw query when the target had one.
  std::string target() const;
};

struct StoreReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json;charset=UTF-8";
  StorePairs headers;
  double delaySeconds = 0;       // real time before answering
  bool held = false;             // answered once release() is called (or the server stops)
  bool closeConnection = false;  // send the headers, then drop the connection mid-reply
};

class StoreServer {
 public:
  StoreServer();
  ~StoreServer();
  StoreServer(const StoreServer&) = delete;
  StoreServer& operator=(const StoreServer&) = delete;

  // Scripts the reply for a method ("GET", "POST", ... or "*" for any) and a path (no query).
  void reply(std::string method, std::string path, std::string body, int status = 200);
  void reply(std::string method, std::string path, StoreReply reply);
  // Serves a grey PNG picture of `size` points at GET `path`.
  void replyPicture(std::string path, ui::Size size);
  // The reply for unscripted paths (default: 404 with an empty JSON object).
  void replyDefault(StoreReply reply);

  int port();
  // "http://127.0.0.1:PORT" and that followed by `path`.
  std::string baseUrl();
  std::string url(std::string_view path);

  // Recorded requests, oldest first.
  std::vector<StoreRequest> all() const;
  std::size_t count() const;
  // Requests of that method to that path (as sent, without the query).
  std::size_t count(std::string_view method, std::string_view path) const;
  // The latest request (fails the test when there is none).
  StoreRequest last() const;
  std::string form(std::string_view key) const { return last().form(key); }
  std::string query(std::string_view key) const { return last().query(key); }
  std::string header(std::string_view key) const { return last().header(key); }
  std::vector<StorePart> parts() const { return last().parts; }
  void clearRequests();

  // Held replies: how many requests wait for release() now, and answering them all.
  std::size_t holding() const;
  void release();

  // Stops the server (also on destruction); a later use starts it again on a new port.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Impl& started();
};
