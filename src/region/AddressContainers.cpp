/*
 * Puts a two-button header over an embedded address book and swaps the book in and out as the
 * buttons are tapped. The header is built in code and registered under a nib name, so registration
 * has to come before loading. A tap runs changAddBtn, which hands the button's tag to the page's
 * block, and the page then embeds a new book or removes the current one. Waking the header selects
 * the shipping button without calling that block, so viewDidLoad embeds the first book itself.
 */
#include "region/AddressContainers.h"

#include <utility>
#include <vector>

#include "kit/ColorExtensions.h"
#include "region/AddressBook.h"
#include "ui/animation.h"
#include "ui/scene.h"

namespace mall {

// ---- AddressType ----

void AddressType::registerNib() {
  if (ui::Nib::exists(kNibName)) return;
  ui::Nib::registerNib(kNibName, [] {
    auto header = ui::make<AddressType>(ui::Rect(0, 0, 320, 40));
    header->setBackgroundColor(ui::Color::whiteColor());
    // Weak, because the header owns its buttons: a strong pointer in their tap handler would keep
    // the header alive forever.
    std::weak_ptr<AddressType> weak = header;
    auto button = [&](const char* title, long tag, double x) {
      auto b = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(x, 0, 160, 39));
      b->setTag(tag);
      b->setTitle(title, ui::ControlState::Normal);
      b->setTitleColor(colorWithHex("2e3033"), ui::ControlState::Normal);
      b->setTitleColor(colorWithHex("32beff"), ui::ControlState::Selected);
      b->titleLabel().setFont(ui::Font::systemFont(15));
      b->addTarget(
          header.get(),
          [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->changAddBtn(static_cast<ui::Button&>(sender));
          },
          ui::ControlEvent::TouchUpInside);
      header->addSubview(b);
      return b;
    };
    header->shippingAddBtn = button("收货地址", kShippingTag, 0);
    header->invoiceAddBtn = button("发票地址", kInvoiceTag, 160);
    // A hairline along the bottom, under the underline.
    header->headLine = ui::make<ui::Label>(ui::Rect(0, 39.5, 320, 0.5));
    header->headLine->setBackgroundColor(colorWithHex("d9d9d9"));
    header->addSubview(header->headLine);
    header->slectLine = ui::make<ui::Label>(ui::Rect(0, 39, 160, 1));
    header->slectLine->setBackgroundColor(colorWithHex("32beff"));
    header->addSubview(header->slectLine);
    return std::vector<std::shared_ptr<ui::View>>{header};
  });
}

void AddressType::awakeFromNib() {
  ui::View::awakeFromNib();
  shippingAddBtn->setSelected(true);
  selectBtn = shippingAddBtn;
  originFrame = slectLine->frame();
}

void AddressType::changAddBtn(ui::Button& button) {
  // Stops a second tap on the selected tab before the block runs; otherwise the page would embed
  // another book over the one it shows.
  if (selectBtn && button.tag() == selectBtn->tag()) return;
  // Keeps the header alive to the end of the call, even if the block releases its last owner.
  auto keep = shared();
  if (selectBlock) selectBlock(button.tag());
  // Tag 201 returns to the frame saved on waking, (0, 39, 160, 1); tag 202 goes to the right half.
  const ui::Rect to = button.tag() == kShippingTag ? originFrame : ui::Rect(160, 39, 160, 1);
  ui::Animation::animate(kUnderlineDuration, [this, to] { slectLine->setFrame(to); });
  if (selectBtn) selectBtn->setSelected(false);
  button.setSelected(true);
  selectBtn = std::static_pointer_cast<ui::Button>(button.shared());
}

// ---- AddressViewController ----

void AddressViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("地址管理");
  settingAddressInfo();
  setShippingAddInfo();
}

void AddressViewController::settingAddressInfo() {
  AddressType::registerNib();
  addKInfo = ui::Nib::loadFirst<AddressType>(AddressType::kNibName);
  // Without a header the page still shows its book, since viewDidLoad goes on to embed one.
  if (!addKInfo) return;
  addKInfo->setFrame(ui::Rect(0, 64, 320, 40));
  // Weak, as the page owns the header and the header owns this block.
  std::weak_ptr<AddressViewController> weak = self<AddressViewController>();
  addKInfo->setSelectBlock([weak](long tag) {
    auto page = weak.lock();
    if (!page) return;
    if (tag == AddressType::kShippingTag) page->setShippingAddInfo();
    else if (tag == AddressType::kInvoiceTag) page->setvatAddInfo();
  });
  view()->addSubview(addKInfo);
}

void AddressViewController::setShippingAddInfo() {
  auto book = ui::make<AddressInfoCtr>();
  book->setDefaultID("");
  book->setAddressList({});
  addChildViewController(book);
  // Fills what is left below the header: a page 568 high gives the book 464.
  book->view()->setFrame(ui::Rect(0, kBookTop, 320, view()->bounds().height() - kBookTop));
  tempCtr = book;
  tempView = book->view();
  view()->addSubview(tempView);
}

void AddressViewController::setvatAddInfo() {
  if (tempView) tempView->removeFromSuperview();
  if (tempCtr) tempCtr->removeFromParentViewController();
}

// ---- MyAddressViewController ----

void MyAddressViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("我的地址");
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
}

}  // namespace mall
