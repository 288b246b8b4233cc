// Load benchmark of the viewer: the same dump loaded by the core alone (as
// quorlin-inspect loads it) and by "Open VCD File" with the loading dialog
// painting its progress, and the same view
// load with no dialog, in turn, RUNS times each (5 by default). Every load
// starts from an empty view, as the first load of a program does.
//
//   DISPLAY=:N QT_QPA_PLATFORM=xcb ui_load_bench FILE.vcd [RUNS]
//
// Run it under a window manager to see what a user waits for; the dialog
// must cost next to nothing (it repaints only when the percentage changes).
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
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
        std::fprintf(stderr, "usage: ui_load_bench FILE.vcd [RUNS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QtUserDialogs dialogs;
    DialogsInstaller installed{dialogs};
    CMainFrame frame;
    frame.resize(1200, 800);
    frame.show();
    QApplication::processEvents();

    // The core alone, the view's load with no dialog at all, and with the
    // dialog painting, in turn; the view loads an empty dump (untimed) before
    // each, so no load pays for freeing the one before it.
    QTemporaryDir dir;
    const std::string empty = dir.filePath(QStringLiteral("empty.vcd")).toStdString();
    std::ofstream(empty) << "$enddefinitions $end\n#0\n";
    ConsoleDialogs console;
    const auto emptyView = [&] {
        DialogsInstaller quiet{console};
        return frame.View()->OpenVcdFile(empty);
    };
    std::vector<double> core, silent, viewer, overCore, overSilent;
    for (int run = 0; run < runs; ++run) {
        if (!emptyView())
            return 1;
        {
            auto db = std::make_unique<SignalDatabase>();
            const auto start = std::chrono::steady_clock::now();
            if (db->LoadVcd(path) != 0) {
                std::fprintf(stderr, "Can't parse %s correctly\n", path.c_str());
                return 1;
            }
            core.push_back(Seconds(start));
        }
        if (!emptyView())
            return 1;
        {
            DialogsInstaller quiet{console};
            const auto start = std::chrono::steady_clock::now();
            if (!frame.View()->LoadVcdFile(path))
                return 1;
            silent.push_back(Seconds(start));
        }
        if (!emptyView())
            return 1;
        const auto start = std::chrono::steady_clock::now();
        if (!frame.View()->LoadVcdFile(path))
            return 1;
        viewer.push_back(Seconds(start));
        overCore.push_back(viewer.back() / core.back() - 1.0);
        overSilent.push_back(viewer.back() / silent.back() - 1.0);
        std::printf("run %d: core %.3f s, viewer without a dialog %.3f s, with the dialog %.3f s\n", run + 1,
                    core.back(), silent.back(), viewer.back());
    }
    // The three loads of a run follow each other closely, so the median of
    // the runs' own ratios sees through a busy machine better than the ratio
    // of the medians.
    std::printf("median: core %.3f s, viewer without a dialog %.3f s, with the dialog %.3f s\n", Median(core),
                Median(silent), Median(viewer));
    std::printf("median of the runs' ratios: with the dialog %+.1f %% over the core, %+.1f %% over no dialog\n",
                100.0 * Median(overCore), 100.0 * Median(overSilent));
    return 0;
}
