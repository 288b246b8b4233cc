// Redraw benchmark of the waveform view on the offscreen platform: a full
// RedrawWave of 40 visible nets in a 1200-pixel wave area, with 10 thousand
// and with 10 million transitions per net, and a cursor move (PaintWaveArea
// alone) over the pictures of the large case.
//
//   ui_redraw_bench [--benchmark_filter=...]
//
// A full redraw should not cost much more when nets have far more
// transitions than pixels, and a cursor move only copies pictures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "ui/wave/quorlin_view.h"

namespace {

constexpr int kNets = 40;
constexpr int kWaveWidth = 1200;

// A view showing 40 nets of `transitions` changes each: half of them 1-bit
// nets sharing one toggling record, half 8-bit buses sharing a counting one
// (variables may share an identifier code, so the memory stays modest while
// every row still builds its own picture).
std::unique_ptr<CQuorlinView> MakeView(int64_t transitions)
{
    auto view = std::make_unique<CQuorlinView>();
    // 250 to the wave area's left edge, 26 right of it.
    view->resize(250 + kWaveWidth + 26, 30 + kNets * 12 + 60);
    view->show();
    QApplication::processEvents();

    SignalDatabase& db = view->m_database;
    db.ClearDatabase();
    const int top = db.AddNode();
    db.nodes[top].name = "top";
    const int bit = db.RegisterCode("!", 1);
    const int bus = db.RegisterCode("\"", 8);
    for (int64_t i = 0; i < transitions; ++i) {
        db.currentTime = i * 10;
        const uint8_t level = static_cast<uint8_t>(i & 1);
        uint8_t count[2] = {0, 0};  // the low 8 bits of i, two bits per bit
        for (int k = 0; k < 8; ++k)
            count[k / 4] |= static_cast<uint8_t>(((i >> k) & 1) << (2 * (k % 4)));
        db.AppendTransition(bit, &level);
        db.AppendTransition(bus, count);
    }
    int previous = -1;
    for (int n = 0; n < kNets; ++n) {
        const int node = db.AddNode();
        HierNode& h = db.nodes[node];
        h.kind = NodeVariable;
        h.record = n % 2 ? bus : bit;
        h.name = (n % 2 ? "bus" : "bit") + std::to_string(n);
        if (previous < 0)
            db.nodes[top].firstChild = node;
        else
            db.nodes[previous].nextSibling = node;
        previous = node;
        view->m_traces.Append(node, h.name, "top");
    }
    view->MeasureContent(CQuorlinView::kLayoutAll);
    view->RedrawWave();
    if (view->m_waveRect.width() != kWaveWidth || view->m_lastVisibleRow != kNets - 1)
        std::abort();
    return view;
}

// The view of the last size asked for, kept between benchmarks: building
// 10 million transitions takes a while. Released before the application ends.
int64_t g_builtTransitions = -1;
std::unique_ptr<CQuorlinView> g_view;

CQuorlinView& ViewFor(int64_t transitions)
{
    if (g_builtTransitions != transitions) {
        g_view.reset();  // one large database at a time
        g_view = MakeView(transitions);
        g_builtTransitions = transitions;
    }
    return *g_view;
}

void BM_FullRedraw(benchmark::State& state)
{
    CQuorlinView& view = ViewFor(state.range(0));
    for (auto _ : state)
        view.RedrawWave();
    state.counters["nets"] = kNets;
}
BENCHMARK(BM_FullRedraw)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CursorMove(benchmark::State& state)
{
    CQuorlinView& view = ViewFor(state.range(0));
    int64_t t = 0;
    const int64_t last = view.LastTime();
    for (auto _ : state) {
        t = (t + last / 97) % (last + 1);
        view.m_cursorTime[0] = t;
        ViewDC dc(&view);
        view.PaintWaveArea(dc);
    }
}
BENCHMARK(BM_CursorMove)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_view.reset();
    return 0;
}
