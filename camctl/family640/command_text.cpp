#include "command_text.h"

namespace camctl::pic {

CommandText &CommandText::hex(unsigned value, int digits) {
    int needed = 1;
    for (unsigned rest = value >> 4; rest != 0; rest >>= 4) ++needed;
    if (needed < digits) needed = digits;
    // A field that would not fit with its NUL is left out; no command has one.
    if (length_ + 1 + static_cast<size_t>(needed) >= text_.size()) return *this;
    text_[length_++] = ' ';
    // The digits from the last one back: once the value is used up, the rest are zeros.
    unsigned rest = value;
    for (size_t i = length_ + static_cast<size_t>(needed); i-- > length_;) {
        text_[i] = "0123456789ABCDEF"[rest & 0xF];
        rest >>= 4;
    }
    length_ += static_cast<size_t>(needed);
    text_[length_] = '\0';
    return *this;
}

}  // namespace camctl::pic
