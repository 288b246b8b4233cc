// Responsiveness of the signal selector on a scope of 100,000 nets: a full
// repaint, a scroll step of the nets pane, a hit test, a drag step, a
// keystroke in the net filter, entering the scope, and adding every net to
// the chosen list. Runs on the offscreen platform.
//
//   ui_selector_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ui/selector/signal_selector.h"
#include "ui/wave/quorlin_view.h"

namespace {

constexpr int kNets = 100000;

// Top level: "big" with kNets nets, named like a flattened netlist, and
// "small" with a few.
std::string WriteDesign(const QString& dir)
{
    const std::string path = QDir(dir).filePath(QStringLiteral("big.vcd")).toStdString();
    std::ofstream out(path);
    out << "$timescale 1ns $end\n$scope module big $end\n";
    for (int i = 0; i < kNets; ++i)
        out << "$var wire 1 c" << i << " u_core_" << (i % 97) << "_net_" << i << " $end\n";
    out << "$upscope $end\n$scope module small $end\n$var wire 1 s0 a $end\n$upscope $end\n";
    out << "$enddefinitions $end\n#0\n0c0\n#10\n1c0\n";
    return path;
}

struct Session {
    QTemporaryDir dir;
    CQuorlinView view;
    CSigSelectView* sel = nullptr;

    Session()
    {
        view.resize(1000, 700);
        view.show();
        if (!view.OpenVcdFile(WriteDesign(dir.path()))) {
            std::fprintf(stderr, "load failed: %s\n", view.m_database.message.c_str());
            std::exit(1);
        }
        view.OnInsertSignals();
        sel = &view.m_pSelector->SelectView();
        QApplication::processEvents();
        Enter("big");
    }
    // The thumb dragged back to the start.
    void ScrollNetsHome()
    {
        sel->m_netScroll.Bar().setSliderPosition(0);
        sel->m_netScroll.Bar().triggerAction(QAbstractSlider::SliderMove);
    }
    void Enter(const char* scope)
    {
        view.m_database.EnterScope(scope);
        sel->MeasureModulePane();
        sel->MeasureNetPane();
        sel->PaintAll();
    }
};

// Built in main, after the application object, and gone before it.
Session* g_session = nullptr;

Session& TheSession() { return *g_session; }

// Client x of the last column of the nets pane, from its scroll measure.
int LastColumnX(const CSigSelectView& sel)
{
    // At the last position the offset is the content width less the visible one.
    const int total = sel.m_geometry.rightWidth +
                      static_cast<int>(sel.m_netScroll.scale * (kScrollUnits - sel.m_netScroll.page));
    return 300 + total - 40;
}

void BM_RepaintAll(benchmark::State& state)
{
    Session& s = TheSession();
    for (auto _ : state)
        s.sel->PaintAll();
}
BENCHMARK(BM_RepaintAll)->Unit(benchmark::kMillisecond);

void BM_ScrollNetsPane(benchmark::State& state)
{
    Session& s = TheSession();
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so every step moves and repaints the pane.
        s.sel->m_netScroll.Bar().triggerAction((step++ / 10) % 2 ? QAbstractSlider::SliderSingleStepSub
                                                          : QAbstractSlider::SliderSingleStepAdd);
    }
}
BENCHMARK(BM_ScrollNetsPane)->Unit(benchmark::kMillisecond);

void BM_HitTestLastNet(benchmark::State& state)
{
    Session& s = TheSession();
    // Right of everything: the scan passes every net and finds none.
    const int x = 1 << 29;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.sel->NetAt(x, 6));
}
BENCHMARK(BM_HitTestLastNet)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state)
{
    Session& s = TheSession();
    s.ScrollNetsHome();
    const SelectorGeometry& g = s.sel->m_geometry;
    s.sel->OnLButtonDown(false, false, 305, g.netTop + 6);
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 20;
        s.sel->OnMouseMove(305, g.netTop + 6 + row * s.sel->m_rowHeight);
    }
    s.sel->OnLButtonUp();
    s.sel->OnSelectAll();
    s.sel->OnCut();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

void BM_FilterKeystroke(benchmark::State& state)
{
    Session& s = TheSession();
    // Typing and deleting one character: "*" <-> "*_1*", each a fresh filtering.
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        s.sel->m_netFilterEdit.setText(narrow ? QStringLiteral("*_1*") : QStringLiteral("*"));
    }
    s.sel->m_netFilterEdit.setText(QStringLiteral("*"));
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_EnterBigScope(benchmark::State& state)
{
    Session& s = TheSession();
    for (auto _ : state) {
        // Leaving through the right button, entering by a click on its name.
        s.sel->OnRButtonDown(305, 40);
        s.sel->OnLButtonDown(false, false, 307, 38);
        s.sel->OnLButtonUp();
    }
}
BENCHMARK(BM_EnterBigScope)->Unit(benchmark::kMillisecond);

// The first visit measures every name once; a fresh selector has no widths yet.
void BM_FirstVisitOfBigScope(benchmark::State& state)
{
    Session& s = TheSession();
    for (auto _ : state) {
        state.PauseTiming();
        s.view.DiscardSelector();
        s.view.m_database.GoUp();
        s.view.OnInsertSignals();
        s.sel = &s.view.m_pSelector->SelectView();
        QApplication::processEvents();
        state.ResumeTiming();
        s.sel->OnLButtonDown(false, false, 307, 38);
        s.sel->OnLButtonUp();
    }
}
BENCHMARK(BM_FirstVisitOfBigScope)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AddAllNetsAndRepaintChosen(benchmark::State& state)
{
    Session& s = TheSession();
    s.ScrollNetsHome();
    const SelectorGeometry& g = s.sel->m_geometry;
    for (auto _ : state) {
        state.PauseTiming();
        s.sel->OnSelectAll();
        s.sel->OnCut();
        state.ResumeTiming();
        s.sel->OnLButtonDown(false, false, 305, g.netTop + 6);
        s.sel->OnMouseMove(LastColumnX(*s.sel), g.netTop + 6);
        s.sel->OnLButtonUp();
    }
    state.counters["chosen"] = s.sel->m_chosenList.GetCount();
}
BENCHMARK(BM_AddAllNetsAndRepaintChosen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Session session;
        g_session = &session;
        benchmark::RunSpecifiedBenchmarks();
        session.view.DiscardSelector();
        g_session = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
