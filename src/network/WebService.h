#pragma once
// The interface client: the request path of the community-site and platform interfaces
// (network/InterfaceManager.h). Each call sends through the shared form client (10 s) with the
// "Authorization" header of the interface tokens, reads the reply envelope into a ResponseModel,
// turns its "data" into records of the caller's return class and calls the completion on the
// main loop with (success, data, error, message). It shows nothing itself: the calling screen
// decides what to show, usually the message.
//
// Success: a status from 200 to 299 and an envelope whose "success" has an integer value other
// than 0 ("1" and 1 count, "true" does not). Failures carry an error and a text to show:
//   transport failure (no connection, time-out, other status)  the fixed text of its URL error code
//   "success" 0 or missing                                       the envelope's "message", else the
//                                                                fixed text of its "errorCode"
//   the mapper rejects the "data" dictionary                     the fixed text of the mapper's code
//   any other unusable reply (not a dictionary, a list element   "服务器错误" (code -500)
//   the return class rejects)
//
// A return class is a record class of the JSON-to-model mapper (core/JsonModel.h), given as the
// template argument (void: none, "data" is handed over as it came):
//   WebService::startRequestWithMethod<BrandModel>(1, base, "/mobileApp/data/getBrand", {}, block);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/value.h"
#include "core/JsonModel.h"
#include "network/AFHttpManager.h"
#include "network/ResponseModel.h"

namespace mall {

// The user-info key of an error's text for the shopper.
inline constexpr const char* kErrorDescriptionKey = "key_error_description";

// (success, data, error, message): on success (true, the data, none, none); on failure (false,
// none, the error, the text to show).
using InterfaceCompleteBlock =
    std::function<void(bool success, const InterfaceData& data, const std::optional<fnd::Error>& error,
                       const std::optional<std::string>& message)>;

// A record class the reply's "data" is converted to.
struct ReturnClass {
  // One record from a dictionary; false, with the mapper's error, when it is rejected.
  bool (*record)(const fnd::Value& dict, InterfaceData& out, fnd::Error& error);
  // One record per element of a list; false when any element is rejected.
  bool (*records)(const fnd::Value& list, InterfaceData& out, fnd::Error& error);

  // The return class T, or none for void.
  template <class T>
  static const ReturnClass* of() {
    if constexpr (std::is_void_v<T>) {
      return nullptr;
    } else {
      static const ReturnClass rc{&recordOf<T>, &recordsOf<T>};
      return &rc;
    }
  }

 private:
  template <class T>
  static bool recordOf(const fnd::Value& dict, InterfaceData& out, fnd::Error& error) {
    auto model = initWithDictionary<T>(dict, &error);
    if (!model) return false;
    out = InterfaceData::record(std::move(model));
    return true;
  }
  template <class T>
  static bool recordsOf(const fnd::Value& list, InterfaceData& out, fnd::Error& error) {
    auto models = arrayOfModelsFromDictionaries<T>(list, &error);
    if (models) out = InterfaceData::records(std::move(*models));
    return models.has_value();
  }
};

class WebService {
 public:
  using Handle = fnd::HttpClient::Handle;

  // ---- The "Authorization" header ----
  // The two tokens of the header, supplied by the session (both empty when there is none).
  struct InterfaceTokens {
    std::string applicationToken;  // the platform application token, when one is stored
    std::string memberToken;       // the logged-in member's token
  };
  using TokenProvider = std::function<InterfaceTokens()>;
  // Installs the provider the header is built from (none: the session's own tokens); returns the
  // previous one.
  static TokenProvider setTokenProvider(TokenProvider provider);
  // "Bearer ", then the application token when it is not empty, then a blank and the member
  // token when it is not empty.
  static std::string authorizationHeaderValue();

  // ---- Requests ----
  // Method flag 0 sends a form POST, any other value a GET with the parameters as the query. The
  // URL is the base followed by the path when the path is given and not empty, else the base.
  // Returns the request's handle (to cancel it with the screen that started it). `awaitedAtExit`
  // as fnd::HttpRequest's: a POST that only reads (a search, a state check) passes false, so that a
  // quit does not wait for it.
  template <class Return = void>
  static Handle startRequestWithMethod(std::int64_t method, const std::string& baseURL,
                                       std::optional<std::string_view> action, const fnd::Value& parameters,
                                       InterfaceCompleteBlock block, std::optional<bool> awaitedAtExit = std::nullopt) {
    return startRequestWithMethod(method, baseURL, action, parameters, ReturnClass::of<Return>(), std::move(block),
                                  awaitedAtExit);
  }
  template <class Return = void>
  static Handle startRequestWithMethod(std::int64_t method, const std::string& urlPath, const fnd::Value& parameters,
                                       InterfaceCompleteBlock block) {
    return startRequestWithMethod(method, urlPath, parameters, ReturnClass::of<Return>(), std::move(block));
  }
  static Handle startRequestWithMethod(std::int64_t method, const std::string& baseURL,
                                       std::optional<std::string_view> action, const fnd::Value& parameters,
                                       const ReturnClass* returnClass, InterfaceCompleteBlock block,
                                       std::optional<bool> awaitedAtExit = std::nullopt);
  static Handle startRequestWithMethod(std::int64_t method, const std::string& urlPath, const fnd::Value& parameters,
                                       const ReturnClass* returnClass, InterfaceCompleteBlock block,
                                       std::optional<bool> awaitedAtExit = std::nullopt);

  // The same through the shared session client, whose reply arrives parsed and is written back to
  // JSON text before the envelope is read.
  static Handle startSessionRequestWithMethod(std::int64_t method, const std::string& baseURL,
                                              std::optional<std::string_view> action, const fnd::Value& parameters,
                                              const ReturnClass* returnClass, InterfaceCompleteBlock block);
  static Handle startSessionRequestWithMethod(std::int64_t method, const std::string& urlPath,
                                              const fnd::Value& parameters, const ReturnClass* returnClass,
                                              InterfaceCompleteBlock block);

  // A multipart POST through the form client: the parameters as text fields, then the parts
  // `body` appends; the reply is read like any other. The URL is base + path.
  static Handle uploadFileRequestBaseURL(const std::string& baseURL, std::string_view action,
                                         const fnd::Value& parameters, const MultipartBodyBlock& body,
                                         const ReturnClass* returnClass, InterfaceCompleteBlock block);
  static Handle uploadFileRequestURL(const std::string& url, const fnd::Value& parameters,
                                     const MultipartBodyBlock& body, const ReturnClass* returnClass,
                                     InterfaceCompleteBlock block);

  // ---- Reply handling ----
  // A reply with a status from 200 to 299: the envelope, then success or the failure step.
  static void requestSuccess(const std::string& url, std::string_view replyText, const ReturnClass* returnClass,
                             const InterfaceCompleteBlock& block);
  // (false, none, error, the error's text for the shopper or the fixed text of its code).
  static void requestFailure(const fnd::Error& error, const InterfaceCompleteBlock& block);
  // The envelope of a reply text. A text that is not JSON gives an empty envelope. Nothing, with
  // an error of code -500 ("服务器错误"), for a reply that cannot be read (not a dictionary, a
  // member of an unexpected kind, a list element the return class rejects); an envelope and the
  // mapper's error when the return class rejects the "data" dictionary.
  static std::shared_ptr<ResponseModel> getModelResultWithString(std::string_view text, const ReturnClass* returnClass,
                                                                 std::optional<fnd::Error>& error);
};

}  // namespace mall
