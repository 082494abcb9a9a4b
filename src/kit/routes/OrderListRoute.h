#pragma once
// The member's order list.
namespace mall {

struct OrderListRoute {};

}  // namespace mall
