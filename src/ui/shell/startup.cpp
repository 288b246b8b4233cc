#include "ui/shell/startup.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <string>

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

    // Names made absolute first: the title and the remembered directory then
    // say where the files are, whatever folder the program was started in.
    const auto absolute = [](const std::string& path) { return std::filesystem::absolute(path).string(); };
    bool ok = true;
    if (!line.vcdFile.empty())
        ok = frame.View()->LoadVcdFile(absolute(line.vcdFile));
    if (ok && !line.configFile.empty())
        ok = frame.View()->OpenConfigFile(absolute(line.configFile));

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
