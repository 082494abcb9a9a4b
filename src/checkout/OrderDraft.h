#pragma once
// The order being confirmed, as a value: what the order page collects (address, delivery time,
// invoice, coupon, gift card, T码) on top of the order's page information, and the order's money
// rules as functions of that value, exact in cents. No views and no requests: the order page
// keeps one draft, changes it with the shopper's choices and shows it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ordermodel/ShoppingOrderData.h"
#include "foundation/numbers.h"
#include "foundation/value.h"
#include "region/AddressModel.h"

namespace mall {

class CouponModel;

class OrderDraft {
 public:
  // The goods ordered: the ids and counts texts the requests carry ("1001,1002" / "2,1"), the
  // reservation flag, and the lines of the page information.
  struct Goods {
    std::string productIds, numbers;
    std::int32_t isBook = 0;  // 1: a reservation order
    std::vector<std::shared_ptr<OrderGoodsData>> lines;
    // Whether every line has stock status "0" (no lines: not in stock).
    bool allInStock() const;
  };

  // The member's delivery addresses and the one the order goes to.
  struct Address {
    std::optional<AddressList> list;            // unset when the page information has none
    std::shared_ptr<AddressSingleData> chosen;  // unset when there is none
    bool hasEntries() const { return list && !list->empty(); }
    // Follows an address-book operation (AddressOperationType); true when the order must load
    // again because the address it goes to changed.
    bool apply(const std::shared_ptr<AddressSingleData>& address, std::int32_t operation);
  };

  struct DeliveryTime {
    bool asked = false;                 // the page information's "timeIsShow"
    fnd::Value days = fnd::Value::array();  // {"day", "timeInter"} per offered day
    std::optional<std::string> chosen;  // "day,slot"
    bool offered() const { return days.is_array() && !days.empty(); }
    // The parts of the chosen time before and after its first ","; empty when none is chosen.
    std::string day() const;
    std::optional<std::string> slot() const;
  };

  struct Invoice {
    std::optional<std::string> title;
    std::string type = "0";            // sent as "invoiceType": "0" electronic, "1" VAT
    std::optional<std::string> kind;   // the kind text the invoice page chose; unset until it chose
    std::int64_t selectTag = 1;        // handed to the invoice page: 1 electronic, 2 VAT
    // The invoice page's result; nothing changes when neither is given.
    void choose(const std::optional<std::string>& kindText, const std::optional<std::string>& titleText);
  };

  struct Coupon {
    fnd::Value map;  // the page information's "couponsMap": "available", "unavailable"
    fnd::Money value;
    std::optional<std::string> sn;
    std::int64_t tag = 0;  // the chooser's index of the coupon used, −1 for none
    long availableCount() const;
    // The chooser's result: the coupon (none when dropped) and its index.
    void choose(const CouponModel* coupon, std::int64_t index);
  };

  // The gift card applied to the order. Its card and pay passwords are kept only to be sent with
  // the order and are forgotten once the order is placed: nothing outside the draft reads them.
  class GiftCard {
   public:
    fnd::Value map;               // the page information's "giftcardMap"
    std::string totalNum = "0";   // the member's balance, as served
    std::optional<std::string> amount;      // the amount applied ("balance" of the last result)
    std::optional<std::string> seleNumber;  // the card list's choice, handed back to it
    // A gift-card page's result (a missing entry reads as unset).
    void apply(std::optional<std::string> balance, std::optional<std::string> cardPassword,
               std::optional<std::string> payPwd, std::optional<std::string> choice);
    // Whether an amount above 0 is applied.
    bool applied() const;
    fnd::Money deduction() const;
    // Whether the passwords go with the order: one of them is non-empty.
    bool sendsPasswords() const;
    void forgetPasswords();

   private:
    friend class OrderDraft;
    std::optional<std::string> cardPassword_, payPwd_;
  };

  struct TCode {
    std::optional<std::string> code;
    std::optional<std::string> value;  // "0" once the order has loaded
    bool applied() const;
    fnd::Money deduction() const;
    // No T码: a load drops one checked against the order's earlier region.
    void clear() {
      code.reset();
      value = "0";
    }
  };

  // The page information's amounts, as served.
  struct Amounts {
    std::string orderPromotionAmount;  // the first-order reduction
    std::string underOrderAmount;      // the order reduction
    std::string orderReductionAmount;  // the full reduction
    std::string advance;               // the deposit
  };

  // What an ordinary order comes to.
  struct Totals {
    fnd::Money goods;      // Σ price × number over the goods lines
    fnd::Money discounts;  // every discount summed, not capped
    fnd::Money due;        // goods − discounts; below 0 when the discounts exceed the goods
    fnd::Money payable() const { return due > fnd::Money() ? due : fnd::Money(); }
  };

  Goods goods;
  Address address;
  DeliveryTime deliveryTime;
  Invoice invoice;
  Coupon coupon;
  GiftCard giftCard;
  TCode tCode;
  Amounts amounts;

  // Takes the page information: the addresses with the first one marked default, the delivery
  // days (texts only) each with every slot and the first day and slot chosen, the goods lines,
  // the coupons with the first available one chosen, the gift-card balance, no T码. Until the
  // shopper chooses an invoice, it is an electronic one with the reply's title (given an address);
  // loads keep the invoice the shopper chose and the gift card.
  void load(const ShoppingOrderData& data);

  // --- Money rules ---
  // A deposit order: a deposit above 0. Its amount is the deposit alone.
  bool isDepositOrder() const;
  fnd::Money deposit() const;
  // The first-order reduction; it counts only when above 0.
  fnd::Money firstOrderReduction() const;
  // Goods less the first-order reduction, the order and full reductions, the coupon, the gift
  // card and the T码.
  Totals totals() const;
  // The order and full reduction rows show when above 0 on an ordinary order; the coupon and
  // gift-card rows on an ordinary order only.
  bool showsOrderReduction() const;
  bool showsFullReduction() const;
  bool showsCouponAndGiftCard() const { return !isDepositOrder(); }
  // What the order comes to: the deposit for a deposit order, else the totals' payable amount.
  fnd::Money amountDue() const;
  // The gift-card and T码 pages open while something is due or their own amount is applied.
  bool mayChooseGiftCard() const;
  bool mayEnterTCode() const;

  // --- Submission ---
  // Whether the order may be submitted: a reservation, or an address and every line in stock;
  // never while delivery times are asked for and none is offered.
  bool submitEnabled() const;
  // The checks before a submission, in order; the toast of the first that fails.
  std::optional<std::string> failedCheck(const std::string& remark, const std::string& paymentCode) const;
  // The submission's form (keys without a value are left out; "addressId" is the address shown,
  // empty when none is).
  fnd::Value submitParameters(const std::optional<std::string>& paymentCode, const std::optional<std::string>& remark,
                              const std::string& deviceId) const;
  // The form with the submission's token, "submitToken": a random value that stays while the form
  // does, so that an order sent again after its answer was lost is the same submission to the
  // store, which answers it with the order it placed. Another form (a choice changed), or the
  // page information loaded again, gets a new token.
  fnd::Value submission(const std::optional<std::string>& paymentCode, const std::optional<std::string>& remark,
                        const std::string& deviceId);

 private:
  std::string submitToken_;
  std::string submitTokenForm_;  // the digest of the form the token was made for
};

}  // namespace mall
