#pragma once
// The profile page: a guest picks a picture from the picker and types a name; the social login
// and logout buttons switch to and from a social profile. Done stores the profile (through the
// title flow) and logs in to our backend.
#include "platform/Http.h"
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"
#include "online/ProfileController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SocialLogin;
class AccountClient;

class ProfileHandler {
public:
    ProfileHandler(SceneContext& ctx, AccountClient& account, SocialLogin& social);

    // The picker: one entry per guest picture, the hidden ones hidden, picture 0 chosen.
    void SetUp();
    void LoadProfile(const std::string& name, const std::string& photo, const std::string& id, const std::string& mode);
    void OnSelectProfilePicture(int id);
    void OnSocialLogin();
    void OnSocialLogout();
    void OnDoneComplete();
    // The application gained or lost focus while the page shows: an abandoned social login must
    // not leave the done button off.
    void OnApplicationFocus();

    // The done step of the title flow: store the profile (mode, id, name, picture), title page.
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)> mOnProfileSetupComplete;
    // The notices over the page: no network; social login not offered by this build.
    std::function<void()> mOnNoInternet;
    std::function<void()> mOnSocialUnavailable;

    bool IsSocialLogin() const { return mIsSocialLogin; }
    const std::string& ID() const { return mID; }
    const std::string& PhotoSprite() const { return mPhotoSprite; }
    const std::vector<ProfileController>& Entries() const { return mProfileControllers; }

private:
    void OnSocialLoginSuccessful(bool isSuccess, const std::string& socialId, const std::string& name,
                                   const std::string& photoURL);
    void ShowSocial(bool social);

    SceneContext& mCtx;
    AccountClient& mAccount;
    SocialLogin& mSocialLogin;
    platform::ui::Object mPage;
    platform::ui::Object mProfilePictureList;
    std::vector<ProfileController> mProfileControllers;
    platform::ui::Image mSelectedProfileImage;
    platform::ui::InputField mNameInputField;
    platform::ui::Button mLoginButton, mLogoutButton, mDoneButton;
    platform::ui::Object mAttachedToSocial;
    platform::ui::Button mGuestPicturesScroll;
    bool mIsSocialLogin = false;
    std::string mName, mID;
    std::string mPhotoSprite;
    platform::HttpRequestId mPhotoRequest = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
