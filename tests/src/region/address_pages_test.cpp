// The address container "地址管理" with its two tabs, and "我的地址", opened by class name.
#include <string>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "kit/ColorExtensions.h"
#include "kit/ScreenRegistry.h"
#include "region/AddressBook.h"
#include "region/AddressContainers.h"
#include "ui/animation.h"

namespace {

using namespace mall;

class AddressPagesTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setApiToken("app");
    store.reply("GET", "/api/app/100/memberAddress/showAddrList.json",
                R"({"success":1,"data":[{"id":1,"consignee":"张三","mobile":"13800138000",
                    "address":"青岛路一号","isDefault":"1"}]})");
  }
  // Waits until the embedded address book has asked the store `requests` times in all and shows
  // its list.
  void waitForBook(AddressViewController& page, std::size_t requests) {
    // The count is a total since the test began, not since the last call: pass 1 for the first
    // book and 2 for the second.
    ASSERT_TRUE(waitFor([&] { return store.count() == requests; }));
    // Each poll moves the clock on by the reload delay, since the header stops refreshing only
    // after it. The shipping tab must be showing, because tempCtr is dereferenced.
    ASSERT_TRUE(waitFor([&] {
      advance(AddressInfoCtr::kReloadDelay);
      return !page.tempCtr->refreshHeader->isRefreshing();
    }));
    ui_.settle();
  }
};

TEST_F(AddressPagesTest, TheHeaderSwitchesBetweenAFreshAddressBookAndAnEmptyInvoiceTab) {
  // Made by name as the app does it; the cast gives null if the name yields another class.
  auto page = std::dynamic_pointer_cast<AddressViewController>(ScreenRegistry::make("AddressViewController"));
  ASSERT_TRUE(page);
  ui_.pushController(page);
  EXPECT_EQ(page->title(), "地址管理");
  auto header = page->addKInfo;
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame(), ui::Rect(0, 64, 320, 40));
  EXPECT_TRUE(header->shippingAddBtn->isSelected());
  EXPECT_FALSE(header->invoiceAddBtn->isSelected());
  // The underline's starting place, kept to check that it returns there.
  const ui::Rect rest = header->slectLine->frame();
  EXPECT_EQ(header->originFrame, rest);

  auto first = page->tempCtr;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parentViewController(), page.get());
  // The book starts where the header ends, at 64 + 40 = 104, and takes the remaining 563 points.
  EXPECT_EQ(page->tempView->frame(), ui::Rect(0, 104, 320, 667 - 104));
  waitForBook(*page, 1);
  EXPECT_TRUE(ui_.exists("张三"));

  ui_.tap("收货地址");  // already selected
  EXPECT_EQ(page->tempCtr, first);
  EXPECT_TRUE(header->shippingAddBtn->isSelected());

  // Emptied so that the last entry read below belongs to this tap.
  ui::Animation::clearLog();
  ui_.tap("发票地址");
  EXPECT_FALSE(ui_.exists("张三"));
  // Both halves of the embedding must be undone: the view leaves its superview and the controller
  // leaves the page's children.
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_TRUE(page->childViewControllers().empty());
  // The right half of the 320-point width, on the last point of the 40-point header.
  EXPECT_EQ(header->slectLine->frame(), ui::Rect(160, 39, 160, 1));
  ASSERT_FALSE(ui::Animation::log().empty());
  EXPECT_EQ(ui::Animation::log().back().duration, AddressType::kUnderlineDuration);
  EXPECT_TRUE(header->invoiceAddBtn->isSelected());
  EXPECT_FALSE(header->shippingAddBtn->isSelected());
  EXPECT_EQ(header->selectBtn, header->invoiceAddBtn);

  ui_.tap("收货地址");  // a new address book that loads the list again
  EXPECT_NE(page->tempCtr, first);
  EXPECT_EQ(header->slectLine->frame(), rest);
  EXPECT_TRUE(header->shippingAddBtn->isSelected());
  // Two requests in all: the new book asked the store again instead of reusing the first list.
  waitForBook(*page, 2);
  EXPECT_TRUE(ui_.exists("张三"));
}

TEST_F(AddressPagesTest, MyAddressIsATitledEmptyPage) {
  auto page = ScreenRegistry::make("MyAddressViewController");
  ASSERT_TRUE(dynamic_cast<MyAddressViewController*>(page.get()));
  ui_.pushController(page);
  EXPECT_TRUE(ui_.exists("我的地址"));
  EXPECT_EQ(page->view()->backgroundColor(), colorWithHex("f2f2f2"));
  // Opening this page asks the store for nothing.
  EXPECT_EQ(store.count(), 0u);
}

}  // namespace
