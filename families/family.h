// The two camera families: their names on command lines and in messages.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kvfamily {

// 1024 family: byte-wise register protocol. 640 family: text commands of the
// camera's microcontroller.
enum class Family { F1024, F640 };

inline constexpr std::array<Family, 2> kFamilies{Family::F1024, Family::F640};

// "1024" or "640".
const char *familyName(Family family);

// The family named "1024" or "640"; nothing for any other text.
std::optional<Family> parseFamily(std::string_view text);

}  // namespace kvfamily
