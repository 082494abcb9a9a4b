#pragma once
// A payment service of the tests' own: its 1024-bit RSA public key (Base64 of the DER bytes), the
// content of results for the order TM20251206001 it signed (RSA, SHA-1) with their signatures; and
// the payment result dictionary the payment app hands back.
#include <string>

#include "pay/XMPayManager.h"
#include "foundation/bundle.h"
#include "foundation/value.h"

namespace payment_results {

constexpr const char* kPublicKey =
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDLLSADoSPo66XpknlH7iiwmWJaTWt1JrHKIRc5pS6hsf/hPtHJQT69H5p40QLvkyRZ418s"
    "qNH93vrV7y5a4vybccM9b+hHvpiSq8sZxlJ8ByE0VAKYle52Dl2t0cnUUyugtOYeMFQ8C/O5iRGNyhPZGMxeSI9rsxleUnF6q7SZXQIDAQAB";
constexpr const char* kOrderSn = "TM20251206001";
constexpr const char* kSignedContent =
    R"(partner="2088101568358171"&seller_id="pay@tarvomall.com"&out_trade_no="TM20251206001"&subject="冰箱"&total_fee="1999.50"&success="true")";
constexpr const char* kSignature =
    "BLNFJKZZsHCUc6ee4iH1G9mp20XBU/Hn1zHxLmHIrZJH+8QLQhRjhf9QKpPG47sSOD/j3vu2U/rHnspamJFcF7+YzGW2zIDU9mfSNS1p1h2h"
    "3OF9h1KSEC6dwZoyG++G4yPq6kAkmTYlFkgtl/kP3oYpRdyhlIwKVivcwd2sNvI=";
// The same order's result saying success="false", also signed by the service.
constexpr const char* kUnpaidContent =
    R"(partner="2088101568358171"&seller_id="pay@tarvomall.com"&out_trade_no="TM20251206001"&subject="冰箱"&total_fee="1999.50"&success="false")";
constexpr const char* kUnpaidSignature =
    "H7yvtkOPiLQ4969PdDp6FCgC8tgOQslJ7PaUpim003VJJIek3nz6vcCBZlpG9pmyV0NOHY62xlSzDiUH1FsJ77hzYS7Tk5kwxseURtDQ0y+B"
    "ygS4JSqK2g6THwBPFMTa5JDdvJFRM/8o6cPnrxhXNvlVKwMz2Z6dPhipFfyZ0aE=";
// The order string the store hands over for that order (its own signature is not checked here).
constexpr const char* kOrderString =
    R"(partner="2088101568358171"&seller_id="pay@tarvomall.com"&out_trade_no="TM20251206001"&subject="冰箱"&total_fee="1999.50"&sign="c2ln"&sign_type="RSA")";

// A payment result as the payment app reports it: its "result" signed with `signature`.
inline fnd::Value paymentResult(const std::string& status, const std::string& memo, const std::string& content,
                                const std::string& signature, const std::string& signType = "RSA") {
  return {{"resultStatus", status},
          {"memo", memo},
          {"result", content + "&sign_type=\"" + signType + "\"&sign=\"" + signature + "\""}};
}

// Makes the tests' payment service the one the app's payment-service setting names.
inline void trustTheTestService() {
  fnd::Value services = fnd::Bundle::mainBundle().objectForInfoDictionaryKey("OutsideServices");
  services[mall::XMPayManager::kPublicKeySetting] = kPublicKey;
  fnd::Bundle::mainBundle().setInfoValue("OutsideServices", services);
}

}  // namespace payment_results
