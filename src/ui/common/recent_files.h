#pragma once
// File > Recent Files: the dumps opened last, newest first.
#include <QString>
#include <QStringList>

inline constexpr int kRecentFileCount = 8;

// `recent` with `path` moved (or added) to the front, at most
// kRecentFileCount entries.
inline QStringList WithRecentFile(QStringList recent, const QString& path)
{
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentFileCount)
        recent.removeLast();
    return recent;
}
