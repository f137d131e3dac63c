#pragma once
// A question put before a step that cannot be undone (declaring bankruptcy, leaving a match):
// only the dialog's confirm button carries the step out; its cancel button (or the back key)
// closes it and leaves everything as it was.
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <functional>
#include <string>

namespace Quarn::Vexil::Tollaro {

class ConfirmDialog {
public:
    // path: the dialog, with its "ConfirmButton" and "CancelButton".
    ConfirmDialog(SceneContext& ctx, const std::string& path);

    void Ask(std::function<void()> onConfirm);
    void Confirm();
    void Cancel();
    // Closes the dialog without a sound (its question no longer stands).
    void Close();
    bool IsShowing() const { return mDialog.IsActive(); }

    platform::ui::Object mDialog;
    platform::ui::Button mConfirmButton, mCancelButton;

private:
    SceneContext& mCtx;
    std::function<void()> mOnConfirm;
};

} // namespace Quarn::Vexil::Tollaro
