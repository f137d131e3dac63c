#pragma once
// The built-in guest picture set: a guest's profile identifier is the decimal index of its
// picture here. An identifier that is no index of the set shows the default avatar.
#include <optional>
#include <string>

class GuestPictures {
public:
    static constexpr int kCount = 20;
    static std::string DefaultAvatar() { return "guests/default"; }
    static std::string Picture(int index);
    // The index an identifier names: decimal digits only, 0..kCount-1.
    static std::optional<int> IndexOf(const std::string& id);
    // The picture of a guest identifier, or the default avatar.
    static std::string PictureOf(const std::string& id);
    // Hidden in the picker (fake players and a social logout may still use them).
    static bool IsHiddenInPicker(int index) { return (index >= 5 && index <= 9) || (index >= 15 && index <= 19); }
};
