// Invoices and T码 at checkout: the member's stored VAT invoice details (echoed for the invoice
// page and stored when a VAT invoice is confirmed) and the check of a T码 against the order's
// goods. Every request needs the member's token in its "Authorization" header.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "catalogue_store.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "handlers/envelope.h"
#include "invoice_store.h"

namespace sample {

namespace {

Reply invoiceData(fnd::Value data, std::string_view message = "") {
  return Reply::json({{"success", 1}, {"message", message}, {"data", std::move(data)}});
}

bool invoiceAllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool invoiceAlphanumeric(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// The VAT details the request gives: the first value of each field it names (a field sent twice
// gives no second value), so that the values checked are the values stored.
fnd::Value vatDetailsOf(const Request& r) {
  fnd::Value details = fnd::Value::object();
  for (const auto& key : InvoiceStore::vatKeys()) {
    const auto given = std::find_if(r.params.begin(), r.params.end(), [&](const auto& p) { return p.first == key; });
    if (given != r.params.end()) details[key] = given->second;
  }
  return details;
}

// Why the store refuses the VAT details; none when it takes them.
std::optional<std::string> vatRefusal(const fnd::Value& details) {
  auto field = [&](const std::string& key) { return details.value(key, std::string()); };
  for (const auto& key : InvoiceStore::vatKeys())
    if (fnd::utf16Length(field(key)) > 200) return "发票信息过长";
  const std::string title = field("invoiceTitle");
  if (title.empty() || fnd::utf16Length(title) > 100) return "发票抬头不能为空且不超过100字";
  const std::string tax = field("taxPayerNumber");
  if (!(tax.size() == 15 || tax.size() == 18 || tax.size() == 20) || !invoiceAlphanumeric(tax))
    return "纳税人识别号应为15、18或20位数字或字母";
  for (const char* key : {"registerAddress", "registerPhone", "bankName"})
    if (field(key).empty()) return "请填写完整的开票信息";
  const std::string account = field("bankCardNumber");
  if (account.size() < 5 || !invoiceAllDigits(account)) return "银行账号应为数字";
  const std::string mobile = field("receiptMobile");
  if (!mobile.empty() && (mobile.size() != 11 || mobile[0] != '1' || !invoiceAllDigits(mobile)))
    return "收票人手机号码不正确";
  const std::string zipcode = field("receiptZipcode");
  if (!zipcode.empty() && (zipcode.size() != 6 || !invoiceAllDigits(zipcode))) return "邮政编码不正确";
  return std::nullopt;
}

// The order's lines (product id, quantity) from "productIds" and "numbers" (joined by ","); none
// when they do not pair up.
std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> tCodeOrder(const Request& r) {
  const auto ids = fnd::componentsSeparatedBy(r.param("productIds"), ",");
  const auto numbers = fnd::componentsSeparatedBy(r.param("numbers"), ",");
  if (ids.size() != numbers.size() || r.param("productIds").empty()) return std::nullopt;
  std::vector<std::pair<std::int64_t, std::int64_t>> lines;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!isDigits(ids[i]) || !isDigits(numbers[i]) || numbers[i].size() > 6) return std::nullopt;
    lines.emplace_back(std::stoll(ids[i]), std::stoll(numbers[i]));
    if (lines.back().second < 1) return std::nullopt;
  }
  return lines;
}

}  // namespace

static Reply getOrderEchoInvoice(Store& store, const Request& r) {
  return guarded("invoice echo", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    if (r.param("invoiceType") != "1") return Reply::failure("发票类型不正确");
    return invoiceData(InvoiceStore::of(store).vatDetails(*mid));
  });
}

static Reply postOrderSubmitInvoice(Store& store, const Request& r) {
  return guarded("invoice submission", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    if (r.param("invoiceType") != "1") return Reply::failure("发票类型不正确");
    const fnd::Value details = vatDetailsOf(r);
    if (auto refusal = vatRefusal(details)) return Reply::failure(*refusal);
    InvoiceStore::of(store).storeVatDetails(*mid, details);
    return invoiceData(fnd::Value::object(), "保存成功");
  });
}

static Reply postMemberCouponCodeVerifyCoupons(Store& store, const Request& r) {
  return guarded("T码 check", [&] {
    auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string typed = fnd::trimWhitespaceAndNewlines(r.param("couponCode"));
    if (typed.empty()) return Reply::failure("请填写T码");
    const auto lines = tCodeOrder(r);
    if (!lines) return Reply::failure("订单商品有误");
    const auto checked = checkTCode(store, *mid, typed, *lines);
    if (!checked.code) return Reply::failure(checked.refusal);
    const TCode& code = *checked.code;
    return invoiceData(
        {{"couponCode", code.code}, {"couponValue", fnd::Money::fromCents(code.valueCents).wholeOrTwoDecimals()}});
  });
}

void addInvoicesRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/order/echoInvoice.json", getOrderEchoInvoice);
  routes.add("POST", "/api/app/100/order/submitInvoice.json", postOrderSubmitInvoice);
  routes.add("POST", "/api/app/100/memberCouponCode/verifyCoupons.json", postMemberCouponCodeVerifyCoupons);
}

}  // namespace sample
