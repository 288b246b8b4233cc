#pragma once
// Finding a net again by its dotted name ("top.cpu.clk"), as a .do file or
// the command line names it: the scope names joined by ".", a ".", and the
// net's name. Scope and net names may contain "." themselves (escaped
// identifiers, SystemC and VHDL package scopes), so a name is resolved
// against the hierarchy: of the ways it splits into existing scopes and a
// net, the first found wins, trying longer scope names before shorter ones
// and entering scopes before taking the rest as a net's name.
//
// An empty component names a scope of empty name where the scope reached has
// one, and is otherwise passed over; a leading "." is first taken as the mark
// of the top level (".clk" is a net outside every scope). So the unnamed
// top-level scope, whose path is ".", is written "..clk" and never meets a
// top-level net.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SignalDatabase;

// How the net name at the end of a dotted name is compared with the nets of
// the scope reached.
enum class NetNaming {
    Exact,
    WithBitRange,  // the nets whose name is it followed by a bit range ("count" finds "count[7:0]")
};

struct NetMatch {
    std::vector<int> nets;     // in the order the cursor lists them; empty when not found
    std::vector<int> scopes;   // scope nodes entered from the top, outermost first
    std::string scopePath;     // their path, as the cursor would show it
    // The text taken as the net's name in the last scope; a copy, since the
    // name looked up may be a temporary.
    std::string rest;
};

// Answers as the cursor would (filters set aside), through a name index per
// scope built the first time that scope is searched, so a scope with a long
// list costs one pass rather than one per lookup. The database must not
// change while the lookup is in use.
class NetLookup {
public:
    explicit NetLookup(const SignalDatabase& db) : db_(db) {}

    // When nothing is found, `scopes`, `scopePath` and `rest` tell how far
    // the name reached: the deepest scopes entered and the text left there.
    NetMatch Find(std::string_view dottedName, NetNaming naming = NetNaming::Exact);

    const SignalDatabase& Database() const { return db_; }

private:
    struct Entry {
        std::string_view name;
        int node;
    };
    class Search;

    // The list of `scope` (-1 for the top level), ordered by name; equal
    // names keep their list order.
    const std::vector<Entry>& IndexOf(int scope);
    // The first module or task of that name in `scope`'s list, or -1.
    int ScopeNamed(int scope, std::string_view name);
    void NetsNamed(int scope, std::string_view name, NetNaming naming, std::vector<int>& nets);

    const SignalDatabase& db_;
    std::unordered_map<int, std::vector<Entry>> indexes_;
};

// Moves the database's cursor to the top level, then into `scopes` in turn.
// The filters play no part here.
void MoveCursorToScopes(SignalDatabase& db, const std::vector<int>& scopes);

// True when `candidate` is `name` followed by a bit range such as "[7:0]"
// (or word and range, "[3][7:0]").
bool IsNameWithRange(std::string_view candidate, std::string_view name);
