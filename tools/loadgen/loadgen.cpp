// tollaro-loadgen: tollaro-server under load on loopback, by scenario. Bounded: every phase has a
// duration, the whole run a cap (--cap, 1800 s).
//
//   relay      R rooms of S members, each calling its room every P seconds: relay latency, rates,
//              the server's CPU and memory (--rooms --size --periods --duration --warmup --idle)
//   storm      O open rooms nobody joins, a probe room relaying calls, and K clients asking for
//              random joins that match nothing at F per second each: the probe's latency before,
//              during and after the storm (--open-rooms --stormers --storm-rate --probe-period --quiet)
//   matchmake  N clients joining rooms of S, J joins in flight at a time, by joinOrCreateRoom or
//              by joinRandom then createRoom: time to all joined, join latency, rooms by size
//              (--clients --size --in-flight --join atomic|two-step)
//   leave      R rooms of S members calling every P seconds; L members close their sockets at
//              once: the others' relay latency second by second around it (--rooms --size
//              --period --leavers --leave-after --duration)
//
//   tollaro-loadgen --scenario storm --spawn build/server/tollaro-server --server-args "--threads 4"
#include "Common.h"

#include <iostream>

int main(int argc, char** argv) {
    loadgen::Options o;
    if (!loadgen::Parse(argc, argv, o)) return 2;
    if (o.mScenario == "storm") return loadgen::RunStorm(o);
    if (o.mScenario == "matchmake") return loadgen::RunMatchmake(o);
    if (o.mScenario == "leave") return loadgen::RunLeave(o);
    return loadgen::RunRelay(o);
}
