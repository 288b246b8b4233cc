#include "tracelist/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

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

// The file a path names, through any symbolic links, so that the rename
// replaces that file and not the link.
std::string ResolvedTarget(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents)
{
    const std::string target = ResolvedTarget(path);

    // An existing target keeps its permissions, and one that may not be
    // written is not replaced behind its owner's back.
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || access(target.c_str(), W_OK) != 0))
        return false;

    // Created with the target's permissions, so a private file is never
    // readable by others while it is written.
    const mode_t mode = exists ? existing.st_mode & 07777 : 0666;
    std::string tempPath;
    const int fd = CreateTemporaryBeside(target, mode, tempPath);
    if (fd < 0)
        return false;

    bool ok = WriteAll(fd, contents);
    if (ok && exists)
        ok = fchmod(fd, mode) == 0;  // the permissions exactly, whatever the umask
    if (ok)
        ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(tempPath.c_str());
    return ok;
}
