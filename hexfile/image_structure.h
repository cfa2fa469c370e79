// The structure check of an EEPROM image before it is programmed: the size
// code at byte 0 and the identification header at the end must let the
// camera open again afterwards. Shared by KVRemote and kvctl.
#pragma once

#include "hex_image.h"

#include <span>
#include <string>
#include <vector>

namespace kvhex {

// The 16-bit check value of a current-layout header over its bytes 0..29.
uint16_t headerCheckValue(std::span<const uint8_t> header30);

// What programming `image` would break, one clear sentence each; empty when
// it is sound. Only bytes the image writes count (a settings file leaves
// byte 0 and the header as they are). `cameraBytes` is the size of the
// camera's EEPROM from its own size code, or 0 when that is unreadable or
// unknown; the byte access limit then bounds the size.
//
// Checked: byte 0 is a size code of an EEPROM with a header, equal to the
// image size and no larger than the camera's EEPROM; the 32 header bytes are
// given together with byte 0, all or none; the header carries a valid check
// value or is a legacy header of a known type code.
std::vector<std::string> structureProblems(const HexImage &image, int cameraBytes);

class EepromPort;

// The size of the camera's EEPROM from the size code it holds now, or 0 when
// that code is unreadable or names no EEPROM with a header within reach of
// byte access.
int cameraEepromBytes(EepromPort &camera);

// The problems as one message: a lead line, then one "- " line per problem.
std::string structureMessage(const std::vector<std::string> &problems);

}  // namespace kvhex
