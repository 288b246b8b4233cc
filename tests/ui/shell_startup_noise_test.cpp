// The two start-up warnings of Qt are dropped; everything else reaches the
// handler that was installed before.
#include <QStringList>
#include <gtest/gtest.h>

#include "ui/shell/startup_noise.h"

namespace {

QStringList g_received;

void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_received.append(message);
}

TEST(StartupNoiseTest, DropsExactlyTheTwoStartupWarnings)
{
    const QtMessageHandler before = qInstallMessageHandler(RecordMessage);
    DropStartupNoise();

    const char* const dropped[] = {
        "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'",
        "This plugin does not support propagateSizeHints()",
    };
    // Neighbours of the noise that do tell the user something.
    const QStringList kept = {
        "QStandardPaths: wrong permissions on runtime directory /run/user/1000, 0755 instead of 0700",
        "QStandardPaths: runtime directory '/tmp/rt' is not owned by UID 1000, but a directory "
        "permissions 0700 owned by UID 0 GID 0",
        "This plugin does not support setting window opacity",
        "QFont::setPointSize: Point size <= 0 (0), must be greater than 0",
    };
    g_received.clear();
    for (const char* message : dropped)
        qWarning("%s", message);
    for (const QString& message : kept)
        qWarning("%s", qPrintable(message));
    qCritical("%s", dropped[1]);  // the same words at another level are not the noise

    qInstallMessageHandler(before);
    EXPECT_EQ(g_received, kept + QStringList{dropped[1]});
}

}  // namespace
