/*
 * Keeps named secrets either in a map or as one file each in a private folder. Both stores share
 * ValidName, which also makes a name usable as a file name. For files, Write first has
 * EnsureFolder create or tighten the folder, then fills a temporary file and renames it into
 * place. Read changes nothing on disk: it checks folder and file itself and answers nothing when a
 * check fails.
 */
#include "platform/CredentialStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool CredentialStore::ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        // With no slash or dot allowed, a name cannot lead out of the folder, nor equal the ".new"
        // temporary file of another secret.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

std::optional<std::string> MemoryCredentialStore::Read(const std::string& name) const {
    const auto it = mSecrets.find(name);
    if (!ValidName(name) || it == mSecrets.end()) return std::nullopt;
    return it->second;
}

bool MemoryCredentialStore::Write(const std::string& name, const std::string& secret) {
    if (!ValidName(name)) return false;
    mSecrets[name] = secret;
    return true;
}

void MemoryCredentialStore::Erase(const std::string& name) { mSecrets.erase(name); }

FileCredentialStore::FileCredentialStore(std::string folder) : mFolder(std::move(folder)) {
    while (mFolder.size() > 1 && mFolder.back() == '/') mFolder.pop_back();
}

bool FileCredentialStore::EnsureFolder() {
    if (mFolder.empty()) {
        mLastError = "no folder for secrets";
        return false;
    }
    struct stat st {};
    // lstat looks at a link itself, not its target, so a linked folder fails the S_ISDIR test
    // below.
    if (lstat(mFolder.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            mLastError = mFolder + ": " + std::strerror(errno);
            return false;
        }
        // Its parents as any folder of the user's; the folder itself closed to others from the start.
        for (std::size_t at = mFolder.find('/', 1); at != std::string::npos; at = mFolder.find('/', at + 1)) {
            // For "/a/b/c" this makes "/a" and then "/a/b"; the search starts at 1 to skip the
            // root slash. The constructor stripped trailing slashes, so the last folder is left
            // for the 0700 mkdir.
            const std::string parent = mFolder.substr(0, at);
            if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) {
                mLastError = parent + ": " + std::strerror(errno);
                return false;
            }
        }
        if (mkdir(mFolder.c_str(), 0700) != 0 && errno != EEXIST) {
            mLastError = mFolder + ": " + std::strerror(errno);
            return false;
        }
        // Fills st for the checks below, which matter here too: mkdir may have found something
        // already there.
        if (lstat(mFolder.c_str(), &st) != 0) {
            mLastError = mFolder + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        mLastError = mFolder + " is not a folder of this user's";
        return false;
    }
    // The mask 077 picks the group and other bits: 0755 leaves 055, so the folder is tightened,
    // while 0700 leaves 0.
    if ((st.st_mode & 077) != 0 && chmod(mFolder.c_str(), 0700) != 0) {
        mLastError = mFolder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<std::string> FileCredentialStore::Read(const std::string& name) const {
    if (!ValidName(name)) return std::nullopt;
    struct stat st {};
    // A folder open to others is refused here, not tightened; its secrets become readable again
    // once a Write has run EnsureFolder.
    if (lstat(mFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) return std::nullopt;
    const std::string path = mFolder + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    // fstat asks about the opened file, so the checks hold for the very file being read even if
    // the path changes meanwhile.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && static_cast<std::size_t>(st.st_size) <= kMaxBytes) {
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file that ends early gives nothing instead of a cut secret; an empty file gives an
        // empty string.
        if (got == text.size()) out = std::move(text);
    }
    close(fd);
    return out;
}

bool FileCredentialStore::Write(const std::string& name, const std::string& secret) {
    mLastError.clear();
    if (!ValidName(name)) {
        mLastError = "not a name for a secret: " + name;
        return false;
    }
    if (secret.size() > kMaxBytes) {
        mLastError = "the secret is too long";
        return false;
    }
    if (!EnsureFolder()) return false;
    const std::string path = mFolder + "/" + name;
    const std::string temp = path + ".new";
    // A temporary file left by an interrupted write would make the O_EXCL open below fail.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        mLastError = temp + ": " + std::strerror(errno);
        return false;
    }
    std::size_t put = 0;
    while (put < secret.size()) {
        const ssize_t n = write(fd, secret.data() + put, secret.size() - put);
        if (n <= 0) break;
        put += static_cast<std::size_t>(n);
    }
    // The data is synced before the rename, so the final name is not given to contents still
    // waiting to reach the disk.
    const bool written = put == secret.size() && fsync(fd) == 0;
    close(fd);
    // Until the rename succeeds the old secret stays untouched under its name, so a failed write
    // loses only the new one.
    if (!written || rename(temp.c_str(), path.c_str()) != 0) {
        mLastError = path + ": " + std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

void FileCredentialStore::Erase(const std::string& name) {
    // The name becomes part of a path to delete, so it has to pass the same check as in Write.
    if (!ValidName(name)) return;
    unlink((mFolder + "/" + name).c_str());
}

} // namespace platform
