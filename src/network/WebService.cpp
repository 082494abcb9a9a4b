/*
 * Sends interface calls through one of two shared clients and turns their replies into calls of
 * the completion block. The public request methods join the URL, renew the "Authorization" header
 * and end in sendForm or sendSession. A reply becomes an Envelope through getModelResultWithString
 * and fillEnvelope, either in the client's decode step or later in requestSuccess, and
 * deliverEnvelope then picks success or failure. Failures come together in requestFailure, which
 * chooses the text to show. The token provider is the one piece of state kept here, guarded by a
 * mutex.
 */
#include "network/WebService.h"

#include <any>
#include <mutex>
#include <utility>

#include "foundation/log.h"
#include "core/DictionaryExtensions.h"
#include "network/NetworkErrorText.h"
#include "network/SessionSerializer.h"

#include "foundation/user_defaults.h"
#include "network/LoginModel.h"
#include "storage/VTUserDefaults.h"

namespace mall {

namespace {

// Marks a reply that arrived but could not be read; transport and mapper errors keep their own
// codes.
constexpr long kConversionErrorCode = -500;

// A function-local static is built at its first use, so a provider can be installed even while
// other statics are still being initialised.
std::mutex& providerMutex() {
  static std::mutex mu;
  return mu;
}
WebService::TokenProvider& tokenProvider() {
  static WebService::TokenProvider provider;
  return provider;
}

// The session's tokens: the platform application token when one is stored, and the stored member
// row's token whenever a member is logged in (the mirror alone is empty after a relaunch).
WebService::InterfaceTokens sessionTokens() {
  WebService::InterfaceTokens tokens;
  auto appToken = fnd::UserDefaults::standardUserDefaults().objectForKey(UserDefaultsKey::key_token);
  if (appToken && appToken->is_string()) tokens.applicationToken = appToken->get<std::string>();
  tokens.memberToken = LoginModel::getLoginUserID();
  return tokens;
}

// No slash is added: base "B" and path "/x" give "B/x", so one of the two has to bring it.
std::string joinedURL(const std::string& baseURL, std::optional<std::string_view> action) {
  std::string url = baseURL;
  if (action && !action->empty()) url.append(*action);
  return url;
}

void logRequest(const std::string& url, const fnd::Value& parameters) {
  fnd::log("[info] ----------------Request URL:" + url);
  fnd::log("[info] ----------------Request param:" +
           (parameters.is_null() ? std::string("(null)") : fnd::toJson(parameters)));
}

// A member kept as text: texts as they are, numbers and booleans by their text form; nothing for
// a missing member or one of another kind.
std::optional<std::string> textMember(const fnd::Value& envelope, const char* key) {
  // Nulls have become empty text before this runs, so a null member comes back as "" and only an
  // absent one, or a dictionary or list, as nothing.
  auto it = envelope.find(key);
  if (it == envelope.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number() || it->is_boolean()) return fnd::textForm(*it);
  return std::nullopt;
}

// Fills the envelope from the reply dictionary; the reason the reply cannot be read, else "".
std::string fillEnvelope(ResponseModel& model, const fnd::Value& reply, const ReturnClass* returnClass,
                         std::optional<fnd::Error>& error) {
  // A dictionary or list under "success" makes the whole reply unreadable, while a missing key
  // leaves the model's starting value. The plain members are read before "data", so they are
  // already set when the mapper rejects the record.
  if (auto it = reply.find("success"); it != reply.end()) {
    if (it->is_structured()) return "\"success\" is not a value";
    model.success = fnd::longLongValue(*it);
  }
  // A count of another kind is ignored and does not fail the reply.
  if (auto it = reply.find("totalCount"); it != reply.end() && it->is_number())
    model.totalCount = fnd::longLongValue(*it);
  model.message = textMember(reply, "message");
  model.errorCode = textMember(reply, "errorCode");

  auto it = reply.find("data");
  if (it == reply.end()) return {};
  const fnd::Value& data = *it;
  if (returnClass && data.is_object()) {
    fnd::Error mapperError;
    // A rejected dictionary does not end the reading: the error goes out beside the filled model
    // and the empty return value still means "readable". That is how the mapper's own code reaches
    // the caller, whereas a rejected list returns its reason and ends as the conversion error.
    if (!returnClass->record(data, model.data, mapperError)) error = std::move(mapperError);
  } else if (returnClass && data.is_array()) {
    // The mapper is not asked about an empty list; the model's data stays as it was created.
    if (data.empty()) return {};
    fnd::Error mapperError;
    if (!returnClass->records(data, model.data, mapperError)) return mapperError.localizedDescription;
  } else {
    // Without a return class everything lands here unconverted. With one, a text, number or
    // boolean does too, so a caller that expects records must still check what kind of data it
    // got.
    model.data = InterfaceData::value(data);
  }
  return {};
}

// A reply read as the envelope: the envelope, or why it cannot be read.
struct Envelope {
  std::shared_ptr<ResponseModel> model;
  std::optional<fnd::Error> error;
};

// Puts both results into one object, so that they can travel together in a std::any from the
// decode step to the completion.
Envelope readEnvelope(std::string_view text, const ReturnClass* returnClass) {
  Envelope envelope;
  envelope.model = WebService::getModelResultWithString(text, returnClass, envelope.error);
  return envelope;
}

// Hands a read envelope to the call's block: its data, or the store's refusal or the reading's error.
void deliverEnvelope(const std::string& url, Envelope envelope, const InterfaceCompleteBlock& block) {
  fnd::log("[DEBUG] ----------request Success : " + url);
  // Tested before "success": when the mapper rejected the record, the call fails even if the store
  // answered 1. The fallback error only fills the optional, as a missing model comes with its
  // error.
  if (!envelope.model || envelope.error)
    return WebService::requestFailure(envelope.error.value_or(fnd::Error{}), block);
  const ResponseModel& model = *envelope.model;
  if (model.success != 0) {
    // The envelope's message is dropped on success; the block receives it only with a failure.
    if (block) block(true, model.data, std::nullopt, std::nullopt);
    return;
  }
  // An "errorCode" of "1001" gives code 1001; a missing or empty one gives 0, and requestFailure
  // then looks up the text of code 0 unless the store sent a message.
  const std::int64_t code =
      model.errorCode && !model.errorCode->empty() ? fnd::longLongValue(std::string_view(*model.errorCode)) : 0;
  fnd::Error failure{"", static_cast<long>(code), {}, {}};
  // An empty message (a null "message" reads as "") is no text for the shopper: the code's text is shown.
  if (model.message && !model.message->empty()) failure.userInfo.set(kErrorDescriptionKey, *model.message);
  WebService::requestFailure(failure, block);
}

// Hands the completion an envelope read off the main loop (a large reply), else reads it there.
void deliverReply(const std::string& url, std::string_view text, std::any& decoded, const ReturnClass* returnClass,
                  const InterfaceCompleteBlock& block) {
  // The pointer form of any_cast gives null when `decoded` is empty or holds another type, so a
  // reply that was not decoded ahead falls through to its text. The envelope is moved out, which
  // leaves `decoded` used up after this call.
  if (auto* envelope = std::any_cast<Envelope>(&decoded)) return deliverEnvelope(url, std::move(*envelope), block);
  WebService::requestSuccess(url, text, returnClass, block);
}

// Sends through the form client with the header of this call.
WebService::Handle sendForm(fnd::HttpRequest request, const ReturnClass* returnClass, InterfaceCompleteBlock block) {
  // Copied before the request is moved into send, because the completion still needs it for the
  // log.
  std::string url = request.url;
  // The decode step touches the response and the return class only; the caller's block waits for
  // the completion. `returnClass` is captured as a bare pointer, so it has to outlive the request.
  // ReturnClass::of meets this with a static object, and one built by hand must do the same.
  fnd::HttpDecode decode = largeReplyDecode([returnClass](const fnd::HttpResponse& response) {
    return std::any(readEnvelope(response.text(), returnClass));
  });
  return AFHttpManager::shareManager().send(
      std::move(request),
      [url = std::move(url), returnClass, block = std::move(block)](std::string text, std::optional<fnd::Error> error,
                                                                    std::any decoded) {
        // A transport error ends here; no envelope is read for it.
        if (error) return WebService::requestFailure(*error, block);
        deliverReply(url, text, decoded, returnClass, block);
      },
      std::move(decode));
}

WebService::Handle sendSession(std::int64_t method, const std::string& url, const fnd::Value& parameters,
                               const ReturnClass* returnClass, InterfaceCompleteBlock block) {
  logRequest(url, parameters);
  auto& client = HttpSessionManager::shareManager();
  // The serializer is shared by the calls of this client, so the header is renewed before each
  // request is built. Tokens may have changed since the last call, after a login or logout for
  // instance.
  client.requestSerializer.setValue(WebService::authorizationHeaderValue(), "Authorization");
  auto request = client.requestSerializer.requestWithMethod(method == 0 ? "POST" : "GET", url, parameters);
  return client.send(
      std::move(request),
      [url, returnClass, block = std::move(block)](fnd::Value reply, std::optional<fnd::Error> error, std::any made) {
        if (error) return WebService::requestFailure(*error, block);
        // The text stays empty because `made` already holds the envelope, and deliverReply reads
        // the text only without one.
        if (made.has_value()) return deliverReply(url, {}, made, returnClass, block);
        // A reply that cannot be written back as JSON becomes empty text. That is read as an empty
        // envelope without "success", and so reported as a failure.
        WebService::requestSuccess(url, convertToJsonString(reply).value_or(""), returnClass, block);
      },
      [returnClass](fnd::Value reply) -> std::any {
        // The std::any has to hold exactly an Envelope, since deliverReply casts to that type;
        // wrapping it differently would make the cast miss.
        return readEnvelope(convertToJsonString(reply).value_or(""), returnClass);
      });
}

}  // namespace

WebService::TokenProvider WebService::setTokenProvider(TokenProvider provider) {
  std::lock_guard lock(providerMutex());
  // The exchange returns the old provider, so a caller can put it back later.
  return std::exchange(tokenProvider(), std::move(provider));
}

std::string WebService::authorizationHeaderValue() {
  // Copied under the lock and called after its release. The mutex is not recursive, so a provider
  // that itself calls setTokenProvider would otherwise block forever.
  TokenProvider provider;
  {
    std::lock_guard lock(providerMutex());
    provider = tokenProvider();
  }
  InterfaceTokens tokens = provider ? provider() : sessionTokens();
  std::string value = "Bearer ";
  value += tokens.applicationToken;
  if (!tokens.memberToken.empty()) value += " " + tokens.memberToken;
  return value;
}

WebService::Handle WebService::startRequestWithMethod(std::int64_t method, const std::string& baseURL,
                                                      std::optional<std::string_view> action,
                                                      const fnd::Value& parameters, const ReturnClass* returnClass,
                                                      InterfaceCompleteBlock block, std::optional<bool> awaitedAtExit) {
  return startRequestWithMethod(method, joinedURL(baseURL, action), parameters, returnClass, std::move(block),
                                awaitedAtExit);
}

WebService::Handle WebService::startRequestWithMethod(std::int64_t method, const std::string& urlPath,
                                                      const fnd::Value& parameters, const ReturnClass* returnClass,
                                                      InterfaceCompleteBlock block, std::optional<bool> awaitedAtExit) {
  logRequest(urlPath, parameters);
  auto& client = AFHttpManager::shareManager();
  // Has to come before requestWithMethod, which builds the request from this serializer.
  client.requestSerializer.setValue(authorizationHeaderValue(), "Authorization");
  auto request = client.requestSerializer.requestWithMethod(method == 0 ? "POST" : "GET", urlPath, parameters);
  // Only an explicit choice replaces what the built request already carries.
  if (awaitedAtExit) request.awaitedAtExit = awaitedAtExit;
  return sendForm(std::move(request), returnClass, std::move(block));
}

WebService::Handle WebService::startSessionRequestWithMethod(std::int64_t method, const std::string& baseURL,
                                                             std::optional<std::string_view> action,
                                                             const fnd::Value& parameters,
                                                             const ReturnClass* returnClass,
                                                             InterfaceCompleteBlock block) {
  return sendSession(method, joinedURL(baseURL, action), parameters, returnClass, std::move(block));
}

WebService::Handle WebService::startSessionRequestWithMethod(std::int64_t method, const std::string& urlPath,
                                                             const fnd::Value& parameters,
                                                             const ReturnClass* returnClass,
                                                             InterfaceCompleteBlock block) {
  return sendSession(method, urlPath, parameters, returnClass, std::move(block));
}

WebService::Handle WebService::uploadFileRequestBaseURL(const std::string& baseURL, std::string_view action,
                                                        const fnd::Value& parameters, const MultipartBodyBlock& body,
                                                        const ReturnClass* returnClass, InterfaceCompleteBlock block) {
  return uploadFileRequestURL(baseURL + std::string(action), parameters, body, returnClass, std::move(block));
}

WebService::Handle WebService::uploadFileRequestURL(const std::string& url, const fnd::Value& parameters,
                                                    const MultipartBodyBlock& body, const ReturnClass* returnClass,
                                                    InterfaceCompleteBlock block) {
  logRequest(url, parameters);
  auto& client = AFHttpManager::shareManager();
  client.requestSerializer.setValue(authorizationHeaderValue(), "Authorization");
  return sendForm(client.requestSerializer.multipartFormRequestWithMethod("POST", url, parameters, body), returnClass,
                  std::move(block));
}

void WebService::requestSuccess(const std::string& url, std::string_view replyText, const ReturnClass* returnClass,
                                const InterfaceCompleteBlock& block) {
  // Reads and delivers on the calling thread, so a long reply text holds that thread for the whole
  // conversion.
  deliverEnvelope(url, readEnvelope(replyText, returnClass), block);
}

void WebService::requestFailure(const fnd::Error& error, const InterfaceCompleteBlock& block) {
  // Without a block nobody receives the failure, so the text is not looked up either.
  if (!block) return;
  std::string message;
  // The error's own text comes first: a store refusal with the message "X" shows "X", and one
  // without a message shows the fixed text of its code.
  if (auto text = error.userInfo.get<std::string>(kErrorDescriptionKey)) message = std::move(*text);
  else message = networkErrorCodeDescription(error.code);
  block(false, InterfaceData(), error, message);
}

// Callers have to look at both results. A model without an error is a readable reply, a model with
// an error is a record the mapper rejected, and no model means the reply itself was unusable.
std::shared_ptr<ResponseModel> WebService::getModelResultWithString(std::string_view text,
                                                                    const ReturnClass* returnClass,
                                                                    std::optional<fnd::Error>& error) {
  auto model = std::make_shared<ResponseModel>();
  std::string failure;
  if (auto reply = dictionaryWithJsonString(text)) {
    // Runs before the members are read, so fillEnvelope meets "" where the reply had null.
    replaceNullsWithEmptyText(*reply);
    failure = reply->is_object() ? fillEnvelope(*model, *reply, returnClass, error) : "the reply is not a dictionary";
  }
  // Also reached when the text was no JSON at all: `failure` is still empty then, and the
  // untouched model goes back.
  if (failure.empty()) return model;
  fnd::log("[DEBUG] -------------Response Convert to Response Model:" + failure);
  // The exact reason goes to the log and into the error, while the shopper gets one fixed text
  // through the user info.
  error = fnd::Error{failure, kConversionErrorCode, {{kErrorDescriptionKey, std::string("服务器错误")}}, failure};
  return nullptr;
}

}  // namespace mall
