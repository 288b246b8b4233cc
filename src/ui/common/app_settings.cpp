#include "ui/common/app_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <cstdio>
#include <set>

namespace {

// Qt opens a store's file as soon as the store is made, and takes a lock
// file beside it to write. Neither gives up on a file of another kind: a FIFO
// blocks the open for ever, and a folder where the lock belongs makes every
// write wait for ever. So both are looked at first, without blocking, and a
// store that fails the look is not touched at all.

// Where Qt keeps our store (it honours QSettings::setPath). Qt can only say
// so through a store, and making ours would open the file: a store of a name
// no one uses opens nothing and names the same folder.
QString StorePath()
{
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral(".quorlin-settings-probe"), QStringLiteral("probe"));
    const QString probeFolder = QFileInfo(probe.fileName()).path();
    return QFileInfo(probeFolder).path() + QStringLiteral("/Ostrevane/Quorlin.conf");
}

std::string NotRegular(const std::string& path)
{
    struct stat info {};
    const bool link = lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    return link ? "links to no regular file" : "is not a regular file";
}

// Why the store at `path` may not be read, or an empty text when it may
// (missing counts as readable: nothing is stored yet).
std::string WhyUnreadable(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string() : "cannot be read";
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular ? std::string() : NotRegular(path);
}

// A name that may be missing or a regular file, and nothing else; a symbolic
// link counts as what it points to when `followLink`.
bool MissingOrRegular(const std::string& path, bool followLink)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISLNK(info.st_mode) && followLink)
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    return S_ISREG(info.st_mode);
}



// Why the store at `path` may not be written, or an empty text when it may.
// Writing replaces the file, so only a regular file (or a link to one) is
// written; the lock must be missing or a regular file for Qt's lock to end.
std::string WhyUnwritable(const std::string& path)
{
    if (!MissingOrRegular(path, true))
        return NotRegular(path);
    if (!MissingOrRegular(path + ".lock", false))
        return "is locked by " + path + ".lock, which is not a regular file";
    return {};
}

// Once per problem, so a broken store does not repeat itself on every use.
void ReportUnusable(const std::string& path, const std::string& why)
{
    static std::set<std::string> reported;
    const std::string text = "quorlin: settings not used: " + path + " " + why + "\n";
    if (reported.insert(text).second)
        std::fputs(text.c_str(), stderr);
}

}  // namespace

QVariant ReadSetting(const char* key, const QVariant& fallback)
{
    const QString path = StorePath();
    const std::string why = WhyUnreadable(path.toStdString());
    if (!why.empty()) {
        ReportUnusable(path.toStdString(), why);
        return fallback;
    }
    return QSettings(path, QSettings::NativeFormat).value(QLatin1String(key), fallback);
}

void WriteSetting(const char* key, const QVariant& value)
{
    const QString path = StorePath();
    // Writing reads the file first, so it must pass both looks.
    std::string why = WhyUnreadable(path.toStdString());
    if (why.empty())
        why = WhyUnwritable(path.toStdString());
    if (why.empty()) {
        QSettings store(path, QSettings::NativeFormat);
        store.setValue(QLatin1String(key), value);
        store.sync();
        if (store.status() != QSettings::NoError)
            why = "could not be written";
    }
    if (!why.empty())
        ReportUnusable(path.toStdString(), why);
}

namespace {

QVariant PathValue(const std::string& path)
{
    const QByteArray bytes = QByteArray::fromStdString(path);
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return text;
    return bytes;
}

std::string PathFromValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().toStdString();
    return value.toString().toStdString();
}

}  // namespace

std::string ReadDirectorySetting(const char* key)
{
    const std::string stored = PathFromValue(ReadSetting(key, QString()));
    return stored.empty() ? QDir::homePath().toStdString() : stored;
}

void WriteDirectorySetting(const char* key, const std::string& directory)
{
    WriteSetting(key, PathValue(directory));
}

std::vector<std::string> ReadPathsSetting(const char* key)
{
    const QVariant stored = ReadSetting(key, QVariant());
    std::vector<std::string> paths;
    if (!stored.isValid())
        return paths;
    // A list of one is stored as that one value.
    const QVariantList values = stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList
                                    ? stored.toList()
                                    : QVariantList{stored};
    for (const QVariant& value : values) {
        std::string path = PathFromValue(value);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

void WritePathsSetting(const char* key, const std::vector<std::string>& paths)
{
    QVariantList values;
    for (const std::string& path : paths)
        values.push_back(PathValue(path));
    WriteSetting(key, values);
}
