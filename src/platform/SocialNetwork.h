#pragma once
// A social network's client as the game uses it: initialise, log in with read permissions, one
// graph query answering JSON, log out. Every answer comes later, on the game's thread.
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct GraphAnswer {
    bool mOk = false;
    bool mCancelled = false;
    std::string mRaw;   // the JSON text, when ok
    std::string mError; // why not, when not ok
};

class SocialNetwork {
public:
    virtual ~SocialNetwork() = default;
    virtual bool IsInitialized() const = 0;
    // onHide(isGameShown): the client covers the game (false) or gives it back (true).
    virtual void Init(std::function<void(bool initialised)> onInit, std::function<void(bool isGameShown)> onHide) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogIn(const std::vector<std::string>& permissions, std::function<void(bool ok)> done) = 0;
    virtual void GraphGet(const std::string& query, std::function<void(const GraphAnswer&)> done) = 0;
    virtual void LogOut() = 0;
};

} // namespace platform
