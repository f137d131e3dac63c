/*
 * Reads and writes 32-bit decimals in one fixed spelling and words the errors for texts that do
 * not follow it. ReadDecimal checks the spelling before it converts, so a wrong form and a number
 * too large are reported as different faults.
 */
#include "match/Decimal.h"

#include <charconv>
#include <system_error>

namespace Quarn::Vexil::Tollaro {

namespace {

bool AllDigits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    // An empty rest is no number, which refuses a lone "-" or "+".
    return !s.empty();
}

} // namespace

DecimalRead ReadDecimal(std::string_view text) {
    if (text.empty()) return {0, DecimalFault::NotANumber};
    const bool negative = text.front() == '-';
    const std::string_view digits = text.front() == '-' || text.front() == '+' ? text.substr(1) : text;
    if (!AllDigits(digits)) return {0, DecimalFault::NotANumber};
    // Tested after the digits, so "+x" is NotANumber and "+5" is NotPlain. A single "0" passes.
    if (text.front() == '+' || (digits.size() > 1 && digits.front() == '0') || (negative && digits == "0")) {
        return {0, DecimalFault::NotPlain};
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) return {0, DecimalFault::OutOfRange};
    if (ec != std::errc() || end != text.data() + text.size()) return {0, DecimalFault::NotANumber};
    return {value, DecimalFault::None};
}

void AppendDecimal(std::string& out, int value) {
    // The longest int, -2147483648, takes 11 characters; no terminator is written.
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec; // 16 characters hold every int
    out.append(buffer, end);
}

std::string DecimalFaultText(std::string_view text, DecimalFault fault) {
    switch (fault) {
    case DecimalFault::None: break;
    case DecimalFault::NotANumber: return Quoted(text) + " is not a whole number";
    case DecimalFault::NotPlain: return Quoted(text) + " is not written plainly (no plus sign, no leading zero, no -0)";
    case DecimalFault::OutOfRange: return Quoted(text) + " is beyond the 32-bit range";
    }
    return {};
}

std::string Quoted(std::string_view text) {
    std::size_t shown = text.size() > 32 ? 32 : text.size();
    // Never cut inside a character.
    while (shown < text.size() && shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
    std::string out = "\"";
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c == 0x7F ? '?' : text[i];
    }
    out += shown < text.size() ? "...\"" : "\"";
    return out;
}

} // namespace Quarn::Vexil::Tollaro
