/*
 * Names method codes and fills the request descriptor. The two-argument constructor delegates to
 * the full one, so both pass their parameters through concatCommonParamsWithOrigin().
 */
#include "network/RequestModel.h"

namespace mall {

std::optional<std::string_view> requestMethodName(std::int32_t code) {
  switch (code) {
    case RequestMethodGet:
      return "GET";
    case RequestMethodPost:
      return "POST";
    case RequestMethodPut:
      return "PUT";
    case RequestMethodDelete:
      return "DELETE";
    default:
      return std::nullopt;
  }
}

RequestModel::RequestModel(std::string url, const fnd::Value& params, std::int32_t requestMethod)
    : url(std::move(url)), params(concatCommonParamsWithOrigin(params)), requestMethod(requestMethod) {}

RequestModel::RequestModel(std::string url, const fnd::Value& params)
    : RequestModel(std::move(url), params, RequestMethodPost) {}

fnd::Value RequestModel::concatCommonParamsWithOrigin(const fnd::Value& origin) {
  // A null, text or list becomes an empty dictionary, so a new descriptor's params is a dictionary
  // in either case.
  return origin.is_object() ? origin : fnd::Value::object();
}

}  // namespace mall
