#include "platform/ui/Elements.h"

#include <map>
#include <utility>

namespace platform::ui {

void Clip::Play(FrameLoop& loop, OwnerId owner, std::function<void()> onStopped) const {
    if (!Valid()) {
        if (onStopped) onStopped();
        return;
    }
    double length = mKit->PlayClip(mId);
    // One pending stop report per clip element: a replay supersedes the earlier report.
    std::string name = "ClipStopped#" + std::to_string(mId);
    loop.CancelInvoke(owner, name);
    loop.Invoke(owner, std::move(name), length, [fn = std::move(onStopped)] {
        if (fn) fn();
    });
}

} // namespace platform::ui
