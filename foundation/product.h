#pragma once
// The product title that window captions carry after " - ".

#include <string_view>

namespace sf {

inline constexpr std::string_view kProductTitle = "Saifuna2";

}  // namespace sf
