// Wheel benchmark of the waveform view on the offscreen platform: the time
// from a wheel event to the repainted wave area (the picture rebuilt, drawn
// into the backing image and copied to the window), on a dump you name.
//
//   ui_wheel_bench FILE.vcd [--benchmark_filter=...]
//
// The view shows the first 40 nets of the file in a 1200-pixel wave area.
// A Ctrl+wheel notch zooms in and the next one out again, so every event
// redraws every picture; a plain notch scrolls three rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWheelEvent>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/wave/quorlin_view.h"

namespace {

constexpr int kRows = 40;
std::unique_ptr<CQuorlinView> g_view;

bool MakeView(const std::string& path)
{
    g_view = std::make_unique<CQuorlinView>();
    g_view->resize(250 + 1200 + 26, 30 + kRows * 12 + 60);
    g_view->show();
    QApplication::processEvents();
    if (!g_view->OpenVcdFile(path))
        return false;
    const SignalDatabase& db = g_view->m_database;
    for (int node = 0; node < db.GetNodeCount() && g_view->m_traces.GetCount() < 3 * kRows; ++node)
        if (db.nodes[node].kind == NodeVariable)
            g_view->m_traces.Append(node, db.nodes[node].name, "bench");
    g_view->MeasureContent(CQuorlinView::kLayoutAll);
    g_view->RedrawWave();
    return true;
}

void Wheel(QPoint angle, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(g_view->m_waveRect.center());
    QWheelEvent event(at, g_view->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(g_view.get(), &event);
    // The window is repainted from the backing image.
    g_view->repaint(g_view->m_waveRect);
}

void BM_CtrlWheelZoom(benchmark::State& state)
{
    int direction = 1;
    for (auto _ : state) {
        Wheel(QPoint(0, 120 * direction), Qt::ControlModifier);
        direction = -direction;
    }
}
BENCHMARK(BM_CtrlWheelZoom)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_WheelRows(benchmark::State& state)
{
    int direction = -1;
    for (auto _ : state) {
        Wheel(QPoint(0, 120 * direction), Qt::NoModifier);
        direction = -direction;
    }
}
BENCHMARK(BM_WheelRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_wheel_bench FILE.vcd [benchmark options]\n");
        return 2;
    }
    if (!MakeView(argv[1])) {
        std::fprintf(stderr, "Can't load %s\n", argv[1]);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_view.reset();
    return 0;
}
