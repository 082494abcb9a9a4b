#pragma once
// The older senders beside the main request path: each request is sent synchronously on a
// background thread and the reply, marked with "riaStatus", reaches the completion on the main
// loop. Nothing in the app uses them.
#include <functional>
#include <optional>
#include <string>

#include "foundation/value.h"
#include "network/RequestModel.h"

namespace mall {

class HttpRequest {
 public:
  using MainBlock = std::function<void(const fnd::Value& reply)>;

  // POST for method code 1, GET for 0; other codes send nothing.
  static void doRIAHttpRequest(const RequestModel& request, MainBlock block);
  // The parameters as JSON text in the one field "requestapp".
  static void doRIAHttpPost(const RequestModel& request, MainBlock block);
  // "requestapp" in the query, its JSON text percent-encoded twice before the query's own encoding.
  static void doRIAHttpGet(const RequestModel& request, MainBlock block);
  // A multipart POST of the PNG picture and "requestapp" (30 s); a reply counts only when it
  // begins with "{".
  static void doPicPostRequest(const RequestModel& request, std::string png, std::string picName, std::string key,
                               MainBlock block);
  static void doCommonHttpPost(const std::string& url, double timeoutSeconds, const fnd::Value& dictionary,
                               MainBlock block);
  static void doCommonHttpGet(const std::string& url, double timeoutSeconds, const fnd::Value& dictionary,
                              MainBlock block);

  // Synchronous: nothing is sent without a network; 60 s for a time-out of 0 or less; the reply
  // text of a 2xx status, else nothing. No "Authorization" header.
  static std::optional<std::string> postRequest(const std::string& url, double timeoutSeconds,
                                                const fnd::Value& dictionary);
  static std::optional<std::string> getRequest(const std::string& url, double timeoutSeconds,
                                               const fnd::Value& dictionary);
  static std::optional<std::string> postPicRequest(const std::string& url, const fnd::Value& dictionary,
                                                   std::string png, std::string picName, std::string key);

  // The reply as a dictionary with "riaStatus": -1 without text, -2 when it does not parse as a
  // dictionary, else 0 when its "status" reads as 0 and -2 otherwise; then the completion.
  static void setRequestFinishBlock(const std::optional<std::string>& text, const MainBlock& block);
  static fnd::Value markedReply(const std::optional<std::string>& text);
};

}  // namespace mall
