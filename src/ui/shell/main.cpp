// quorlin [FILE.vcd] [--config FILE.do] [--screenshot OUT.png] [--size WxH]
#include <cstdio>

#include "shell/command_line.h"
#include "shell/quorlin_app.h"
#include "shell/startup.h"

int main(int argc, char** argv)
{
    CQuorlinApp app(argc, argv);
    const CommandLine line = ParseCommandLine(app.arguments().mid(1));
    if (line.help) {
        std::fputs(qPrintable(UsageText()), stdout);
        return 0;
    }
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "quorlin: %s\n\n%s", qPrintable(line.error), qPrintable(UsageText()));
        return 2;
    }
    return RunQuorlin(line);
}
