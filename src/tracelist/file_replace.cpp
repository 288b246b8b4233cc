#include "tracelist/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The name a path stands for once every symbolic link it ends in is
// followed; the last link may dangle, and then the name it points to is
// returned. Nothing for a loop or a link that cannot be read.
std::optional<std::string> FollowLinks(std::string path)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return std::nullopt;  // unreadable, or changed while read
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : FolderOf(path) + target;
    }
    return std::nullopt;
}

// Creates a hidden file that did not exist in the target's folder. Its name
// does not grow with the target's, so a long file name still fits.
int CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& tempPath)
{
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + ".quorlin-save-" + std::to_string(getpid()) + "-" +
                   std::to_string(attempt);
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Gives the new file the old one's owner and group (only where they differ:
// an ordinary user may not give a file away) and then its mode exactly,
// whatever the umask (after the owner, which may clear set-id bits).
bool KeepOwnerAndMode(int fd, const struct stat& old)
{
    struct stat fresh {};
    if (fstat(fd, &fresh) != 0)
        return false;
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

enum class Replace { Done, Failed, Impossible };

// A name that may not be renamed over although its file may be written: a
// file mounted in its place, or another user's file in a sticky folder.
bool RenameRefused(int error)
{
    return error == EBUSY || error == EXDEV || error == EPERM || error == EACCES;
}

// The atomic replace. Impossible when the folder takes no new file, the old
// owner cannot be kept, or the name cannot be renamed over (a file mounted
// in its place); nothing is left behind then.
Replace ReplaceByRename(const std::string& target, std::string_view contents,
                        const struct stat* existing)
{
    // Created with the target's permissions, so a private file is never
    // readable by others while it is written.
    const mode_t mode = existing ? existing->st_mode & 07777 : 0666;
    std::string tempPath;
    const int fd = CreateTemporaryBeside(target, mode, tempPath);
    if (fd < 0)
        return existing && (errno == EACCES || errno == EPERM) ? Replace::Impossible
                                                                : Replace::Failed;
    Replace result = Replace::Done;
    if (existing && !KeepOwnerAndMode(fd, *existing))
        result = Replace::Impossible;
    if (result == Replace::Done && !(WriteAll(fd, contents) && fsync(fd) == 0))
        result = Replace::Failed;
    if (close(fd) != 0 && result == Replace::Done)
        result = Replace::Failed;
    if (result == Replace::Done && rename(tempPath.c_str(), target.c_str()) != 0)
        result = existing && RenameRefused(errno) ? Replace::Impossible : Replace::Failed;
    if (result != Replace::Done)
        unlink(tempPath.c_str());
    return result;
}

// Writes over the file itself, and checks that it holds exactly `contents`
// on disk afterwards.
bool WriteInPlace(const std::string& target, std::string_view contents)
{
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat written {};
    bool ok = WriteAll(fd, contents) &&
              ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && fsync(fd) == 0 &&
              fstat(fd, &written) == 0 &&
              written.st_size == static_cast<off_t>(contents.size());
    ok = close(fd) == 0 && ok;
    return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents)
{
    const std::optional<std::string> resolved = FollowLinks(path);
    if (!resolved)
        return false;
    const std::string& target = *resolved;

    struct stat existing {};
    if (lstat(target.c_str(), &existing) != 0)
        return errno == ENOENT && ReplaceByRename(target, contents, nullptr) == Replace::Done;
    // One that may not be written is not replaced behind its owner's back.
    if (!S_ISREG(existing.st_mode) || access(target.c_str(), W_OK) != 0)
        return false;
    if (existing.st_nlink > 1 || access(FolderOf(target).c_str(), W_OK | X_OK) != 0)
        return WriteInPlace(target, contents);
    switch (ReplaceByRename(target, contents, &existing)) {
    case Replace::Done:
        return true;
    case Replace::Impossible:
        return WriteInPlace(target, contents);
    case Replace::Failed:
        break;
    }
    return false;
}
