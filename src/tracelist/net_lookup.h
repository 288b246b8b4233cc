#pragma once
// Finding a stored net again by its dotted name ("top.cpu.clk"): the scopes
// named before the last "." are entered from the top level in turn, and every
// net of the reached scope whose name equals the last component is a match.
// An empty component (the one before the "." of a top-level net) is passed
// over; a component that names no module or task of the scope reached ends
// the search with no match, so a renamed scope never yields a namesake net
// from a level above it.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SignalDatabase;

struct DottedName {
    std::vector<std::string_view> scopes;  // components before the last "."
    std::string_view net;                  // text after the last "."
};

DottedName SplitDottedName(std::string_view text);

// Answers as the scope cursor's walk would (filters set aside), through a
// name index per scope built the first time that scope is searched, so a
// scope with a long list costs one pass rather than one per lookup. The
// database must not change while the lookup is in use.
class NetLookup {
public:
    explicit NetLookup(const SignalDatabase& db) : db_(db) {}

    // The matching nets in the order the cursor lists them, and the path of
    // their scope (the entered names joined by "."); no nets when not found.
    void Find(const DottedName& name, std::string& scopePath, std::vector<int>& nets);

private:
    struct Entry {
        std::string_view name;
        int node;
    };
    // The list of `scope` (-1 for the top level), ordered by name; equal
    // names keep their list order.
    const std::vector<Entry>& IndexOf(int scope);

    const SignalDatabase& db_;
    std::unordered_map<int, std::vector<Entry>> indexes_;
};

// Moves the database's cursor the way the search for `name` walks: to the top
// level, then into each scope found. The filters play no part here.
void MoveCursorToScopeOf(SignalDatabase& db, const DottedName& name);
