#pragma once
// The text of a string field of a relayed call (a chat message, a player's name). Call texts
// separate their fields by commas and quote nothing, so a comma inside would split the field:
// every comma given becomes a look-alike quotation mark (U+201A) as the text is made, and a
// WireText can always be written and read back unchanged.
#include <string>
#include <string_view>

namespace Quarn::Vexil::Tollaro {

class WireText {
public:
    static constexpr std::string_view kCommaStandIn = "\xE2\x80\x9A"; // U+201A, SINGLE LOW-9 QUOTATION MARK

    WireText() = default;
    explicit WireText(std::string_view text);

    const std::string& Str() const { return mText; }
    bool Empty() const { return mText.empty(); }

    friend bool operator==(const WireText&, const WireText&) = default;

private:
    std::string mText;
};

} // namespace Quarn::Vexil::Tollaro
