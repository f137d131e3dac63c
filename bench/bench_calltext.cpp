// Call texts: reading and writing a mix of calls in the proportions a match plays them.
#include "match/CallText.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace Quarn::Vexil::Tollaro;

// Rolls and turn ends make up two thirds of a match's calls; auctions, building and trades the rest.
const std::vector<std::string> kMix = {
    "OnRollDice,4,5,False", "OnEndTurn,False,False", "OnRollDice,3,3,True", "OnEndTurn,True,False",
    "OnRollDice,6,1,False", "OnEndTurn,False,False", "OnBid,120,2",         "OnBuildHousesAndHotel,39,200,200,1,False,3",
    "OnBuySite,16",         "OnFold,1",              "OnAuctionSite,24,1",  "OnLoadTrade,0,,150,1,6 8,0",
    "OnMortgageCard,5,3",   "OnAcceptTrade,1 3 39,0,2,,25,1",
};

void BM_ParseCallText(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseCallText(kMix[i]));
        i = i + 1 == kMix.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseCallText);

void BM_ToCallText(benchmark::State& state) {
    std::vector<GameAction> actions;
    for (const std::string& text : kMix) actions.push_back(*ParseCallText(text).mValue);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ToCallText(actions[i]));
        i = i + 1 == actions.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ToCallText);

} // namespace

BENCHMARK_MAIN();
