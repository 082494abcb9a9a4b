#pragma once
// The first two rows of the order confirmation page: the delivery address (section 0) and one
// goods line (section 1). The page fills them, asks their heights and handles their taps.
#include <any>
#include <memory>
#include <string>

#include "checkout/OrderRowRecords.h"
#include "region/AddressModel.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// The delivery address: receiver, mobile and address beside the address icon, or the prompt to
// edit one.
class ShoppingOrderCell_0 : public ui::TableViewCell {
 public:
  ShoppingOrderCell_0(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // 94 for any content (the page passes a marker when it has a default address), 44 for none.
  static float cellHeightWithContent(const std::any& content) { return content.has_value() ? 94 : 44; }
  // With an address: its receiver, mobile and address (region name without blanks, then the
  // street). Without: the prompt, whose wording depends on whether the member has any address.
  void layoutViewWithContent(const std::shared_ptr<AddressSingleData>& address, bool haveAdd);

  std::shared_ptr<ui::ImageView> img_address;
  std::shared_ptr<ui::Label> lab_receiver, lab_phone, lab_address, lab_nodata;
  std::shared_ptr<ui::ImageView> arrow;

  void layoutSubviews() override;

 private:
  void setUpUI();
  void configConstraint();
};

// One goods line: picture, name, quantity, stock, unit price and subtotal, at fixed frames in a
// row 107 high.
class ShoppingOrderCell_5 : public ui::TableViewCell {
 public:
  ShoppingOrderCell_5(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static float cellHeightWithContent(const std::any&) { return 107; }
  void layoutViewWithContent(const OrderRowGoods& goods);

  std::shared_ptr<ui::ImageView> img_thum;
  std::shared_ptr<ui::Label> lab_title, lab_num, lab_stock, lab_price, lab_total;
  // line2, the bottom separator, is shown by the page on the last goods row only.
  std::shared_ptr<ui::Label> line1, line2;
};

}  // namespace mall
