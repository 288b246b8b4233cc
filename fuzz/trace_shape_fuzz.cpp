// BuildShape and the transition queries over one net whose width, stored
// values and times come from the input (times may run backwards, as a hostile
// file's can), seen through a visible range and a drawing area also taken
// from the input. Where every transition drawn has a column of its own, the
// compact shape must equal the literal one record for record; where times
// never fall, a 1-bit net's must light the same pixels as the literal one.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "database/signal_database.h"
#include "fuzz_input_file.h"
#include "waveform/time_axis.h"
#include "waveform/trace_shape.h"
#include "waveform/transition_queries.h"
#include "waveform/literal_shape.h"
#include "waveform/one_bit_pixels.h"

namespace {

constexpr int kMaxWidth = 300;
constexpr int kMaxChanges = 300;

// A 1-bit net that repeats a pattern long enough for its step summaries to
// count: 0 and z alternating (an open-drain line), x and z alternating, or 1
// written at every step; now and then another value breaks in.
void AppendPattern(SignalDatabase& db, int record, FuzzedDataProvider& in)
{
    constexpr int kMaxPatternChanges = 20000;
    static const std::vector<std::vector<uint8_t>> patterns = {{0, 3}, {2, 3}, {1}};
    const std::vector<uint8_t>& pattern = patterns[in.ConsumeIntegralInRange<size_t>(0, patterns.size() - 1)];
    const int changes = in.ConsumeIntegralInRange(0, kMaxPatternChanges);
    const int64_t step = in.ConsumeIntegralInRange<int64_t>(0, 3);
    const int breakEvery = in.ConsumeIntegralInRange(1, 5000);
    for (int i = 0; i < changes; ++i) {
        const uint8_t code = i % breakEvery == breakEvery - 1 ? in.ConsumeIntegralInRange<uint8_t>(0, 3)
                                                              : pattern[i % pattern.size()];
        FUZZ_CHECK(db.AppendTransition(record, &code) == 0);
        db.currentTime += step;
    }
}

// Node 0 is module top, node 1 its net n (record 0); the changes carry any
// stored bytes, cells above the width included, as a file's digits can.
int FillDatabase(SignalDatabase& db, FuzzedDataProvider& in)
{
    db.ClearDatabase();
    db.timescale = in.PickValueInArray({"1ns", "10ps", "100 us", "1s", "bogus"});
    const int width = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange(0, kMaxWidth);
    const int module = db.AddNode();
    const int net = db.AddNode();
    const int record = db.RegisterCode("!", width);
    FUZZ_CHECK(module == 0 && net == 1 && record == 0);
    db.nodes[module].kind = NodeModule;
    db.nodes[module].name = "top";
    db.nodes[module].firstChild = net;
    db.nodes[net].kind = NodeVariable;
    db.nodes[net].name = "n";
    db.nodes[net].record = record;

    std::vector<uint8_t> value(PackedByteCount(width));
    db.currentTime = in.ConsumeIntegralInRange<int64_t>(-1000, 1000);
    if (width == 1 && in.ConsumeBool()) {
        AppendPattern(db, record, in);
        return net;
    }
    const int changes = in.ConsumeIntegralInRange(0, kMaxChanges);
    for (int i = 0; i < changes && in.remaining_bytes() > 0; ++i) {
        // Mostly forward steps of any size; sometimes a jump either way.
        db.currentTime += in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(0, 100)
                                           : in.ConsumeIntegral<int32_t>();
        for (uint8_t& byte : value)
            byte = in.ConsumeIntegral<uint8_t>();
        FUZZ_CHECK(db.AppendTransition(record, value.data()) == 0);
    }
    return net;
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

// True when no time comes before the one of the transition before it.
bool TimesNeverFall(const SignalDatabase& db, const SignalRecord& record)
{
    for (int i = 1; i < record.transitionCount(); ++i)
        if (db.TransitionTime(record, i) < db.TransitionTime(record, i - 1))
            return false;
    return true;
}

// True when the times rise and the transitions from the governing one up to
// the first after the window (which still sets the last label) fall into
// columns that rise too: then no two share a column and nothing is merged.
bool EveryTransitionHasItsOwnColumn(const SignalDatabase& db, const SignalRecord& record)
{
    const int count = record.transitionCount();
    for (int i = 1; i < count; ++i)
        if (db.TransitionTime(record, i) <= db.TransitionTime(record, i - 1))
            return false;
    const TimeToX toX(db.window);
    const int first = GoverningTransition(db, record, db.window.startTime);
    for (int i = std::max(first, 0) + 1; i < count; ++i) {
        if (toX(db.TransitionTime(record, i)) <= toX(db.TransitionTime(record, i - 1)))
            return false;
        if (db.TransitionTime(record, i) > db.window.endTime)
            break;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SignalDatabase db;
    FuzzedDataProvider in(data, size);
    const int node = FillDatabase(db, in);
    const SignalRecord& record = db.records[db.nodes[node].record];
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

    const bool ownColumns = EveryTransitionHasItsOwnColumn(db, record);
    const bool comparePixels = record.width == 1 && !record.HasTextValues() && TimesNeverFall(db, record);
    for (int format = 0; format <= 3; ++format) {
        const auto shape = BuildShape(db, node, static_cast<DisplayFormat>(format));
        FUZZ_CHECK(shape.has_value());
        CheckShape(*shape, record.width);
        const auto literal = LiteralShape(db, node, static_cast<DisplayFormat>(format));
        if (ownColumns)
            FUZZ_CHECK(shape->records == literal->records);
        // Where columns are shared, a 1-bit net's picture is still the
        // literal one (its format changes nothing, so one is enough).
        if (comparePixels && format == 0)
            FUZZ_CHECK(OneBitPixels(*shape, areaWidth, rowHeight) == OneBitPixels(*literal, areaWidth, rowHeight));
    }

    const int64_t probe = in.ConsumeIntegral<int64_t>();
    const int column = CursorColumn(probe, range, areaWidth);
    FUZZ_CHECK(column == -1 || (column >= 0 && column <= areaWidth));
    (void)ColumnToTime(in.ConsumeIntegralInRange(-10, areaWidth + 10), range, areaWidth);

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
