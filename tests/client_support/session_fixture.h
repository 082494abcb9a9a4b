#pragma once
// A fixture for the client's request paths and member session: the interfaces point at the
// loopback store server (LAN development), the member database can be opened in the sandbox,
// and requests of the main path are awaited on the main loop.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bundle.h"
#include "foundation/error.h"
#include "foundation/reachability.h"
#include "foundation/sandbox.h"
#include "kit/WSAlertCenter.h"
#include "network/RIAWebRequestLib.h"
#include "network/TZLoginUser.h"
#include "network/HttpServer.h"
#include "storage/VTDAOBase.h"
#include "storage/VTUserDefaults.h"
#include "support/app_test.h"
#include "ui/application.h"

class SessionTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    fnd::Bundle::mainBundle().setInfoValue("SeverCodeKey", 3);
    fnd::Bundle::mainBundle().setInfoValue("ServerHosts", {{"lanServer", store.baseUrl()}});
  }
  void TearDown() override {
    mall::HttpServer::dropPrefetched();
    mall::VTDAOBase::attemptDealloc();
    mall::VTDAOBase::setDatabasePath("");
    fnd::Bundle::mainBundle().resetForTesting();
    AppTest::TearDown();
  }

  // What a client without reply models hands back: the parsed reply or the error.
  struct Outcome {
    std::optional<fnd::Value> reply;
    std::optional<fnd::Error> error;
    bool done() const { return reply || error; }
  };

  // The local database, as the launch opens it.
  mall::VTDAOBase& openDatabase() {
    mall::VTDAOBase::setDatabasePath((fnd::Sandbox::documents() / "T_Z_1_0_0" / "TarvoMall.db").string());
    return mall::VTDAOBase::shardVTDAOBase();
  }
  // A stored member row with that token (the database must be open).
  static std::shared_ptr<mall::TZLoginUser> storeMember(const std::string& token, const std::string& mid = "501") {
    auto user = std::make_shared<mall::TZLoginUser>();
    user->mid = mid;
    user->nickName = "会员" + mid;
    user->token = token;
    bool ok = false;
    mall::TZLoginUser::saveUserDataToVTDaoModelUser(user, [&](bool written) { ok = written; });
    EXPECT_TRUE(ok);
    return user;
  }
  static void setApiToken(const std::string& token) {
    mall::VTUserDefaults::setValue(fnd::Value(token), mall::UserDefaultsKey::APITOKEN);
  }
  static std::string defaultsText(std::string_view key) {
    auto v = mall::VTUserDefaults::getValueWithKey(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(v ? "<not text>" : "<none>");
  }
  static void setNetwork(bool present) {
    fnd::Reachability::setAnyRouteFlags(present ? fnd::ReachabilityFlags::ViaWiFi
                                                : fnd::ReachabilityFlags::NotReachable);
  }
  // Every toast posted so far, shown or waiting, in order.
  static std::vector<std::string> posted() {
    auto& centre = mall::WSAlertCenter::defaultCenter();
    std::vector<std::string> out = centre.shownMessages();
    const auto& queue = centre.alerts();
    for (std::size_t i = centre.active() ? 1 : 0; i < queue.size(); ++i) out.push_back(queue[i].text);
    return out;
  }
  // Forgets the toasts posted so far.
  static void clearToasts() {
    mall::WSAlertCenter::defaultCenter().reset();
    ui::Application::shared().clearShown();
  }
  // The toasts waiting or on screen, in order.
  static std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& e : mall::WSAlertCenter::defaultCenter().alerts()) out.push_back(e.text);
    return out;
  }

  // Sends a descriptor on the main path and waits for its reply model.
  template <class Reply = mall::BaseData>
  std::shared_ptr<Reply> fetch(const mall::RequestModel& request, bool json = false, double seconds = 5) {
    auto reply = std::make_shared<std::shared_ptr<Reply>>();
    auto& lib = mall::RIAWebRequestLib::riaWebRequestLib();
    auto block = [reply](std::shared_ptr<Reply> r) { *reply = std::move(r); };
    if (json) lib.fetchDataFromNetForJson<Reply>(request, block);
    else lib.fetchDataFromNet<Reply>(request, block);
    EXPECT_TRUE(waitFor([&] { return *reply != nullptr; }, seconds));
    return *reply;
  }
};

// The session of a logged-in member: the database open, API token "api-1", member token
// "member-7" (member 501).
class LoggedInSessionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    setApiToken("api-1");
    storeMember("member-7", "501");
  }
};
