#include "account/RegisterModel.h"

#include <typeindex>
#include <utility>

#include "core/NSObject_ABJsonConverter.h"
#include "foundation/notification_center.h"
#include "kit/WSAlertCenter.h"
#include "network/ServerEnvironment.h"
#include "storage/VTUserDefaults.h"

namespace mall {

RIAWebRequestLib::Handle RegisterModel::registerUserWithPhone(const std::string& phone, const std::string& pwd,
                                                              const std::string& code, LoginModel::LoginBlock result) {
  RegisterRequestModel fields;
  fields.mobileNum = phone;
  fields.password = pwd;
  fields.captcha = code;
  RequestModel request(ServerEnvironment::apiUrl("member/register.json"), fields.outPutDic(), RequestMethodPost);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<LoginData>(
      request, [sent = LoginModel::loginSent(), result = std::move(result)](std::shared_ptr<LoginData> reply) {
        auto done = [&result](bool ok, std::shared_ptr<TZLoginUser> user) {
          if (result) result(ok, std::move(user));
        };
        if (reply->responseStatusCode != ResponseStatusSuccess) return done(false, nullptr);
        if (!reply->returnDic().is_object()) {
          WSAlertCenter::defaultCenter().postAlertWithMessage("注册失败");
          return done(false, nullptr);
        }
        const auto& user = reply->userInfo;
        // The store logged the new member in; a member who logged in here since the request went
        // (the registration left early) stays logged in all the same.
        // A member the device cannot keep is not logged in (the registration stands: they log in later).
        if (user && !user->mid.empty() && user->mid != "<null>" && LoginModel::answerMayLogIn(sent, user->mid) &&
            LoginModel::keepLoggedInMember(user)) {
          LoginModel::saveCartNumber(fnd::Value(user->cartNumber));
          VTUserDefaults::setValue(fnd::Value("2"), UserDefaultsKey::Is_ThirdParty_Login);
          fnd::NotificationCenter::defaultCenter().post(BROADCAST_LGOIN_SUCCESS,
                                                        std::type_index(typeid(RegisterModel)));
        }
        done(true, user);
      });
}

}  // namespace mall
