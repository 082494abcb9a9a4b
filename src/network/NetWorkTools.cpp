/*
 * Copies the shared serializer's headers, time-out and exit setting into an HTTP request, sends it
 * through SessionEnd and turns the decoded JSON reply into a value or an error for the completion.
 * Since the copy is made inside request(), assigning another serializer afterwards does not affect
 * a request already sent.
 */
#include "network/NetWorkTools.h"

#include <utility>
#include <variant>

#include "foundation/log.h"
#include "network/CommonModel.h"
#include "network/SessionSerializer.h"
#include "network/SessionEnd.h"

namespace mall {

void RequestSerializer::setValue(std::string value, const std::string& header) {
  // Each stored pair is tested as a list of one with fnd::headerValue, so names match by that
  // function's own rule; all matches go before the new pair is added.
  std::erase_if(headers, [&](const auto& h) { return fnd::headerValue({h}, header).has_value(); });
  headers.emplace_back(header, std::move(value));
}

NetWorkTools& NetWorkTools::sharedTools() {
  static NetWorkTools* tools = new NetWorkTools();  // lives for the process
  return *tools;
}

RequestSerializer NetWorkTools::customHeader() {
  RequestSerializer serializer;
  serializer.setValue(CommonModel::getToken(), "Authorization");
  return serializer;
}

fnd::HttpClient::Handle NetWorkTools::request(std::uint64_t method, const std::string& urlString,
                                              const fnd::Value& parameters, NetWorkToolsFinishedBlock finished) {
  fnd::HttpRequest request(method == 1 ? "GET" : "POST", urlString);
  std::string headerLine;
  for (const auto& [name, value] : requestSerializer.headers) {
    request.addHeader(name, value);
    headerLine += (headerLine.empty() ? "" : ", ") + name + ": " + value;
  }
  fnd::log("request headers: {" + headerLine + "}");  // masked by the log
  request.timeoutSeconds = requestSerializer.timeoutSeconds;
  request.awaitedAtExit = requestSerializer.awaitedAtExit;
  if (method == 1) request.query = formPairs(parameters);
  else request.form = formPairs(parameters);
  return SessionEnd::send(
      std::move(request),
      [finished = std::move(finished)](fnd::HttpResponse response) {
        if (!finished) return;
        // Holds either an error or a value, which keeps the completion's promise that exactly one
        // argument is present.
        JsonReply reply = takeJsonReply(response);
        if (auto* error = std::get_if<fnd::Error>(&reply)) return finished(std::nullopt, std::move(*error));
        finished(std::move(std::get<fnd::Value>(reply)), std::nullopt);
      },
      jsonReplyDecode());
}

}  // namespace mall
