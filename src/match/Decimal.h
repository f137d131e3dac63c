#pragma once
// Whole numbers as call texts write them: decimal, a minus sign where negative, nothing else.
// Reading accepts only that spelling, so every number read is written back unchanged.
#include <string>
#include <string_view>

namespace Quarn::Vexil::Tollaro {

enum class DecimalFault {
    None,
    NotANumber, // empty, or anything but an optional '-' and digits
    NotPlain,   // a number spelt another way: "+5", "05", "-0"
    OutOfRange, // beyond the 32-bit range
};

struct DecimalRead {
    int mValue = 0;
    DecimalFault mFault = DecimalFault::None;
};

DecimalRead ReadDecimal(std::string_view text);
void AppendDecimal(std::string& out, int value);

// Why `text` is not a number, for an error message; empty for DecimalFault::None.
std::string DecimalFaultText(std::string_view text, DecimalFault fault);

// A piece of untrusted text for an error message: in quotes, cut when long, control characters
// shown as '?', so a hostile text cannot flood or garble a log line.
std::string Quoted(std::string_view text);

} // namespace Quarn::Vexil::Tollaro
