#pragma once
// The pages around the member's addresses: "地址管理", a two-button header ("收货地址" over an
// embedded address book, "发票地址" over nothing) and "我的地址", a titled empty page.
#include <functional>
#include <memory>

#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

class AddressInfoCtr;

// The header of the nib "AddressType" (320 × 40): the shipping button (tag 201) and the invoice
// button (tag 202) over an underline that moves under the selected one.
class AddressType : public ui::View {
 public:
  static constexpr const char* kNibName = "AddressType";
  static constexpr long kShippingTag = 201, kInvoiceTag = 202;
  static constexpr double kUnderlineDuration = 0.25;
  using SelectBlock = std::function<void(long tag)>;

  // Registers the nib (once).
  static void registerNib();
  using ui::View::View;

  // Selects the shipping button and remembers the underline's rest frame.
  void awakeFromNib() override;
  // Switches to `button` unless it is selected already: the callback gets its tag, the underline
  // moves under it (0.25 s).
  void changAddBtn(ui::Button& button);
  void setSelectBlock(SelectBlock block) { selectBlock = std::move(block); }

  std::shared_ptr<ui::Label> headLine;
  std::shared_ptr<ui::Button> shippingAddBtn, invoiceAddBtn;
  std::shared_ptr<ui::Label> slectLine;  // the underline
  std::shared_ptr<ui::Button> selectBtn;
  ui::Rect originFrame;
  SelectBlock selectBlock;
};

// "地址管理": the header at (0, 64) and, on the shipping tab, a new address book below it that
// loads the member's addresses from the store.
class AddressViewController : public ui::ViewController {
 public:
  static constexpr double kBookTop = 104;

  void viewDidLoad() override;
  void settingAddressInfo();
  // Embeds a new address book below the header.
  void setShippingAddInfo();
  // Takes the address book away: the invoice tab shows only the header.
  void setvatAddInfo();

  std::shared_ptr<AddressType> addKInfo;
  std::shared_ptr<AddressInfoCtr> tempCtr;  // the address book shown, else the last one
  std::shared_ptr<ui::View> tempView;
};

// "我的地址": the title on a "f2f2f2" page.
class MyAddressViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
};

}  // namespace mall
