// quorlin [FILE.vcd] [--config FILE.do] [--screenshot OUT.png] [--size WxH]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/address_space_limit.h"
#include "ui/common/help_texts.h"
#include "ui/shell/command_line.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/quorlin_app.h"
#include "ui/shell/startup.h"
#include "ui/shell/startup_noise.h"

int main(int argc, char** argv)
{
    FitThreadsToAddressSpaceLimit();
    DropStartupNoise();

    // Help needs no display, so it comes before the application.
    bool screenshot = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(qPrintable(UsageText()), stdout);
            return 0;
        }
        screenshot = screenshot || !std::strcmp(argv[i], "--screenshot");
    }

    CQuorlinApp app(argc, argv);
    QtUserDialogs qtDialogs;
    DialogsInstaller installed{qtDialogs};
    // The bytes as given (Qt has taken its own options out of argv).
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "quorlin: %s\n\n%s", qPrintable(line.error), qPrintable(UsageText()));
        // Started from a desktop, nobody reads stderr.
        if (!screenshot)
            Dialogs().ShowMessage(line.error + QStringLiteral("\n\n") + UsageText());
        return 2;
    }
    return RunQuorlin(line);
}
