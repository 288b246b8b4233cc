// Browsing a wide scope: the first visit (sort included) and later visits
// (no sorting), each listing every net name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "database/signal_database.h"

namespace {

// top (module) holding the module "wide", which holds `nets` variables
// declared in shuffled name order.
std::unique_ptr<SignalDatabase> WideDesign(int nets)
{
    auto db = std::make_unique<SignalDatabase>();
    const int top = db->AddNode();
    db->nodes[top].name = "top";
    const int wide = db->AddNode();
    db->nodes[wide].name = "wide";
    db->nodes[top].firstChild = wide;

    // The fixed seed repeats the same shuffle from run to run, so timings of different runs
    // compare the same work.
    std::vector<int> order(nets);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    int previous = -1;
    // The variables form a linked list under "wide": the first becomes its firstChild, each later
    // one the nextSibling of the node before it. The -1 in previous marks that no variable has
    // been linked yet.
    for (const int k : order) {
        const int node = db->AddNode();
        char name[40];
        std::snprintf(name, sizeof name, "u_core_%d_data_q[31:0]", k);
        db->nodes[node].kind = NodeVariable;
        db->nodes[node].name = name;
        if (previous < 0)
            db->nodes[wide].firstChild = node;
        else
            db->nodes[previous].nextSibling = node;
        previous = node;
    }
    return db;
}

std::size_t ListNets(SignalDatabase& db)
{
    // Reading the first character makes the loop touch each name, and the sum gives the caller a
    // result to keep alive. A null pointer ends the listing.
    std::size_t listed = 0;
    for (const char* name = db.FirstNet(); name; name = db.NextNet())
        listed += name[0] != 0;
    return listed;
}

void BM_FirstVisitOfWideScope(benchmark::State& state)
{
    const int nets = static_cast<int>(state.range(0));
    // Each iteration needs a database nobody has visited, so one is built and freed with the clock
    // stopped.
    for (auto _ : state) {
        state.PauseTiming();
        auto db = WideDesign(nets);
        state.ResumeTiming();

        db->ResetToTop();
        db->EnterScope("top");
        db->EnterScope("wide");
        benchmark::DoNotOptimize(ListNets(*db));

        state.PauseTiming();
        // Freed by hand inside the pause; left to the end of the loop body, the destructor would
        // run on the clock.
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nets);
}
BENCHMARK(BM_FirstVisitOfWideScope)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LaterVisitOfWideScope(benchmark::State& state)
{
    const int nets = static_cast<int>(state.range(0));
    auto db = WideDesign(nets);
    db->ResetToTop();
    db->EnterScope("top");
    db->EnterScope("wide");
    for (auto _ : state) {
        // Going up first puts the position back in "top", where "wide" can be entered again.
        db->GoUp();
        db->EnterScope("wide");
        benchmark::DoNotOptimize(ListNets(*db));
    }
    state.SetItemsProcessed(state.iterations() * nets);
}
BENCHMARK(BM_LaterVisitOfWideScope)->Arg(100000)->Unit(benchmark::kMillisecond);

// Listing through a typed filter costs one match per name.
void BM_FilteredListOfWideScope(benchmark::State& state)
{
    auto db = WideDesign(static_cast<int>(state.range(0)));
    db->ResetToTop();
    db->EnterScope("top");
    db->EnterScope("wide");
    db->SetNetFilter("u_core_*7*_q*");
    for (auto _ : state)
        benchmark::DoNotOptimize(ListNets(*db));
    // The rate counts all the nets in the scope, not just those the filter lets through.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilteredListOfWideScope)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
