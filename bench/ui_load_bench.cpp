// Load benchmark of the viewer: the same dump loaded by the core alone (as
// quorlin-inspect loads it) and by "Open VCD File" with the loading dialog
// painting its progress, and the same view
// load with no dialog, in turn, five times each.
//
//   DISPLAY=:N QT_QPA_PLATFORM=xcb ui_load_bench FILE.vcd
//
// Run it under a window manager to see what a user waits for; the dialog
// must cost next to nothing (it repaints only when the percentage changes).
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "database/signal_database.h"
#include "ui/common/user_dialogs.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/wave/quorlin_view.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_load_bench FILE.vcd\n");
        return 2;
    }
    const std::string path = argv[1];
    QtUserDialogs dialogs;
    DialogsInstaller installed{dialogs};
    CMainFrame frame;
    frame.resize(1200, 800);
    frame.show();
    QApplication::processEvents();

    // The view's load with the dialog painting, with no dialog at all, and the
    // core alone, in turn; each view load replaces the file loaded before.
    ConsoleDialogs console;
    std::vector<double> core, silent, viewer;
    for (int run = 0; run < 5; ++run) {
        {
            auto db = std::make_unique<SignalDatabase>();
            const auto start = std::chrono::steady_clock::now();
            if (db->LoadVcd(path) != 0) {
                std::fprintf(stderr, "Can't parse %s correctly\n", path.c_str());
                return 1;
            }
            core.push_back(Seconds(start));
        }
        {
            DialogsInstaller quiet{console};
            const auto start = std::chrono::steady_clock::now();
            if (!frame.View()->LoadVcdFile(path))
                return 1;
            silent.push_back(Seconds(start));
        }
        const auto start = std::chrono::steady_clock::now();
        if (!frame.View()->LoadVcdFile(path))
            return 1;
        viewer.push_back(Seconds(start));
        std::printf("run %d: core %.3f s, viewer without a dialog %.3f s, with the dialog %.3f s\n", run + 1,
                    core.back(), silent.back(), viewer.back());
    }
    std::printf("median: core %.3f s, viewer without a dialog %.3f s, with the dialog %.3f s (%+.1f %% over the core, "
                "%+.1f %% over no dialog)\n",
                Median(core), Median(silent), Median(viewer), 100.0 * (Median(viewer) / Median(core) - 1.0),
                100.0 * (Median(viewer) / Median(silent) - 1.0));
    return 0;
}
