/*
 * Writes the lowest four bits as the last digit, keeping leading zeros.
 */
#include "platform/core/StateHash.h"

std::string StateHash::Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 0; i < 16; ++i) text[15 - i] = kDigits[(value_ >> (4 * i)) & 0xF];
    return text;
}
