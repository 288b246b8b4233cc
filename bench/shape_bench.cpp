// Cost of one net's shape over the full view of a file, 1000 pixels wide, as
// the number of transitions grows: a 1-bit clock and a 32-bit counting bus;
// and three 1-bit nets whose columns never draw every edge, over the full
// view and over a window of a thousandth of the file: 0 and z alternating
// (an open-drain line), x and z alternating, and 1 written at every step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "database/signal_database.h"
#include "waveform/trace_shape.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kPictureHeight = 8;  // an 11-pixel font's row minus 4

struct Dump {
    SignalDatabase db;
    int clock = -1;
    int bus = -1;
};

int AddVariable(SignalDatabase& db, const char* code, int width)
{
    const int node = db.AddNode();
    db.nodes[node].kind = NodeVariable;
    db.nodes[node].name = code;
    db.nodes[node].record = db.RegisterCode(code, width);
    return node;
}

// A clock toggling at every time step and a bus counting up, `changes` each.
const Dump& DumpWith(int64_t changes)
{
    static std::map<int64_t, std::unique_ptr<Dump>> dumps;
    std::unique_ptr<Dump>& dump = dumps[changes];
    if (dump)
        return *dump;
    dump = std::make_unique<Dump>();
    SignalDatabase& db = dump->db;
    dump->clock = AddVariable(db, "!", 1);
    dump->bus = AddVariable(db, "#", 32);
    const int clockRecord = db.nodes[dump->clock].record;
    const int busRecord = db.nodes[dump->bus].record;
    for (int64_t t = 0; t < changes; ++t) {
        db.currentTime = t * 5;
        const uint8_t level = static_cast<uint8_t>(t & 1);
        db.AppendTransition(clockRecord, &level);
        uint8_t packed[8] = {};
        for (int bit = 0; bit < 32; ++bit)
            packed[bit / 4] |= static_cast<uint8_t>(((t >> bit) & 1) << (2 * (bit % 4)));
        db.AppendTransition(busRecord, packed);
    }
    db.window.SetTimeRange(0, db.currentTime);
    db.window.SetDrawingArea(0, 0, kWidth, kPictureHeight);
    return *dump;
}

void Shape(benchmark::State& state, bool bus)
{
    const Dump& dump = DumpWith(state.range(0));
    const int node = bus ? dump.bus : dump.clock;
    size_t records = 0;
    for (auto _ : state) {
        std::optional<TraceShape> shape = BuildShape(dump.db, node, DisplayFormat::Hex);
        records = shape->records.size();
        benchmark::DoNotOptimize(shape);
    }
    state.counters["records"] = static_cast<double>(records);
}

void BM_ShapeOneBit(benchmark::State& state) { Shape(state, false); }
void BM_ShapeBus32(benchmark::State& state) { Shape(state, true); }

BENCHMARK(BM_ShapeOneBit)->Arg(10000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeBus32)->Arg(10000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

struct QuietDump {
    SignalDatabase db;
    int openDrain = -1;
    int unknownHighZ = -1;
    int rewrite = -1;
};

// The three nets with `changes` each, at every time step.
QuietDump& QuietDumpWith(int64_t changes)
{
    static std::map<int64_t, std::unique_ptr<QuietDump>> dumps;
    std::unique_ptr<QuietDump>& dump = dumps[changes];
    if (dump)
        return *dump;
    dump = std::make_unique<QuietDump>();
    SignalDatabase& db = dump->db;
    dump->openDrain = AddVariable(db, "!", 1);
    dump->unknownHighZ = AddVariable(db, "#", 1);
    dump->rewrite = AddVariable(db, "$", 1);
    const int openDrain = db.nodes[dump->openDrain].record;
    const int unknownHighZ = db.nodes[dump->unknownHighZ].record;
    const int rewrite = db.nodes[dump->rewrite].record;
    constexpr uint8_t kZero = 0, kOne = 1, kX = 2, kZ = 3;
    for (int64_t t = 0; t < changes; ++t) {
        db.currentTime = t * 5;
        db.AppendTransition(openDrain, t & 1 ? &kZ : &kZero);
        db.AppendTransition(unknownHighZ, t & 1 ? &kZ : &kX);
        db.AppendTransition(rewrite, &kOne);
    }
    db.window.SetDrawingArea(0, 0, kWidth, kPictureHeight);
    return *dump;
}

// range(0) changes; range(1) 1 for the full view, else a window of that
// fraction of the file in its middle.
void QuietShape(benchmark::State& state, int QuietDump::*net)
{
    QuietDump& dump = QuietDumpWith(state.range(0));
    const int64_t last = dump.db.currentTime;
    const int64_t span = last / state.range(1);
    const int64_t start = state.range(1) == 1 ? 0 : last / 2;
    dump.db.window.SetTimeRange(start, start + span);
    TraceShape shape;  // kept between builds, as the view keeps its own
    for (auto _ : state) {
        BuildShapeInto(dump.db, dump.*net, DisplayFormat::Hex, shape);
        benchmark::DoNotOptimize(shape);
    }
    const size_t records = shape.records.size();
    state.counters["records"] = static_cast<double>(records);
}

void BM_ShapeOpenDrain(benchmark::State& state) { QuietShape(state, &QuietDump::openDrain); }
void BM_ShapeUnknownHighZ(benchmark::State& state) { QuietShape(state, &QuietDump::unknownHighZ); }
void BM_ShapeRewrittenOne(benchmark::State& state) { QuietShape(state, &QuietDump::rewrite); }

// Fully out: 10^3 to 10^8 changes; a thousandth of the file: 10^6 to 10^8.
void QuietArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t changes : {1000, 10000, 100000, 1000000, 10000000, 100000000})
        b->Args({changes, 1});
    for (const int64_t changes : {1000000, 10000000, 100000000})
        b->Args({changes, 1000});
    b->ArgNames({"changes", "fraction"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ShapeOpenDrain)->Apply(QuietArgs);
BENCHMARK(BM_ShapeUnknownHighZ)->Apply(QuietArgs);
BENCHMARK(BM_ShapeRewrittenOne)->Apply(QuietArgs);

}  // namespace

BENCHMARK_MAIN();
