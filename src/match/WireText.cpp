#include "match/WireText.h"

namespace Quarn::Vexil::Tollaro {

WireText::WireText(std::string_view text) {
    mText.reserve(text.size());
    for (char c : text) {
        if (c == ',') {
            mText += kCommaStandIn;
        } else {
            mText += c;
        }
    }
}

} // namespace Quarn::Vexil::Tollaro
