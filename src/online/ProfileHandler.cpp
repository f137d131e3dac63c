/*
 * Keeps one identity (name, identifier, picture, social or guest) in step with the page's widgets
 * until Done passes it on. SetUp builds the picker and LoadProfile can then put a stored profile
 * over it; picking a picture, logging in or logging out rewrites the same members. A social login
 * runs in two asynchronous steps, first the account and then its picture, with Done switched off
 * in between. OnDoneComplete reads whatever those paths left behind, gives it to the title flow's
 * callback and then to the account login.
 */
#include "online/ProfileHandler.h"
#include "services/LoginMode.h"

#include "online/SocialLogin.h"
#include "online/AccountClient.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "rules/GuestPictures.h"

using platform::ui::Object;

namespace {
// Strips spaces and tabs from both ends and keeps inner ones: "  Ann B " has first = 2 and last =
// 6, so 5 characters remain, "Ann B". Blank text returns early, which also means the second search
// cannot miss.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
} // namespace

ProfileHandler::ProfileHandler(SceneContext& ctx, AccountClient& account, SocialLogin& social)
    : mCtx(ctx), mAccount(account), mSocialLogin(social) {
    auto& kit = ctx.mKit;
    mPage = Object::Find(kit, "Profile");
    mProfilePictureList = Object::Find(kit, "Profile/Pictures/List");
    mGuestPicturesScroll = Object::Find(kit, "Profile/Pictures");
    mSelectedProfileImage = Object::Find(kit, "Profile/SelectedPicture");
    mNameInputField = Object::Find(kit, "Profile/NameField");
    mLoginButton = Object::Find(kit, "Profile/LoginButton");
    mLogoutButton = Object::Find(kit, "Profile/LogoutButton");
    mAttachedToSocial = Object::Find(kit, "Profile/SocialMarker");
    mDoneButton = Object::Find(kit, "Profile/DoneButton");
    // The picker entries of the scene before this one.
    while (mProfilePictureList.ChildCount() > 0) mProfilePictureList.ChildAt(0).Destroy();
    // The handlers capture this, so the object must stay at its address while the buttons can call
    // them.
    mLoginButton.OnClick([this] { OnSocialLogin(); });
    mLogoutButton.OnClick([this] { OnSocialLogout(); });
    mDoneButton.OnClick([this] { OnDoneComplete(); });
}

void ProfileHandler::SetUp() {
    mIsSocialLogin = false;
    // Entries are made on the first call; a later SetUp keeps them and just resets the choice to
    // picture 0.
    if (mProfileControllers.empty()) {
        for (int i = 0; i < GuestPictures::kCount; ++i) {
            Object entry = mProfilePictureList.Instantiate("ProfileEntryTemplate", "Entry" + std::to_string(i));
            mProfileControllers.emplace_back(entry, i, [this](int id) {
                mCtx.mAudio.PlayButtonTap();
                OnSelectProfilePicture(id);
            });
            mProfileControllers.back().SetPicture(GuestPictures::Picture(i));
            // Hidden pictures still get an entry, so an entry's position in the vector equals its
            // picture index.
            mProfileControllers.back().SetShown(!GuestPictures::IsHiddenInPicker(i));
        }
    }
    OnSelectProfilePicture(0);
    ShowSocial(false);
}

// Stores the index as decimal text, 3 as "3", the form in which LoadProfile gets it back and looks
// it up.
void ProfileHandler::OnSelectProfilePicture(int id) {
    for (const ProfileController& entry : mProfileControllers) entry.SetSelected(entry.ID() == id);
    mPhotoSprite = GuestPictures::Picture(id);
    mSelectedProfileImage.SetPicture(mPhotoSprite);
    mID = std::to_string(id);
}

// Switches widgets only; callers set mIsSocialLogin themselves, and the two must agree because
// Done goes by the flag.
void ProfileHandler::ShowSocial(bool social) {
    mLoginButton.SetActive(!social);
    mLogoutButton.SetActive(social);
    mAttachedToSocial.SetActive(social);
    mGuestPicturesScroll.SetInteractable(!social);
    mNameInputField.SetInteractable(!social);
}

void ProfileHandler::LoadProfile(const std::string& name, const std::string& photo, const std::string& id,
                                 const std::string& mode) {
    mCtx.mDebugger.Log("Mode: " + mode + "; ID: " + id, Debugger::UI);
    mName = name;
    mPhotoSprite = photo;
    mNameInputField.SetText(name);
    if (LoginMode::IsSocial(mode)) {
        mIsSocialLogin = true;
        mID = id;
        mSelectedProfileImage.SetPicture(photo);
        ShowSocial(true);
        return;
    }
    mIsSocialLogin = false;
    // A stored identifier that names no guest picture keeps the default avatar.
    if (auto index = GuestPictures::IndexOf(id)) {
        OnSelectProfilePicture(*index);
    } else {
        // No entry is marked, yet the unknown identifier stays in mID, so Done passes it on
        // unchanged.
        for (const ProfileController& entry : mProfileControllers) entry.SetSelected(false);
        mPhotoSprite = GuestPictures::DefaultAvatar();
        mSelectedProfileImage.SetPicture(mPhotoSprite);
        mID = id;
    }
    ShowSocial(false);
}

void ProfileHandler::OnSocialLogin() {
    mCtx.mAudio.PlayButtonTap();
    if (!mCtx.mHttp.IsReachable()) {
        mDoneButton.SetInteractable(true);
        if (mOnNoInternet) mOnNoInternet();
        return;
    }
    if (!mSocialLogin.IsAvailable()) {
        if (mOnSocialUnavailable) mOnSocialUnavailable();
        return;
    }
    // Done stays off from here until the login fails, the picture request answers, or focus
    // changes with no social login made.
    mDoneButton.SetInteractable(false);
    // The weak pointer expires with this handler, so a late answer is dropped before any member is
    // touched.
    mSocialLogin.InitSocialLogin([this, alive = std::weak_ptr<int>(mAlive)](bool ok, const std::string& socialId,
                                                                             const std::string& name, const std::string& url) {
        if (!alive.expired()) OnSocialLoginSuccessful(ok, socialId, name, url);
    });
}

void ProfileHandler::OnSocialLoginSuccessful(bool isSuccess, const std::string& socialId, const std::string& name,
                                               const std::string& photoURL) {
    if (!isSuccess) {
        mDoneButton.SetInteractable(true);
        mCtx.mDebugger.LogPlain("Social login unsuccessful");
        mIsSocialLogin = false;
        return;
    }
    mCtx.mDebugger.LogPlain("Social login successful");
    mIsSocialLogin = true;
    mName = name;
    mID = socialId;
    mNameInputField.SetText(name);
    ShowSocial(true);
    // Zero means no request is pending. An earlier one is cancelled so that its picture does not
    // replace the newer account's.
    if (mPhotoRequest) mCtx.mHttp.Cancel(mPhotoRequest);
    platform::HttpRequest request;
    request.mUrl = photoURL;
    request.mMaxBytes = 2 * 1024 * 1024;
    mPhotoRequest = mCtx.mHttp.GetPicture(request, [this, alive = std::weak_ptr<int>(mAlive)](const platform::HttpPicture& picture) {
        if (alive.expired()) return;
        mPhotoRequest = 0;
        if (picture.mOk) {
            mPhotoSprite = picture.mPicture;
        } else {
            mPhotoSprite = GuestPictures::DefaultAvatar();
            mCtx.mDebugger.LogPlain("Failed loading image");
        }
        // Done returns whether or not the picture loaded, since mPhotoSprite now holds either it
        // or the default avatar.
        mDoneButton.SetInteractable(true);
        mSelectedProfileImage.SetPicture(mPhotoSprite);
    });
}

void ProfileHandler::OnApplicationFocus() {
    // The flag check keeps Done off while a successful login still waits for its picture.
    if (mPage.IsActiveInHierarchy() && !mIsSocialLogin) mDoneButton.SetInteractable(true);
}

void ProfileHandler::OnSocialLogout() {
    mCtx.mAudio.PlayButtonTap();
    mIsSocialLogin = false;
    // Any entry of the set, the hidden ones too.
    if (!mProfileControllers.empty()) {
        std::unique_ptr<platform::Random> random = mCtx.mMakeRandom(RandomPurpose::Profile);
        // The upper bound is exclusive: with 8 entries the draw gives 0 to 7.
        OnSelectProfilePicture(random->Range(0, static_cast<int>(mProfileControllers.size())));
    }
    mSocialLogin.OnLogout();
    ShowSocial(false);
}

void ProfileHandler::OnDoneComplete() {
    mCtx.mAudio.PlayButtonTap();
    std::string mode, name;
    if (mIsSocialLogin) {
        mCtx.mDebugger.LogPlain("isSocialLogin");
        mode = LoginMode::kSocial;
        // A social profile uses the name from the account, not the text field, which ShowSocial
        // has locked.
        name = mName;
    } else {
        mCtx.mDebugger.LogPlain("isGuestLogin");
        const std::string typed = mNameInputField.Text();
        const std::string trimmed = Trimmed(typed);
        if (typed.empty()) mNameInputField.SetText("Guest");
        // Blank input such as "   " also becomes "Guest", so a guest never logs in with an empty
        // name.
        name = trimmed.empty() ? "Guest" : trimmed;
        mode = "Guest";
    }
    mName = name;
    // The profile is handed over for storing before the login starts, and both receive the same
    // name, mode and identifier.
    if (mOnProfileSetupComplete) mOnProfileSetupComplete(mode, mID, name, mPhotoSprite);
    mAccount.Login(name, mode, mID);
}
