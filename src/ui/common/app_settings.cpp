#include "ui/common/app_settings.h"

#include <QDir>
#include <QSettings>

namespace {
QSettings Store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Ostrevane"),
                     QStringLiteral("Quorlin"));
}
}  // namespace

std::string ReadDirectorySetting(const char* key)
{
    const QString stored = Store().value(QLatin1String(key)).toString();
    return (stored.isEmpty() ? QDir::homePath() : stored).toStdString();
}

void WriteDirectorySetting(const char* key, const std::string& directory)
{
    QSettings store = Store();
    store.setValue(QLatin1String(key), QString::fromStdString(directory));
}
