// The lingering close: what the server wrote last reaches a peer whose input it left unread, the
// peer's writes keep working until it has read it, and no peer, however it behaves, keeps the
// server's socket past the linger.
#include "SocketCloser.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A loopback connection: the client's end (non-blocking) and the server's end as accepted.
struct Pair {
    int mClient = -1;
    int mServer = -1;
    ~Pair() {
        if (mClient >= 0) ::close(mClient);
    }
};

void Connect(Pair& p) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    p.mClient = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(p.mClient, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    p.mServer = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    ASSERT_GE(p.mServer, 0);
    ::fcntl(p.mClient, F_SETFL, ::fcntl(p.mClient, F_GETFL) | O_NONBLOCK);
}

// What the client manages to send at once; -1 when the connection has failed.
long SendSome(int fd, std::size_t bytes) {
    static const std::string chunk(64 * 1024, 'f');
    long total = 0;
    while (bytes > 0) {
        ssize_t n = ::send(fd, chunk.data(), std::min(bytes, chunk.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? total : -1;
        total += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return total;
}

bool WaitFor(const std::function<bool()>& done) {
    auto deadline = Clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(SocketCloser, TheLastAnswerReachesAPeerWhoseInputWasLeftUnreadAndNoPeerHoldsTheSocket) {
    enum class Peer { ReadsThenCloses, StaysSilent, KeepsSending };
    const struct Case { const char* mWhat; Peer mPeer; } cases[] = {
        {"reads, then closes", Peer::ReadsThenCloses},
        {"stays silent", Peer::StaysSilent},
        {"keeps sending", Peer::KeepsSending},
    };
    server::SocketCloser::Limits limits;
    limits.mLingerMs = 500;
    limits.mLingerBytes = 64 * 1024;
    server::SocketCloser closer(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Pair p;
        Connect(p);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // Input the server never reads, then its last answer and the close.
        ASSERT_EQ(SendSome(p.mClient, 32 * 1024), 32 * 1024);
        ASSERT_TRUE(WaitFor([&] {
            int n = 0;
            return ::ioctl(p.mServer, FIONREAD, &n) == 0 && n == 32 * 1024;
        }));
        ASSERT_EQ(::send(p.mServer, "bye", 3, MSG_NOSIGNAL), 3);
        closer.Close(p.mServer);

        std::string read;
        bool eof = false;
        bool failedEarly = false;  // the connection failed before the answer and its end were read
        std::size_t sentAfter = 0; // by the sending peer, from the close on
        ASSERT_TRUE(WaitFor([&] {
            if (c.mPeer == Peer::KeepsSending) {
                long n = SendSome(p.mClient, 1 << 20);
                if (n < 0) return failedEarly = !eof, true; // the server's socket has gone
                sentAfter += static_cast<std::size_t>(n);
            }
            char buf[64];
            ssize_t n = ::recv(p.mClient, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) read.append(buf, static_cast<std::size_t>(n));
            else if (n == 0) eof = true;
            else if (errno != EAGAIN) return failedEarly = true;
            return eof && c.mPeer != Peer::KeepsSending;
        }));
        EXPECT_FALSE(failedEarly);
        EXPECT_EQ(read, "bye");
        EXPECT_TRUE(eof);
        if (c.mPeer == Peer::ReadsThenCloses) {
            // Writing on after the goodbye fails nothing: the server is still reading.
            EXPECT_GT(SendSome(p.mClient, 1024), 0);
            ::close(p.mClient);
            p.mClient = -1;
        }
        EXPECT_TRUE(WaitFor([&] { return closer.Lingering() == 0; })) << "the server's socket still lingers";
        if (c.mPeer == Peer::KeepsSending) {
            EXPECT_LT(sentAfter, 64u << 20) << "a flooder's bytes are read for a bounded count, not for the whole linger";
        }
        if (c.mPeer == Peer::StaysSilent) {
            // The server's end is really gone: writing to it is refused soon.
            EXPECT_TRUE(WaitFor([&] { return SendSome(p.mClient, 1) < 0; }));
        }
    }
}

} // namespace
