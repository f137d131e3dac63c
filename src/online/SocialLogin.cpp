/*
 * Runs a chain of callbacks that starts in InitSocialLogin: set up the network if needed, activate
 * the app, log in, query the graph, then let GetProfileInfo fill the ID, name and picture address
 * and call the stored handler. The handler is called only at the end of that chain, with true; a
 * step that fails ends the chain without calling it. The network callbacks hold a plain this, so
 * each first checks a weak pointer to mAlive, which expires with the object.
 */
#include "online/SocialLogin.h"

#include "platform/Json.h"
#include "services/Debugger.h"

#include <memory>

SocialLogin::SocialLogin(platform::SocialNetwork* network, const Debugger& debugger,
                                 std::function<void(float)> setTimeScale)
    : mNetwork(network), mDebugger(debugger), mSetTimeScale(std::move(setTimeScale)) {}

void SocialLogin::InitSocialLogin(OnSocialLogin onLogin) {
    onSocialLoginEvent = std::move(onLogin);
    if (!mNetwork) return;
    if (mNetwork->IsInitialized()) {
        mNetwork->ActivateApp();
        Login();
        return;
    }
    std::weak_ptr<int> alive = mAlive;
    mNetwork->Init(
        [this, alive](bool initialised) {
            if (alive.expired()) return;
            if (!initialised) {
                mDebugger.LogPlain("Failed to initialise the social login");
                return;
            }
            mNetwork->ActivateApp();
            Login();
        },
        [this, alive](bool isGameShown) {
            if (alive.expired() || !mSetTimeScale) return;
            mSetTimeScale(isGameShown ? 1.0f : 0.0f);
        });
}

void SocialLogin::Login() {
    std::weak_ptr<int> alive = mAlive;
    // Whatever the login says, the graph query tells whether there is a person to read.
    mNetwork->LogIn({"public_profile", "email"}, [this, alive](bool) {
        if (alive.expired()) return;
        mNetwork->GraphGet("/me?fields=name,picture.width(200).height(200)", [this, alive](const platform::GraphAnswer& answer) {
            if (!alive.expired()) GetProfileInfo(answer);
        });
    });
}

void SocialLogin::GetProfileInfo(const platform::GraphAnswer& answer) {
    if (!answer.mOk || answer.mCancelled) return;
    mDebugger.LogPlain("GetProfileInfo " + answer.mRaw);
    auto parsed = platform::json::Parse(answer.mRaw);
    const platform::json::Value* name = parsed.Ok() ? parsed.mValue->Find("name") : nullptr;
    const platform::json::Value* id = parsed.Ok() ? parsed.mValue->Find("id") : nullptr;
    // An empty name is accepted, an empty id is not. Returning here leaves the values of an
    // earlier login in place.
    if (!name || !name->IsString() || !id || !id->IsString() || id->AsString().empty()) {
        mDebugger.LogPlain("GetProfileInfo: the answer has no name and id");
        return;
    }
    const std::string& full = name->AsString();
    const auto start = full.find_first_not_of(' ');
    // Takes the first word: "  Red Fox" gives start 2 and the next space at 5, so substr(2, 3) is
    // "Red". With no space after the word, find gives npos and substr stops at the end of the
    // text.
    mName = start == std::string::npos ? std::string() : full.substr(start, full.find(' ', start) - start);
    mID = id->AsString();
    // The picture is optional, so the address of an earlier login must not outlive an answer
    // without one.
    mPhotoURL.clear();
    const platform::json::Value* picture = parsed.mValue->Find("picture");
    const platform::json::Value* data = picture ? picture->Find("data") : nullptr;
    const platform::json::Value* url = data ? data->Find("url") : nullptr;
    if (url && url->IsString()) mPhotoURL = url->AsString();
    if (onSocialLoginEvent) onSocialLoginEvent(true, mID, mName, mPhotoURL);
}

void SocialLogin::OnLogout() {
    if (mNetwork && mNetwork->IsInitialized()) mNetwork->LogOut();
}
