/*
 * Runs a private PostgreSQL server for the lifetime of one object. The constructor calls Start,
 * which finds the programs, picks an account, makes a folder, runs initdb to its end, then
 * launches postgres and probes it until a connection succeeds. If a step fails, the constructor
 * calls Stop, as the destructor does later. mPid and mDir record what there is to undo, so Stop
 * can follow a failure at any point of Start.
 */
#include "TempPostgres.h"

#include "backend/PostgresConnection.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pgcluster {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "tollaro";

std::string FindBin(const std::string& name) {
    std::vector<fs::path> found;
    std::error_code ec;
    // With ec given, a missing folder yields an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        fs::path candidate = entry.path() / "bin" / name;
        if (fs::exists(candidate, ec)) found.push_back(candidate);
    }
    if (!found.empty()) {
        // The last path in text order wins: of 14 and 16 it is 16.
        std::sort(found.begin(), found.end());
        return found.back().string();
    }
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/local/pgsql/bin"}) {
        fs::path candidate = fs::path(dir) / name;
        if (fs::exists(candidate, ec)) return candidate.string();
    }
    return {};
}

struct Account {
    uid_t mUid = 0;
    gid_t mGid = 0;
    bool mSwitch = false; // run the server's programs as this account
};

// Under root: an account PostgreSQL accepts to run as.
bool PickAccount(Account& out, std::string& error) {
    // Without root, out keeps mSwitch false and the programs run as the current user.
    if (geteuid() != 0) return true;
    // The first pass only looks; if it finds nothing, an account is added and the second pass
    // looks again. That lookup is the test of success, so the exit code of useradd isn't needed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const char* name : {"postgres", "tollaro-pg"}) {
            if (passwd* pw = getpwnam(name)) {
                out = {pw->pw_uid, pw->pw_gid, true};
                return true;
            }
        }
        if (attempt == 0) {
            int rc = std::system("useradd --system --no-create-home --shell /usr/sbin/nologin tollaro-pg >/dev/null 2>&1");
            (void)rc;
        }
    }
    error = "running as root and no unprivileged account (postgres) to run PostgreSQL as";
    return false;
}

// Runs a program (as the account when asked) with its output to `log`; the pid, or -1.
int Spawn(const std::vector<std::string>& argv, const Account& account, const std::string& log, bool dieWithUs) {
    // Everything the child needs is made before fork: after it, only plain system calls.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    // The parent returns here, with -1 if fork failed; everything below runs in the child.
    if (pid != 0) return pid;
    if (dieWithUs) prctl(PR_SET_PDEATHSIG, SIGINT);
    // Opened before the account changes, so a new log belongs to the user of this process, which
    // Tail reads it as.
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        ::close(fd);
    }
    if (account.mSwitch) {
        // The order matters: after setuid the child has no right to change its groups. If a step
        // fails it exits rather than go on as root.
        if (setgroups(0, nullptr) != 0 || setgid(account.mGid) != 0 || setuid(account.mUid) != 0) _exit(126);
    }
    execv(args[0], args.data());
    // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}

// The last 1500 bytes of the file, enough for an error message; empty if it can't be opened.
std::string Tail(const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return {};
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

} // namespace

TempPostgres::TempPostgres(Options options) {
    // Failure doesn't throw: Stop leaves mPid at 0, so Ok() is false, and mError keeps the reason.
    if (!Start(options)) Stop();
}

TempPostgres::~TempPostgres() { Stop(); }

bool TempPostgres::Start(const Options& options) {
    std::string initdb = FindBin("initdb"), postgres = FindBin("postgres");
    if (initdb.empty() || postgres.empty()) {
        mError = "PostgreSQL's initdb and postgres programs are not installed";
        return false;
    }
    Account account;
    if (!PickAccount(account, mError)) return false;
    // An array, since mkdtemp writes the real name over the X's.
    char pattern[] = "/tmp/tollaro-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        mError = "cannot make a temporary folder";
        return false;
    }
    mDir = pattern;
    // mkdtemp gives access to the owner alone, so without this the other account couldn't enter
    // the folder.
    if (account.mSwitch && chown(mDir.c_str(), account.mUid, account.mGid) != 0) {
        mError = "cannot hand the temporary folder to the PostgreSQL account";
        return false;
    }
    const std::string data = mDir + "/data", log = mDir + "/log";
    int pid = Spawn({initdb, "-D", data, "-U", kUser, "--auth=trust", "-E", "UTF8", "--no-sync", "--no-instructions"}, account, log, true);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        mError = "initdb failed: " + Tail(log);
        return false;
    }
    std::vector<std::string> args = {postgres, "-D", data, "-k", mDir, "-c", "listen_addresses=", "-c", "max_connections=64",
                                     "-c", std::string("fsync=") + (options.mDurable ? "on" : "off"),
                                     "-c", std::string("synchronous_commit=") + (options.mDurable ? "on" : "off")};
    mPid = Spawn(args, account, log, true);
    if (mPid <= 0) {
        mPid = 0;
        mError = "cannot start postgres";
        return false;
    }
    // A host that is a path makes libpq look there for the unix socket, which -k placed in mDir.
    mUri = "postgresql:///postgres?host=" + mDir + "&user=" + kUser;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.mTimeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // This waitpid also reaps the process, so mPid must be cleared, or Stop would signal a pid
        // that may by then belong to another process.
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = 0;
            mError = "postgres stopped at start: " + Tail(log);
            return false;
        }
        try {
            // The probe connection is dropped at once; an exception counts as not ready yet and
            // leads to another try after 50 ms.
            server::backend::PostgresConnection probe(mUri);
            return true;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    mError = "postgres did not accept connections in time: " + Tail(log);
    return false;
}

void TempPostgres::Stop() {
    if (mPid > 0) {
        kill(mPid, SIGINT); // fast shutdown
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Polls for up to 15 seconds, then kills. The folder is removed only after the server
        // process has been reaped, as it could still write there.
        while (waitpid(mPid, &status, WNOHANG) != mPid) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(mPid, SIGKILL);
                waitpid(mPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        mPid = 0;
    }
    if (!mDir.empty()) {
        std::error_code ec;
        fs::remove_all(mDir, ec);
        mDir.clear();
    }
}

} // namespace pgcluster
