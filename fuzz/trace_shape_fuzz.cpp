// BuildShape and the transition queries over one net whose width, changes and
// times come from the input (times may run backwards, as a hostile file's can),
// seen through a visible range and a drawing area also taken from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "database/signal_database.h"
#include "fuzz_input_file.h"
#include "waveform/time_axis.h"
#include "waveform/trace_shape.h"
#include "waveform/transition_queries.h"

namespace {

constexpr int kMaxWidth = 300;
constexpr int kMaxChanges = 200;

// One net `n` (code !) of the given width in module top, with its changes.
std::string MakeVcd(FuzzedDataProvider& in, int width)
{
    std::string text = "$timescale " + std::to_string(in.ConsumeIntegralInRange(0, 2) == 0 ? 1 : 10) +
                       (in.ConsumeBool() ? "ns" : "ps") + " $end\n";
    text += "$scope module top $end\n$var wire " + std::to_string(width) + " ! n $end\n";
    text += "$upscope $end\n$enddefinitions $end\n";
    int64_t time = in.ConsumeIntegralInRange<int64_t>(-1000, 1000);
    const int changes = in.ConsumeIntegralInRange(0, kMaxChanges);
    for (int i = 0; i < changes && in.remaining_bytes() > 0; ++i) {
        // Mostly forward steps of any size; sometimes a step back.
        const int64_t step = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(0, 100)
                                              : in.ConsumeIntegral<int32_t>();
        time += step;
        text += "#" + std::to_string(time) + "\n";
        if (width == 1) {
            text += "01xz"[in.ConsumeIntegralInRange(0, 3)];
            text += "!\n";
        } else {
            text += 'b';
            const int digits = in.ConsumeIntegralInRange(1, width + 4);
            for (int d = 0; d < digits; ++d)
                text += "01xz"[in.ConsumeIntegralInRange(0, 3)];
            text += " !\n";
        }
    }
    return text;
}

void CheckShape(const TraceShape& shape, int width)
{
    for (const ShapeRecord& r : shape.records) {
        const int kind = static_cast<int>(r.kind);
        if (width == 1) {
            FUZZ_CHECK(kind >= 0 && kind <= 2);
            FUZZ_CHECK(r.kind != ShapeKind::LevelLine || !r.points.empty());
            FUZZ_CHECK(r.label.empty());
        } else {
            FUZZ_CHECK(kind >= 3 && kind <= 5);
            FUZZ_CHECK(r.points.empty());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzInputFile file("trace_shape");
    static SignalDatabase db;
    FuzzedDataProvider in(data, size);

    const int width = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange(0, kMaxWidth);
    const std::string vcd = MakeVcd(in, width);
    if (db.LoadVcd(file.Write(vcd)) != 0)
        return 0;
    int node = -1;
    for (int i = 0; i < db.GetNodeCount(); ++i)
        if (db.nodes[i].kind == NodeVariable)
            node = i;
    FUZZ_CHECK(node >= 0);
    FUZZ_CHECK(!BuildShape(db, 0, DisplayFormat::Hex));  // node 0 is the module

    // The window as the painter sets it: the visible range of the last time,
    // a scroll position and a zoom of 2^k, and an area of some size.
    const double scroll = in.ConsumeFloatingPointInRange<double>(0.0, 10000.0);
    const float zoom = static_cast<float>(uint64_t{1} << in.ConsumeIntegralInRange(0, 62));
    const VisibleSpan range = VisibleRange(db.currentTime, scroll, zoom);
    const int areaWidth = in.ConsumeIntegralInRange(0, 5000);
    const int rowHeight = in.ConsumeIntegralInRange(0, 60);
    db.window.SetTimeRange(range.start, range.end());
    db.window.SetDrawingArea(0, 0, areaWidth, rowHeight);

    for (int format = 0; format <= 3; ++format) {
        const auto shape = BuildShape(db, node, static_cast<DisplayFormat>(format));
        FUZZ_CHECK(shape.has_value());
        CheckShape(*shape, width);
    }

    const int64_t probe = in.ConsumeIntegral<int64_t>();
    const int column = CursorColumn(probe, range, areaWidth);
    FUZZ_CHECK(column == -1 || (column >= 0 && column <= areaWidth));
    (void)ColumnToTime(in.ConsumeIntegralInRange(-10, areaWidth + 10), range, areaWidth);

    const SignalRecord& record = db.records[db.nodes[node].record];
    const int governing = GoverningTransition(db, record, probe);
    FUZZ_CHECK(governing >= -1 && governing < record.transitionCount());
    FUZZ_CHECK(governing != -1 || record.transitionCount() == 0);
    std::string value;
    ValueAtTime(db, node, probe, DisplayFormat::Signed, value);
    FUZZ_CHECK(value.empty() == (record.transitionCount() == 0 || record.width == 0));
    (void)SnapToEdge(db, node, probe);
    (void)NextTransition(db, node, probe);
    (void)PreviousTransition(db, node, probe);
    return 0;
}
