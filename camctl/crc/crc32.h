// CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320) with the common
// crc32(previous, data, length) calling convention.
#pragma once

#include <cstdint>
#include <span>

namespace camctl {

uint32_t crc32(uint32_t previous, std::span<const uint8_t> data);

}  // namespace camctl
