/*
 * Files a reply dictionary in the model, derives the status from its envelope and the network
 * type, and shows a toast for the failures that call for one.
 */
#include "network/BaseData.h"

#include "network/GetNetworkInfoModel.h"
#include "network/MessagePresenter.h"

namespace mall {

namespace {
bool isShowable(const std::string& message) { return !message.empty() && message != "<null>"; }
}  // namespace

void BaseData::takeResponseDic(fnd::Value&& dic) {
  returnDic_ = std::move(dic);
  setResponseModelFromDic(returnDic_);
}

const fnd::Value& BaseData::data() const {
  static const fnd::Value none;
  if (!returnDic_.is_object()) return none;
  auto it = returnDic_.find("data");
  return it == returnDic_.end() ? none : *it;
}

void BaseData::setResponseModelFromDic(const fnd::Value& dic) {
  // takeResponseDic passes returnDic_ itself, already moved into place; comparing addresses avoids
  // copying it onto itself.
  if (&dic != &returnDic_) returnDic_ = dic;
  const bool network = GetNetworkInfoModel::getNetworkType() != 0;
  if (!dic.is_object() || dic.empty()) {
    if (network) {
      responseStatusCode = ResponseStatusFailure;
      // An empty reply brings no message, so this is the text the model already held.
      if (isShowable(message)) MessagePresenter::show(message);
    } else {
      responseStatusCode = ResponseStatusNoNetwork;
      MessagePresenter::show("网络不给力呀");
    }
    return;
  }
  success = fnd::textForm(dic, "success");
  errorCode = fnd::textForm(dic, "errorCode");
  message = fnd::textForm(dic, "message");
  // Only the text form "1" succeeds, and it does so whatever the network type says.
  if (success == "1") {
    responseStatusCode = ResponseStatusSuccess;
  } else if (network) {
    responseStatusCode = ResponseStatusFailure;
    if (isShowable(message) && message != kNoOrdersMessage) MessagePresenter::show(message);
  } else {
    responseStatusCode = ResponseStatusNoNetwork;
  }
}

}  // namespace mall
