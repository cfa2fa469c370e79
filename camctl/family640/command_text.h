// The text of a command line: its letter and fields in upper-case hex, as
// "G %03X %02X" would print them. Built without printf: a register read makes
// one on every call, and formatting costs more than the rest of its handling.
#pragma once

#include <array>
#include <cstddef>

namespace camctl::pic {

class CommandText {
public:
    explicit CommandText(char letter) { text_[0] = letter; }

    // Appends a space and `value` in upper-case hex with at least `digits`
    // digits, more when the value needs them (as "%0<digits>X" prints it).
    CommandText &hex(unsigned value, int digits);

    const char *c_str() const { return text_.data(); }

private:
    // The letter and three fields of up to eight digits, each after a space.
    std::array<char, 32> text_{};
    size_t length_ = 1;
};

}  // namespace camctl::pic
