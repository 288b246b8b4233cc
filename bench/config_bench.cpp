// Reading and writing a 10,000-line configuration file against a design of
// 100,000 nets, with the nets in one scope ("wide") or spread over 100
// modules ("modules"). For comparison, the same lookups done by walking each
// scope's list through the cursor, line by line.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "database/signal_database.h"
#include "tracelist/config_file.h"
#include "tracelist/trace_list.h"

namespace {

// Both layouts divide this evenly, into 1 scope of 100000 or 100 scopes of 1000. A count that 100
// does not divide would leave the modules layout with fewer nets.
constexpr int kNets = 100000;
constexpr int kLines = 10000;

// Links the new node behind `previous`, or as the first child of `parent` when `previous` is still
// -1. The caller keeps one `previous` per scope, starting at -1; with both at -1 the node is
// linked to nothing, as for the top module.
int AddNode(SignalDatabase& db, NodeKind kind, const std::string& name, int& previous, int parent)
{
    const int node = db.AddNode();
    db.nodes[node].kind = kind;
    db.nodes[node].name = name;
    if (previous >= 0)
        db.nodes[previous].nextSibling = node;
    else if (parent >= 0)
        db.nodes[parent].firstChild = node;
    previous = node;
    return node;
}

// The design, and the dotted names of its nets in declaration order.
std::unique_ptr<SignalDatabase> Design(bool wide, std::vector<std::string>* names)
{
    auto db = std::make_unique<SignalDatabase>();
    int topLevel = -1;
    const int top = AddNode(*db, NodeModule, "top", topLevel, -1);
    const int modules = wide ? 1 : 100;
    int lastModule = -1;
    for (int m = 0; m < modules; ++m) {
        int scope = top;
        std::string path = "top";
        if (!wide) {
            char name[16];
            std::snprintf(name, sizeof name, "u%03d", m);
            scope = AddNode(*db, NodeModule, name, lastModule, top);
            path += std::string(".") + name;
        }
        // Starts again at -1 for each module, so that its first net becomes the scope's first
        // child instead of a sibling of the last module's nets.
        int lastNet = -1;
        for (int k = 0; k < kNets / modules; ++k) {
            // 7919 shares no factor with 100000 or 1000, so each name in a scope occurs once, but
            // out of numeric order: k = 1 gives sig_7919 when wide and sig_919 in a module. The
            // largest product, about 792 million, still fits an int.
            const std::string name = "sig_" + std::to_string((k * 7919) % (kNets / modules));
            AddNode(*db, NodeVariable, name, lastNet, scope);
            if (names)
                names->push_back(path + "." + name);
        }
    }
    return db;
}

// The process id keeps runs at the same time apart, and main can work out the same path again to
// remove the file.
std::string ConfigPath(bool wide)
{
    return (std::filesystem::temp_directory_path() /
            ("quorlin-config-bench-" + std::to_string(getpid()) + (wide ? "-wide.do" : "-mod.do")))
        .string();
}

// Writes the configuration file once: random nets in random radices, one
// line in twenty a comment.
const std::string& ConfigFile(bool wide)
{
    static std::string paths[2];
    // An empty path means not written yet; later calls for the same layout return the file already
    // there.
    std::string& path = paths[wide];
    if (!path.empty())
        return path;
    std::vector<std::string> names;
    Design(wide, &names);
    // The fixed seed gives the same lines on every run. A net may be drawn more than once.
    std::mt19937 random(7);
    const char* tags[] = {"<Net> ", "<NetU> ", "<NetD> ", "<NetB> "};
    path = ConfigPath(wide);
    std::ofstream out(path);
    out << "Quorlin Config File\n";
    for (int line = 0; line < kLines; ++line) {
        if (random() % 20 == 0)
            out << "<Comment> group " << line << "\n";
        else
            out << tags[random() % 4] << names[random() % names.size()] << "\n";
    }
    return path;
}

void BM_ReadConfig(benchmark::State& state)
{
    const bool wide = state.range(0) != 0;
    // Fetched before the loop, so that generating the file is not timed.
    const std::string& path = ConfigFile(wide);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = Design(wide, nullptr);
        TraceList traces;
        state.ResumeTiming();

        const ConfigReadResult result = ReadConfigFile(path, *db, traces);
        benchmark::DoNotOptimize(result.rowsAdded);

        state.PauseTiming();
        // The names in the file come from the same design, so each one must be found.
        if (result.netsNotFound != 0)
            state.SkipWithError("nets not found");
        db.reset();
        state.ResumeTiming();
    }
    state.SetLabel(wide ? "wide" : "modules");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReadConfig)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Every net line looked up by walking the cursor: ResetToTop, EnterScope per
// component, then FirstNet/NextNet over the whole scope.
void BM_LookUpByWalkingTheCursor(benchmark::State& state)
{
    const bool wide = state.range(0) != 0;
    std::ifstream in(ConfigFile(wide));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = Design(wide, nullptr);
        state.ResumeTiming();

        int found = 0;
        for (const std::string& line : lines) {
            const std::size_t blank = line.find("> ");
            if (line.rfind("<Net", 0) != 0 || blank == std::string::npos)
                continue;
            std::string dotted = line.substr(blank + 2);
            // The line before left the cursor inside its own scope.
            db->ResetToTop();
            std::size_t dot;
            // For "top.u003.sig_5" this enters top, then u003, and leaves "sig_5" to compare.
            while ((dot = dotted.find('.')) != std::string::npos) {
                db->EnterScope(dotted.substr(0, dot));
                dotted.erase(0, dot + 1);
            }
            // Goes on after a match, so each line costs a pass over its whole scope.
            for (const char* net = db->FirstNet(); net; net = db->NextNet())
                found += dotted == net;
        }
        benchmark::DoNotOptimize(found);

        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetLabel(wide ? "wide" : "modules");
}
// One iteration is enough: when wide, some 9500 net lines times 100000 nets make about 950 million
// comparisons.
BENCHMARK(BM_LookUpByWalkingTheCursor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WriteConfig(benchmark::State& state)
{
    auto db = Design(false, nullptr);
    TraceList traces;
    ReadConfigFile(ConfigFile(false), *db, traces);
    const std::string path = ConfigPath(false) + ".out";
    for (auto _ : state) {
        if (!WriteConfigFile(path, traces))
            state.SkipWithError("write failed");
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * traces.GetCount());
}
BENCHMARK(BM_WriteConfig)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Benchmarks share these files, so they go only after all have run. A filtered run may not
    // have written both; removing an absent file is no error.
    for (const bool wide : {false, true})
        std::filesystem::remove(ConfigPath(wide));
    return 0;
}
