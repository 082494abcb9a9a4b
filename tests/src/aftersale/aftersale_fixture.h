#pragma once
// The after-sales pages and requests: the member's pages with the after-sales scenes registered,
// and the interfaces' paths.
#include <memory>

#include "aftersale/AftersaleScreens.h"
#include "client_support/member_pages_fixture.h"

namespace aftersale_fixture {

inline constexpr const char* kAftersaleListPath = "/api/app/100/order/orderRepairsList.json";
inline constexpr const char* kAftersalePagePath = "/api/app/100/order/getOrderProductsByCOrderSn.json";
inline constexpr const char* kAftersaleSubmitPath = "/api/app/100/order/submitOrderRepairs.json";
inline constexpr const char* kAftersaleProgressPath = "/api/app/100/order/getRefundInfo.json";

class AftersaleTest : public MemberPagesTest {
 protected:
  void SetUp() override {
    MemberPagesTest::SetUp();
    mall::registerAftersaleScreens();
  }
  // The page on top of the stack, as a `Page`.
  template <class Page>
  std::shared_ptr<Page> top() {
    return std::dynamic_pointer_cast<Page>(nav_->topViewController());
  }
};

}  // namespace aftersale_fixture
