#pragma once
// platform::Http over QtNetwork. Answers are handed to the game through `deliver` (the toolkit's
// input path, so a sleeping frame driver wakes for them); downloaded pictures are kept by the
// art provider under "remote/<n>".
#include "platform/Http.h"
#include "platform/QtHttpRunner.h"

#include <functional>

namespace platform::qt {

class ArtProvider;

class QtHttp : public platform::Http {
public:
    using Deliver = QtHttpRunner::Deliver;
    // art may be null: pictures then fail. deliver may be empty: answers run directly.
    QtHttp(ArtProvider* art, Deliver deliver);

    bool IsReachable() const override;
    HttpRequestId GetText(const HttpRequest& request, std::function<void(const HttpText&)> done) override;
    HttpRequestId GetPicture(const HttpRequest& request, std::function<void(const HttpPicture&)> done) override;
    void Cancel(HttpRequestId id) override;

    // Pictures larger than this on a side are refused before they are decoded.
    static constexpr int kMaxPictureSide = 4096;

private:
    ArtProvider* mArt;
    QtHttpRunner mRunner;
    int mPictures = 0;
};

} // namespace platform::qt
