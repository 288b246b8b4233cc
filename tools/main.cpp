// quorlin-inspect: loads a VCD file with the viewer's own reader and prints
// what was loaded, the hierarchy, or the values of nets at a time.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "database/address_space_limit.h"
#include "database/signal_database.h"
#include "tool_options.h"
#include "load_report.h"
#include "name_search.h"

namespace {

constexpr int kLoadFailed = 1;
constexpr int kBadArguments = 2;

int PrintValuesAt(SignalDatabase& db, const InspectOptions& options)
{
    // Every name is looked up before anything is printed, so a typo never
    // leaves half an answer.
    NetLookup lookup(db);
    std::vector<int> nodes;
    bool allFound = true;
    for (const std::string& name : options.names) {
        const NetSearch search = FindNetByName(lookup, name);
        if (search.status != NetSearch::Status::Found) {
            const char* what =
                search.status == NetSearch::Status::Ambiguous ? "ambiguous" : "unknown";
            std::cerr << "quorlin-inspect: " << what << " net " << name << ": "
                      << search.problem << '\n';
            allFound = false;
        }
        nodes.push_back(search.node);
    }
    if (!allFound)
        return kBadArguments;
    // An FST file's changes are read only for the nets asked for.
    if (db.LoadChanges(nodes) != 0) {
        std::cerr << "Can't parse " << options.file << " correctly\n" << db.message << '\n';
        return kLoadFailed;
    }

    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string value = LabelValueAt(db, nodes[i], options.time, options.radix);
        std::cout << options.names[i];
        if (!value.empty())
            std::cout << ' ' << value;
        std::cout << '\n';
    }
    return 0;
}

std::vector<int> AllVariables(const SignalDatabase& db)
{
    std::vector<int> variables;
    for (int node = 0; node < db.GetNodeCount(); ++node) {
        if (db.nodes[node].kind == NodeVariable)
            variables.push_back(node);
    }
    return variables;
}

}  // namespace

int main(int argc, char** argv)
{
    FitThreadsToAddressSpaceLimit();
    std::string error;
    const auto options =
        ParseInspectOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "quorlin-inspect: " << error << "\nTry 'quorlin-inspect --help'.\n";
        return kBadArguments;
    }
    if (options->mode == InspectMode::Help) {
        std::cout << kInspectUsage;
        return 0;
    }

    SignalDatabase db;
    const auto start = std::chrono::steady_clock::now();
    int loaded = db.LoadVcd(options->file);
    // The statistics describe the whole file: an FST file's changes, read
    // on demand elsewhere, are all read here, in one pass.
    if (loaded == 0 && options->mode == InspectMode::Summary)
        loaded = db.LoadChanges(AllVariables(db));
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (loaded != 0) {
        std::cerr << "Can't parse " << options->file << " correctly\n" << db.message << '\n';
        return kLoadFailed;
    }

    switch (options->mode) {
    case InspectMode::Tree:
        PrintTree(db, std::cout);
        return 0;
    case InspectMode::ValuesAt:
        return PrintValuesAt(db, *options);
    default:
        PrintSummary(db, seconds.count(), std::cout);
        return 0;
    }
}
