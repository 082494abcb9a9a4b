#pragma once
// A sample store on a copy of the sample data (so that its member database is the test's own),
// on a clock the test moves (elapsed_), served on a loopback port.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/http_client.h"
#include "sample_store.h"
#include "support/app_test.h"

class StoreCopyTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    dataDir_ = home() / "store-data";
    std::filesystem::copy(sample::Store::defaultDataDir(), dataDir_, std::filesystem::copy_options::recursive);
    sample::TokenLimits limits;
    limits.now = [this] { return start_ + elapsed_; };
    store_ = std::make_unique<sample::Store>(dataDir_, limits);
    server_ = std::make_unique<sample::Server>(*store_);
    port_ = server_->bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    server_->start();
  }
  void TearDown() override {
    fnd::HttpClient::shared().cancelAll();
    server_->stop();
    AppTest::TearDown();
  }
  // Sends the request to the store (its URL a path) and parses the reply.
  fnd::Value send(fnd::HttpRequest request) {
    request.url = "http://127.0.0.1:" + std::to_string(port_) + request.url;
    auto res = fnd::HttpClient::shared().sendSync(std::move(request));
    auto v = fnd::parseJson(res.text());
    EXPECT_TRUE(v) << res.text();
    return v ? *v : fnd::Value();
  }

  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration elapsed_{};
  std::filesystem::path dataDir_;
  std::unique_ptr<sample::Store> store_;
  std::unique_ptr<sample::Server> server_;
  int port_ = 0;
};
