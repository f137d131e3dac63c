/*
 * Runs the matchmaking page: a per-frame update counts the wait, shows it and tells the game once
 * when it passes the threshold. LoadFindingMatchProfiles lays out the slots and leaves their
 * animation to the ShowRemoteSlots routine, which starts it a frame later. FoundPlayer and
 * FindPlayerAgain then fill and empty single slots while pictures arrive asynchronously. One slot
 * index is shared by the profile controllers, the name labels and the picture requests.
 * StopFindingMatch ends the count, the routine and the animations, but leaves picture requests
 * running.
 */
#include "online/Matchmaker.h"
#include "services/LoginMode.h"

#include "platform/net/BackendHttp.h"
#include "rules/GameManager.h"
#include "rules/GuestPictures.h"
#include "services/Debugger.h"
#include "services/ServiceSettings.h"

#include <cmath>

using platform::ui::Object;

Matchmaker::Matchmaker(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game)
    : mOnExceededTime([&game] { game.OnExceededTimeToFindPlayers(); }), mCtx(ctx), mGame(game) {
    auto& kit = ctx.mKit;
    mPage = Object::Find(kit, "MatchMaker");
    mTimerLabel = Object::Find(kit, "MatchMaker/TimerLabel");
    mLocalPicture = Object::Find(kit, "MatchMaker/LocalSlot/Picture");
    mLocalProfileName = Object::Find(kit, "MatchMaker/LocalSlot/NameLabel");
    mRemoteObjectHolder = Object::Find(kit, "MatchMaker/RemoteSlots");
    for (int i = 0; i < kRemoteSlots; ++i) {
        const std::string path = "MatchMaker/RemoteSlots/Slot" + std::to_string(i);
        const auto at = static_cast<std::size_t>(i);
        mRemoteProfileControllers[at] = std::make_unique<ProfileController>(Object::Find(kit, path), ctx.mLoop);
        mRemoteProfileNames[at] = Object::Find(kit, path + "/NameLabel");
    }
}

// The picture callbacks, the update and the routine all use this and have no lifetime test of
// their own, so they have to be stopped before the members go.
Matchmaker::~Matchmaker() {
    for (platform::HttpRequestId id : mPictureRequests) {
        if (id) mCtx.mHttp.Cancel(id);
    }
    mCtx.mLoop.StopAll(this);
}

std::string Matchmaker::FormatTimer(double seconds) {
    // Written as a negated comparison so that NaN, like a negative time, becomes 0.
    if (!(seconds >= 0)) seconds = 0;
    // Rounds down: 75.9 seconds become 75, which is 1 minute and 15 seconds, shown as "01:15".
    // Minutes aren't wrapped into hours, so 6000 seconds give "100:00".
    const long long whole = static_cast<long long>(std::floor(seconds));
    const long long minutes = whole / 60, rest = whole % 60;
    std::string text = minutes == 0 ? "00" : minutes < 10 ? "0" + std::to_string(minutes) : std::to_string(minutes);
    text += ':';
    text += (rest < 10 ? "0" : "") + std::to_string(rest);
    return text;
}

// Calling this during a search starts the count again from zero but keeps the update already
// registered, so time isn't counted twice.
void Matchmaker::StartFindingMatch() {
    mCalledFake = false;
    mIsFindingMatch = true;
    mTimer = 0;
    mTimerString = FormatTimer(0);
    mTimerLabel.SetText(mTimerString);
    // Counted only while searching: an idle page asks the loop for no frames.
    if (!mUpdate) mUpdate = mCtx.mLoop.AddUpdate(this, [this](double dt) { Update(dt); });
}

void Matchmaker::StopFindingMatch() {
    mCalledFake = false;
    mIsFindingMatch = false;
    if (mUpdate) mCtx.mLoop.RemoveUpdate(mUpdate);
    // Cleared so that the next StartFindingMatch registers an update again.
    mUpdate = 0;
    // Stopped before the animations, or a routine still waiting for its frame could start them
    // again.
    mCtx.mLoop.StopRoutine(this, "ShowRemoteSlots");
    for (auto& slot : mRemoteProfileControllers) slot->StopSlotAnimation();
}

void Matchmaker::Update(double dt) {
    if (!mIsFindingMatch) return;
    // A hidden page ends the search by itself, without a call from whoever hid it.
    if (!mPage.IsActive()) {
        StopFindingMatch();
        return;
    }
    mTimer += dt;
    std::string text = FormatTimer(mTimer);
    // The text changes once a second, so the label isn't set again on every frame.
    if (text != mTimerString) {
        mTimerString = std::move(text);
        mTimerLabel.SetText(mTimerString);
    }
    if (mTimer > mFakePlayersThreshold && !mCalledFake) {
        // Set before the call: if the callback restarts the search, the flag that
        // StartFindingMatch cleared stays cleared.
        mCalledFake = true;
        if (mOnExceededTime) mOnExceededTime();
    }
}

void Matchmaker::LoadFindingMatchProfiles(int count, const std::string& name, const std::string& picture) {
    // The clamped count is also what ShowRemoteSlots gets, and that routine indexes the slots
    // without a check.
    if (count < 0) count = 0;
    if (count > kRemoteSlots) count = kRemoteSlots;
    mLocalPicture.SetPicture(picture);
    mLocalProfileName.SetPlainText(name);
    for (int i = 0; i < kRemoteSlots; ++i) {
        const auto at = static_cast<std::size_t>(i);
        ProfileController& slot = *mRemoteProfileControllers[at];
        slot.StopSlotAnimation();
        if (i < count) {
            slot.SetShown(true);
            slot.StartFindingPlayer();
            mRemoteProfileNames[at].SetText("?");
            mCtx.mDebugger.Log("Profile: " + std::to_string(slot.ScrollValue()), Debugger::UI);
        } else {
            slot.SetShown(false);
        }
    }
    platform::ui::Transform(mRemoteObjectHolder).ForceLayout();
    // An earlier call's routine may still be waiting with its old count; stopping it leaves one
    // routine at work.
    mCtx.mLoop.StopRoutine(this, "ShowRemoteSlots");
    mCtx.mLoop.StartRoutine(this, "ShowRemoteSlots", ShowRemoteSlots(count));
}

platform::Routine Matchmaker::ShowRemoteSlots(int count) {
    mCtx.mDebugger.Log("Count: " + std::to_string(count), Debugger::UI);
    mRemoteObjectHolder.SetActive(true);
    // Control goes back to the loop here, so other methods can change the slots before the rest
    // runs.
    co_await platform::WaitFrame{};
    platform::ui::Transform(mRemoteObjectHolder).ForceLayout();
    for (int i = 0; i < count; ++i) {
        ProfileController& slot = *mRemoteProfileControllers[static_cast<std::size_t>(i)];
        // A player may have been found for it in the frame gone by.
        if (slot.HasFoundPlayer()) continue;
        // The slots start a fifth of a turn apart, so they never spin in step.
        slot.SetScrollValue(0.2f * static_cast<float>(i + 1));
        // Slot 0 starts from 0.2, slot 1 from 0.4 and slot 2 from 0.6.
        slot.StartSlotAnimation();
    }
}

// The name appears at once, while the picture may follow later. An empty name becomes "Guest", and
// a slot out of range is logged and otherwise ignored.
void Matchmaker::FoundPlayer(int slot, const std::string& name, const std::string& loginMode, const std::string& id) {
    if (slot < 0 || slot >= kRemoteSlots) {
        mCtx.mDebugger.LogPlain("no matchmaking slot " + std::to_string(slot) + " for " + name);
        return;
    }
    mRemoteProfileNames[static_cast<std::size_t>(slot)].SetPlainText(name.empty() ? "Guest" : name);
    FetchPlayerPhoto(slot, loginMode, id);
}

void Matchmaker::FindPlayerAgain(int slot) {
    if (slot < 0 || slot >= kRemoteSlots) return;
    const auto at = static_cast<std::size_t>(slot);
    // Without this, the picture of the player who left could still arrive and mark the emptied
    // slot as found.
    if (mPictureRequests[at]) mCtx.mHttp.Cancel(mPictureRequests[at]);
    mPictureRequests[at] = 0;
    mRemoteProfileControllers[at]->PlayerLeft();
    mRemoteProfileNames[at].SetText("?");
}

void Matchmaker::FetchPlayerPhoto(int slot, const std::string& loginMode, const std::string& id) {
    const auto at = static_cast<std::size_t>(slot);
    ProfileController& pc = *mRemoteProfileControllers[at];
    // A newer player replaces the slot's pending request, so the older picture can't land on top
    // of the new one.
    if (mPictureRequests[at]) mCtx.mHttp.Cancel(mPictureRequests[at]);
    mPictureRequests[at] = 0;
    if (loginMode == "Guest") {
        pc.SetPicture(GuestPictures::PictureOf(id));
        pc.FoundPlayer();
        return;
    }
    if (!LoginMode::IsSocial(loginMode)) return;
    const std::string& graph = mCtx.mServiceSettings.mSocialGraphEndpoint;
    if (graph.empty()) {
        // No social network configured here: the player shows with the default avatar.
        pc.SetPicture(GuestPictures::DefaultAvatar());
        pc.FoundPlayer();
        return;
    }
    platform::HttpRequest request;
    request.mUrl = graph + "/" + platform::net::BackendHttp::Escape(id) + "/picture?width=500&height=500";
    request.mTimeoutSeconds = mCtx.mServiceSettings.mTimeoutSeconds;
    request.mMaxBytes = 2 * 1024 * 1024;
    // The slot index and the ID are captured by value because the answer can come after this
    // method has returned.
    mPictureRequests[at] = mCtx.mHttp.GetPicture(request, [this, at, id](const platform::HttpPicture& picture) {
        mPictureRequests[at] = 0;
        ProfileController& found = *mRemoteProfileControllers[at];
        if (picture.mOk) {
            found.SetPicture(picture.mPicture);
        } else {
            mCtx.mDebugger.LogPlain(picture.mError);
            mCtx.mDebugger.LogPlain("Failed loading image: " + id);
            // A failed download still counts as a found player, shown with the default avatar.
            found.SetPicture(GuestPictures::DefaultAvatar());
        }
        // Runs after both outcomes, and after the picture has been set.
        found.FoundPlayer();
    });
}
