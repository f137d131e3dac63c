/*
 * Clicks five board squares in a newly started match and saves a picture of the preview each
 * opens, closing it before the next.
 */
#include "MatchFixture.h"
namespace {
class PreviewTmp : public MatchFixture {};
TEST_F(PreviewTmp, Shots) {
    StartMatch({1, 2});
    for (int id : {12, 5, 4, 38, 28}) {
        std::string sq = "BoardPage/Board/Side" + std::to_string(id / 10) + "/" + std::to_string(id) + "/Button";
        ASSERT_TRUE(kit().Click(sq)) << sq;
        Run(0.3);
        Snapshot(("zz_preview_" + std::to_string(id)).c_str());
        kit().Click("BoardPage/Preview/CloseButton");
        Run(0.2);
    }
}
}
