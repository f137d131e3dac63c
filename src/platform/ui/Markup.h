#pragma once
// Labels set with SetText read a little markup (<b>, <i>, <u>, <size=N>, <color=C>). Text a
// person typed (a player's name, a chat line) that goes into such a label among the game's own
// tags is passed through LiteralInMarkup, so it shows as typed: a '<' of theirs never opens a tag.
// A label that shows nothing but such text is set with SetPlainText instead.
#include <string>
#include <string_view>

namespace platform::ui {

// "<lt>" is the markup's own way of writing '<'.
inline std::string LiteralInMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') out += "<lt>";
        else out += c;
    }
    return out;
}

} // namespace platform::ui
