#pragma once
// Skin constants. The skin is fixed when the program is built; the currency sign follows it once
// the constants object has been set up.
#include <string>

namespace Quarn::Vexil::Tollaro {

class TollaroConstants {
public:
    enum class Skins { Dravik = 0, Tollaro = 1 };

    static Skins Skin;           // the build's skin
    static std::string Currency; // "$" until SetUp()

    // The set-up hook: derives the currency sign from the skin.
    static void SetUp();
    // Tests and the simulator choose a skin (a build of the app never calls this).
    static void UseSkin(Skins skin);
};

} // namespace Quarn::Vexil::Tollaro
