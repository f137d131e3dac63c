// tollaro-server: the room relay and, with --backend, the accounts API. Flags and TOLLARO_*
// variables are listed by --help.
#include "src/Config.h"
#include "src/Server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = server::ParseConfig(args, [](const char* name) -> const char* { return std::getenv(name); });
    if (parsed.mHelp) {
        std::cout << server::Usage();
        return 0;
    }
    if (!parsed.mConfig) {
        std::cerr << "tollaro-server: " << parsed.mError << "\n" << server::Usage();
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    boost::asio::io_context signals;
    boost::asio::signal_set set(signals, SIGINT, SIGTERM);
    server::Server relay(*parsed.mConfig);
    std::string error;
    if (!relay.Start(error)) {
        std::cerr << "tollaro-server: " << error << "\n";
        return 1;
    }
    // Scripts and tests read the port from this line (the port may have been 0).
    std::cout << "tollaro-server listening on " << parsed.mConfig->mListen << ":" << relay.Port() << " threads=" << relay.Threads();
    if (!relay.BackendStore().empty()) std::cout << " backend=" << relay.BackendStore();
    std::cout << std::endl;
    set.async_wait([&](const boost::system::error_code&, int sig) {
        if (!parsed.mConfig->mQuiet) std::cerr << "tollaro-server: signal " << sig << ", shutting down\n";
        relay.Stop();
    });
    signals.run();
    if (!parsed.mConfig->mQuiet) std::cerr << "tollaro-server: stopped\n";
    return 0;
}
