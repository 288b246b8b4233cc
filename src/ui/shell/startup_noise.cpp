#include "ui/shell/startup_noise.h"

namespace {

QtMessageHandler g_nextHandler = nullptr;

void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!IsStartupNoise(type, message))
        g_nextHandler(type, context, message);
}

}  // namespace

bool IsStartupNoise(QtMsgType type, const QString& message)
{
    // Qt names the folder it falls back to after this text.
    return type == QtWarningMsg &&
           (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set,")) ||
            message == QLatin1String("This plugin does not support propagateSizeHints()"));
}

void DropStartupNoise()
{
    // Qt hands back its default handler when none of ours was installed.
    g_nextHandler = qInstallMessageHandler(FilterMessage);
}
