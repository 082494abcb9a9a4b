#pragma once
// The text shown to the shopper for a failed request, by the platform's URL error code.
#include <cstdint>
#include <string>

namespace mall {

// "连接网络失败,请检查网络" (-1009), "网络连接丢失" (-1005), "找不到服务器" (-1003),
// "服务器地址请求出错" (-1002, -1000), "你的网速不给力呀" (-1001), else "服务器请求出错".
std::string networkErrorCodeDescription(std::int64_t code);

}  // namespace mall
