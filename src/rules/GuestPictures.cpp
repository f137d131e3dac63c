/*
 * Turns a guest's identifier into a picture path, falling back to the default avatar for whatever
 * names no index of the set.
 */
#include "rules/GuestPictures.h"

#include <charconv>

std::string GuestPictures::Picture(int index) {
    return index >= 0 && index < kCount ? "guests/" + std::to_string(index) : DefaultAvatar();
}

std::optional<int> GuestPictures::IndexOf(const std::string& id) {
    int index = -1;
    const char* end = id.data() + id.size();
    // Parsing stops at the first non-digit, so "12a" leaves ptr short of end and is refused.
    auto [ptr, ec] = std::from_chars(id.data(), end, index);
    // from_chars takes a leading '-', which is no digit of an identifier.
    if (id.empty() || id[0] == '-' || ec != std::errc() || ptr != end || index < 0 || index >= kCount) return std::nullopt;
    return index;
}

std::string GuestPictures::PictureOf(const std::string& id) {
    auto index = IndexOf(id);
    return index ? Picture(*index) : DefaultAvatar();
}
