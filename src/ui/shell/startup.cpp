#include "ui/shell/startup.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "ui/common/user_dialogs.h"
#include "ui/shell/main_frame.h"
#include "ui/wave/quorlin_view.h"

int RunQuorlin(const CommandLine& line)
{
    // Without a user to answer, messages go to stderr.
    const bool screenshot = !line.screenshot.isEmpty();
    ConsoleDialogs console;
    std::optional<DialogsInstaller> consoleInstalled;
    if (screenshot)
        consoleInstalled.emplace(console);

    CMainFrame frame;
    frame.resize(line.size);
    frame.show();
    QApplication::processEvents();

    bool ok = true;
    if (!line.vcdFile.isEmpty())
        ok = frame.View()->LoadVcdFile(line.vcdFile);
    if (ok && !line.configFile.isEmpty())
        ok = frame.View()->OpenConfigFile(line.configFile);

    if (!screenshot)
        return QApplication::exec();
    if (!ok)
        return 1;
    QApplication::processEvents();
    if (!frame.grab().save(line.screenshot, "PNG")) {
        std::fprintf(stderr, "quorlin: can't write the screenshot %s\n", qPrintable(line.screenshot));
        return 1;
    }
    return 0;
}
