#pragma once
// The member's gift cards ("我的礼品卡").
namespace mall {

struct GiftCardRoute {};

}  // namespace mall
