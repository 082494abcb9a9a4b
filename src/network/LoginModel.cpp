#include "network/LoginModel.h"

#include <typeindex>
#include <utility>

#include "core/NSObject_ABJsonConverter.h"
#include "core/TextChecks.h"
#include "foundation/bundle.h"
#include "foundation/http_client.h"
#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "foundation/notification_center.h"
#include "foundation/sandbox.h"
#include "network/MessagePresenter.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "network/UserManager.h"
#include "storage/VTUserDefaults.h"

namespace mall {

namespace {

bool isBlankText(const std::string& text) { return text.empty() || text == "<null>"; }

std::string clientSecret() {
  return textUnlessBlank(fnd::Bundle::mainBundle().objectForInfoDictionaryKey(LoginModel::kClientSecretKey));
}

// What both logins do last: the login type, the notification, the caller.
void finishLogin(const char* loginType, const std::shared_ptr<TZLoginUser>& user, const LoginModel::LoginBlock& block) {
  VTUserDefaults::setValue(fnd::Value(loginType), UserDefaultsKey::Is_ThirdParty_Login);
  fnd::NotificationCenter::defaultCenter().post(BROADCAST_LGOIN_SUCCESS, std::type_index(typeid(LoginModel)));
  if (block) block(true, user);
}

void failLogin(const LoginModel::LoginBlock& block) {
  if (block) block(false, nullptr);
}

// Whether the reply logs a member in. A successful reply without a member id logs nobody in ("登录失败"; the reply
// model base showed any other failure). Nor does one that comes after another member logged in since it was `sent`: the
// member logged in since stays.
bool logsMemberIn(const LoginData& reply, const LoginModel::LoginSent& sent) {
  if (reply.responseStatusCode != ResponseStatusSuccess) return false;
  if (!reply.userInfo || isBlankText(reply.userInfo->mid)) {
    MessagePresenter::show("登录失败");
    return false;
  }
  return LoginModel::answerMayLogIn(sent, reply.userInfo->mid);
}

}  // namespace

std::string textUnlessBlank(const std::optional<fnd::Value>& value) {
  if (!value || value->is_null()) return {};
  std::string text = fnd::textForm(*value);
  return text == "<null>" ? std::string() : text;
}

void LoginData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  userInfo = customClassWithProperties<TZLoginUser>(data());
}

// ---- API token ----

void LoginModel::getApiToken(const TokenBlock& block) { getApiToken(requestApiToken(), block); }

fnd::HttpClient::Ahead LoginModel::requestApiToken() {
  // The query is encoded like every other one: a secret holding "&", "=", "+" or "#" arrives whole.
  fnd::HttpRequest request("GET", ServerEnvironment::apiUrl("auth/token.json"));
  request.addQuery("client_id", "app").addQuery("client_secret", clientSecret());
  request.timeoutSeconds = kTokenTimeoutSeconds;
  return fnd::HttpClient::shared().sendAhead(std::move(request));
}

void LoginModel::getApiToken(fnd::HttpClient::Ahead sent, const TokenBlock& block) {
  auto done = [&block](bool ok, const fnd::Value& value) {
    if (block) block(ok, value);
  };
  const fnd::HttpResponse response = std::move(sent).wait();
  if (!response.isSuccess()) return done(false, "");
  const auto reply = fnd::parseJson(response.text());
  if (!reply || !reply->is_object()) return done(false, "");
  if (fnd::intValue(reply->value("success", fnd::Value())) != 1)
    return done(false, reply->value("message", fnd::Value("")));
  const fnd::Value token = reply->value("data", fnd::Value());
  // A success without a token is no token: the one stored stays in use.
  if (textUnlessBlank(token).empty()) return done(false, "");
  // Written behind: neither the launch nor a quit waits for the disk. Every launch fetches a new
  // token, so one lost (to a quit within the commit interval, or a power cut) costs nothing but
  // the earlier token on a launch whose fetch fails.
  VTUserDefaults::setValueWrittenBehind(token, UserDefaultsKey::APITOKEN);
  done(true, token);
}

std::string LoginModel::getLocalApiToken() {
  return textUnlessBlank(VTUserDefaults::getValueWithKey(UserDefaultsKey::APITOKEN));
}

void LoginModel::saveApiTokenToLocal(const std::string& token) {
  VTUserDefaults::setValue(fnd::Value(isBlankText(token) ? std::string() : token), UserDefaultsKey::APITOKEN);
}

// ---- logins and logout ----

bool LoginModel::validateAccountAndPsdisNotNull(const std::string& account, const std::string& psd) {
  if (isBlankText(account)) {
    MessagePresenter::show("请输入账号");
    return false;
  }
  if (isBlankText(psd)) {
    MessagePresenter::show("请输入密码");
    return false;
  }
  return true;
}

bool LoginModel::checkAccountAndPsd(const std::string& account, const std::string& psd) {
  if (!TextChecks::validateMobile(account) && !TextChecks::validateMail(account) &&
      !TextChecks::isDigitalAll(account)) {
    MessagePresenter::show("请输入正确的手机/邮箱");
    return false;
  }
  const std::size_t length = fnd::utf16Length(psd);
  if (length < 6 || length > 20 || !TextChecks::validatePassWord(psd)) {
    MessagePresenter::show("请输入6~20个数字、字母、下划线、区分大小写");
    return false;
  }
  return true;
}

RIAWebRequestLib::Handle LoginModel::loginTarvoMall(const std::string& account, const std::string& psd,
                                                    LoginBlock block) {
  if (!validateAccountAndPsdisNotNull(account, psd) || !checkAccountAndPsd(account, psd)) {
    failLogin(block);
    return 0;
  }
  // A GET: the server takes both values in the query, so the address is kept out of the log.
  RequestModel request(ServerEnvironment::apiUrl("member/login.json"), {{"userName", account}, {"password", psd}},
                       RequestMethodGet);
  request.logAddress = false;
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNetForJson<LoginData>(
      request, [account, sent = loginSent(), block = std::move(block)](std::shared_ptr<LoginData> reply) {
        if (!logsMemberIn(*reply, sent) || !keepLoggedInMember(reply->userInfo)) return failLogin(block);
        auto& session = UserManager::shareManager();
        session.saveUserInfo(customClassWithProperties<UserInfoModel>(reply->data()));
        session.saveUserName(account);
        saveCartNumber(reply->userInfo->cartNumber);
        finishLogin("2", reply->userInfo, block);
      });
}

RIAWebRequestLib::Handle LoginModel::thirdPartyLoginTarvoMall(const fnd::Value& loginInfo, LoginBlock block) {
  const std::string plat = fnd::textForm(loginInfo, "plat");
  const char* loginType = plat == "qq" ? "4" : plat == "sina" ? "6" : plat == "wxsession" ? "7" : "";
  fnd::Value params = fnd::Value::object();
  auto take = [&](const char* key, const char* source) {
    if (auto text = fnd::textFormIfPresent(loginInfo, source)) params[key] = *text;
  };
  take("userId", "userId");
  take("userName", "screen_name");
  params["loginType"] = loginType;
  take("token", "token");
  if (loginInfo.is_object() && loginInfo.contains("profile_image_url")) params["icon"] = loginInfo["profile_image_url"];

  RequestModel request(ServerEnvironment::apiUrl("member/thirdLogin.json"), params, RequestMethodPost);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<LoginData>(
      request, [loginInfo, sent = loginSent(), block = std::move(block)](std::shared_ptr<LoginData> reply) {
        if (!logsMemberIn(*reply, sent)) return failLogin(block);
        auto& user = *reply->userInfo;
        if (isBlankText(user.avatarImageFileId)) user.avatarImageFileId = fnd::textForm(loginInfo, "profile_image_url");
        if (isBlankText(user.nickName)) user.nickName = fnd::textForm(loginInfo, "screen_name");
        if (!keepLoggedInMember(reply->userInfo)) return failLogin(block);
        UserManager::shareManager().saveUserInfo(customClassWithProperties<UserInfoModel>(reply->data()));
        saveCartNumber(user.cartNumber);
        finishLogin("1", reply->userInfo, block);
      });
}

RIAWebRequestLib::Handle LoginModel::logoutAccount(LogoutBlock block) {
  RequestModel request(ServerEnvironment::apiUrl("member/logout.json"), fnd::Value::object(), RequestMethodGet);
  request.awaitedAtExit = true;
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNetForJson<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        const bool ok = reply->responseStatusCode == ResponseStatusSuccess;
        if (ok) MessagePresenter::show("退出成功");
        if (block) block(ok);
      });
}

// ---- the order of logins ----

namespace {

// The logins sent so far, and the one whose answer stored the member stored now (with that
// member's id: a row stored another way is no login's).
struct LoginsSent {
  std::uint64_t sent = 0;
  std::uint64_t storing = 0;
  std::string storingMid;
};

}  // namespace

LoginModel::LoginSent LoginModel::loginSent() { return {++fnd::processState<LoginsSent>().sent, storedMemberId()}; }

bool LoginModel::answerMayLogIn(const LoginSent& sent, const std::string& mid) {
  auto& logins = fnd::processState<LoginsSent>();
  const std::string stored = storedMemberId();
  const bool storedSince = !stored.empty() && stored != sent.storedMid;
  const bool byAnEarlierLogin = logins.storingMid == stored && logins.storing < sent.serial;
  if (storedSince && !byAnEarlierLogin) return false;
  logins.storing = sent.serial;
  logins.storingMid = mid;
  return true;
}

// ---- cart count ----

void LoginModel::saveCartNumber(const fnd::Value& value) {
  VTUserDefaults::setValue(fnd::Value(textUnlessBlank(value)), UserDefaultsKey::ShoppingCartProductTotalKey);
}

std::string LoginModel::getCartNumber() {
  return textUnlessBlank(VTUserDefaults::getValueWithKey(UserDefaultsKey::ShoppingCartProductTotalKey));
}

// ---- login state ----

bool LoginModel::isLogin() { return !getLoginUserID().empty(); }

std::string LoginModel::getLoginUserID() {
  auto user = getLoginUserInfoFromLocal();
  return user && !isBlankText(user->token) ? user->token : std::string();
}

std::string LoginModel::memberId() {
  if (const auto& info = UserManager::shareManager().userInfo; info && !info->mid.empty()) return info->mid;
  auto stored = getLoginUserInfoFromLocal();
  return stored && !isBlankText(stored->token) ? stored->mid : std::string();
}

std::shared_ptr<TZLoginUser> LoginModel::getLoginUserInfoFromLocal() {
  std::shared_ptr<TZLoginUser> found;
  TZLoginUser::getUserInfo([&found](std::shared_ptr<TZLoginUser> user) { found = std::move(user); });
  return found;
}

std::string LoginModel::storedMemberId() {
  auto stored = getLoginUserInfoFromLocal();
  return stored ? stored->mid : std::string();
}

bool LoginModel::isStoredMember(const std::string& mid) {
  auto stored = getLoginUserInfoFromLocal();
  return stored && stored->mid == mid;
}

bool LoginModel::keepLoggedInMember(const std::shared_ptr<TZLoginUser>& user) {
  if (writeLoginUserInfoToLocal(user)) return true;
  // This message names the cause: the run's general notice of the same refusal does not follow.
  fnd::Sandbox::deviceRefusalToldElsewhere();
  MessagePresenter::show(kMemberNotKeptText);
  return false;
}

bool LoginModel::writeLoginUserInfoToLocal(const std::shared_ptr<TZLoginUser>& user) {
  if (!user) return false;
  bool written = false;
  TZLoginUser::saveUserDataToVTDaoModelUser(user, [&written](bool ok) { written = ok; });
  return written;
}

}  // namespace mall
