#include "waveform/trace_shape.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

#include "database/signal_database.h"
#include "waveform/column_grid.h"
#include "waveform/time_axis.h"
#include "waveform/transition_queries.h"
#include "waveform/value_format.h"

namespace {

constexpr int kCode0 = 0;
constexpr int kCode1 = 1;
constexpr int kCodeX = 2;
constexpr int kCodeZ = 3;
constexpr int kMinLabelGap = 5;     // an interval gets its label when wider than this
constexpr int kLastLabelRoom = 1000;  // the last transition's interval counts as this wide

struct Rows {
    int top = 0;
    int middle = 0;
    int bottom = 0;
};

Rows RowsOf(const TimeWindow& w)
{
    return Rows{w.originY, w.originY + w.height / 2, w.originY + w.height - 1};
}

// Writes a shape's records over those it held before, in place: a shape kept
// for many builds reuses its records with their point and label storage, where
// destroying and making them anew for every build cost about as much as
// working out what they draw.
class RecordWriter {
public:
    explicit RecordWriter(TraceShape& shape) : shape_(shape), reusable_(shape.records.size()) {}

    // A record of `kind` with every field reset.
    ShapeRecord& Add(ShapeKind kind)
    {
        ShapeRecord& r = used_ < reusable_ ? Reset(shape_.records[used_]) : shape_.records.emplace_back();
        ++used_;
        last_ = &r;
        r.kind = kind;
        if (kind == ShapeKind::LevelLine && r.points.capacity() == 0)
            TakeSpareLine(r);
        return r;
    }

    // Room for `count` records, so a new shape does not move its records as it grows.
    void Reserve(size_t count) { shape_.records.reserve(count); }

    bool Empty() const { return last_ == nullptr; }
    // The record added last; it moves when a later Add grows the shape.
    ShapeRecord& Last() { return *last_; }

    // Ends the shape after the records added; the point storage of those left
    // over goes to later level lines.
    void Close()
    {
        std::vector<ShapeRecord>& records = shape_.records;
        for (size_t k = used_; k < records.size(); ++k) {
            if (records[k].points.capacity() > 0) {
                records[k].points.clear();
                shape_.spareLines.push_back(std::move(records[k].points));
            }
        }
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(used_), records.end());
    }

private:
    static ShapeRecord& Reset(ShapeRecord& r)
    {
        r.x1 = r.y1 = r.x2 = r.y2 = 0;
        // Most records are of the kind they were: what is empty is left alone.
        if (!r.points.empty())
            r.points.clear();
        if (!r.label.empty())
            r.label.clear();
        return r;
    }

    // Kept out of Add, which runs once per record.
    [[gnu::noinline]] void TakeSpareLine(ShapeRecord& r)
    {
        if (shape_.spareLines.empty())
            return;
        r.points = std::move(shape_.spareLines.back());
        shape_.spareLines.pop_back();
    }

    TraceShape& shape_;
    size_t reusable_;  // records of the shape built before
    size_t used_ = 0;
    ShapeRecord* last_ = nullptr;
};

// The 1-bit rules, one transition at a time: level lines for 0 and 1, a line at
// the middle for z, a block for x.
class OneBitWriter {
public:
    OneBitWriter(RecordWriter& out, Rows rows) : out_(out), rows_(rows) {}

    void Feed(int x, int code)
    {
        if (code == kCodeZ || code == kCodeX) {
            const State run = code == kCodeZ ? State::HighZ : State::Unknown;
            if (state_ == run)
                return;
            if (state_ == State::Level)
                out_.Last().points.push_back({x, levelRow_});
            ShapeRecord& r = Start(code == kCodeZ ? ShapeKind::HighZRun : ShapeKind::UnknownRun, x);
            r.x1 = x;
            r.y1 = code == kCodeZ ? rows_.middle : rows_.top;
            state_ = run;
            return;
        }
        const bool afterHighZ = state_ == State::HighZ;
        if (state_ != State::Level) {
            Start(ShapeKind::LevelLine, x);
            state_ = State::Level;
        }
        const int newRow = code == kCode1 ? rows_.top : rows_.bottom;
        std::vector<ShapePoint>& points = out_.Last().points;
        if (!points.empty()) {
            points.push_back({x, points.back().y});
            points.push_back({x, newRow});
        } else if (afterHighZ) {
            points.push_back({x, rows_.middle});
            points.push_back({x, newRow});
        } else {
            points.push_back({x, newRow});
        }
        levelRow_ = newRow;
    }

    // Closes the last record at the right edge of the area.
    void Finish(int rightEdge)
    {
        if (out_.Empty())
            return;
        ShapeRecord& last = out_.Last();
        switch (state_) {
        case State::Level:
            last.points.push_back({rightEdge, levelRow_});
            break;
        case State::HighZ:
            last.x2 = rightEdge;
            last.y2 = rows_.middle;
            break;
        case State::Unknown:
            last.x2 = rightEdge;
            last.y2 = rows_.bottom;
            break;
        case State::None:
            break;
        }
    }

private:
    enum class State { None, Level, HighZ, Unknown };

    ShapeRecord& Start(ShapeKind kind, int x)
    {
        if (!out_.Empty()) {
            out_.Last().x2 = x;
            out_.Last().y2 = rows_.bottom;
        }
        return out_.Add(kind);
    }

    RecordWriter& out_;
    Rows rows_;
    State state_ = State::None;
    int levelRow_ = 0;
};

// What the 1-bit rules draw inside the column of the transitions that fall into
// it, apart from the record that leaves the column: 0/1 transitions draw
// vertical lines there, lit from their start up to, not including, their end
// row. A later transition of the same column can only add pixels that lie on
// one of these four verticals, so the column is summed up by which of them it
// drew: once it has drawn all of them, the transitions left in it change
// nothing but the state in which the column is left.
class ColumnVerticals {
public:
    explicit ColumnVerticals(Rows rows)
    {
        // Each vertical as a set of elementary row pieces, so unions compare exactly.
        const std::array<std::pair<int, int>, 4> spans = {{
            {rows.top + 1, rows.bottom},  // 0 -> 1: bottom up to, not including, top
            {rows.top, rows.bottom - 1},  // 1 -> 0
            {rows.top + 1, rows.middle},  // z -> 1
            {rows.middle, rows.bottom - 1},  // z -> 0
        }};
        std::array<int, 6> bounds = {rows.top, rows.top + 1, rows.middle, rows.middle + 1,
                                     rows.bottom, rows.bottom + 1};
        std::sort(bounds.begin(), bounds.end());
        for (int v = 0; v < 4; ++v) {
            const auto [lo, hi] = spans[v];
            for (int p = 0; p + 1 < 6; ++p)
                if (bounds[p] < bounds[p + 1] && bounds[p] >= lo && bounds[p + 1] - 1 <= hi)
                    pieces_[v] |= 1u << p;
            all_ |= pieces_[v];
        }
        for (int before = -1; before < 4; ++before)
            for (int code = 0; code < 4; ++code)
                drawn_[(before + 1) * 4 + code] = static_cast<uint8_t>(Lit(before, code));
    }

    // The pieces lit in its own column by transition `code` after state `before`
    // (a code, or -1 before the first visited transition).
    unsigned Drawn(int before, int code) const { return drawn_[(before + 1) * 4 + code]; }

    unsigned All() const { return all_; }

    // Steps from code to code (StepSummary's bits) that light nothing outside
    // `drawn` in their column; worked out once for each set drawn.
    uint16_t QuietSteps(unsigned drawn) const
    {
        int& quiet = quiet_[drawn];
        if (quiet < 0) {
            quiet = 0;
            for (int from = 0; from < 4; ++from)
                for (int to = 0; to < 4; ++to)
                    if ((Drawn(from, to) & ~drawn) == 0)
                        quiet |= StepSummary::StepBit(from, to);
        }
        return static_cast<uint16_t>(quiet);
    }

private:
    unsigned Lit(int before, int code) const
    {
        if (code != kCode0 && code != kCode1)
            return 0;
        if (before == kCodeZ)
            return pieces_[code == kCode1 ? 2 : 3];
        if ((before == kCode0 || before == kCode1) && before != code)
            return pieces_[code == kCode1 ? 0 : 1];
        return 0;
    }

    std::array<unsigned, 4> pieces_{};
    unsigned all_ = 0;
    std::array<uint8_t, 20> drawn_{};  // Lit(before, code) at (before + 1) * 4 + code
    mutable std::array<int, 32> quiet_ = MakeUnknownQuiet();  // indexed by the pieces drawn; -1 until asked

    static std::array<int, 32> MakeUnknownQuiet()
    {
        std::array<int, 32> quiet;
        quiet.fill(-1);
        return quiet;
    }
};

// Visits one net's transitions column by column: the transitions that fall into
// one column form one index range, whose end is the record's first change at
// or above the grid's index of the column's end, found by a search forward
// from the column's start that costs the logarithm of the column's changes.
class ColumnWalk {
public:
    ColumnWalk(const SignalRecord& record, ColumnGrid& grid)
        : record_(record), grid_(grid), count_(record.transitionCount())
    {
    }

    int Column(int i)
    {
        Visit(i, Index(i));
        return grid_.Column(startIndex_);
    }

    // Column of `next`, the first change after those of `column`: the one
    // after `column` unless it ends before `next`, as in a record that
    // changes more often than there are columns.
    int ColumnOf(int next, int column)
    {
        Visit(next, next == found_ ? foundIndex_ : Index(next));
        return startIndex_ < grid_.FirstIndexBeyond(column + 1, bound_) ? column + 1 : grid_.Column(startIndex_);
    }

    // First index after i (which lies in `column`) whose column is greater,
    // searched from where a column as long as the one before would end; the
    // search gives the time index of what it finds, which the next column
    // starts with.
    int NextColumnStart(int i, int column)
    {
        bound_ = grid_.FirstIndexBeyond(column, i == start_ ? startIndex_ : Index(i));
        const size_t from = static_cast<size_t>(i) + 1;
        const size_t guess = from + static_cast<size_t>(predicted_) - 1;
        const int next = static_cast<int>(record_.FirstAtOrAbove(from, bound_, guess, foundIndex_));
        found_ = next < count_ ? next : -1;
        predicted_ = next - i;
        return next;
    }

    // Where the column `columns` after the one that starts at `next` is
    // likely to end.
    int PredictedEnd(int next, int columns) const
    {
        return static_cast<int>(std::min<int64_t>(int64_t{next} + int64_t{predicted_} * columns, count_ - 1));
    }

private:
    uint32_t Index(int i) const { return record_.TimeIndex(static_cast<size_t>(i)); }
    // Change i starts a column, at time index `index`: reading a change's
    // time index costs a search in its block, so the column's next search
    // takes it from here.
    void Visit(int i, uint32_t index)
    {
        start_ = i;
        startIndex_ = index;
    }

    const SignalRecord& record_;
    ColumnGrid& grid_;
    int count_;
    int predicted_ = 1;
    int start_ = -1;           // the change the column being walked starts with
    uint32_t startIndex_ = 0;  // its time index
    int found_ = -1;           // the change the last search found, -1 for none
    uint32_t foundIndex_ = 0;  // its time index
    // The grid's first index beyond the column last searched: the next
    // column's search starts there.
    uint32_t bound_ = 0;
};

// A record's step summaries, each level's blocks reached straight from a
// table of its own: a column asks a few blocks, and the walk through the
// summary's levels to each of them cost about as much as the asking.
class SummaryLevels {
public:
    explicit SummaryLevels(const StepSummary& summary) : levels_(std::min(summary.Levels(), kMostLevels))
    {
        for (int level = 0; level < levels_; ++level) {
            steps_[level] = summary.StepsOf(level);
            blocks_[level] = summary.Blocks(level);
        }
    }

    bool Empty() const { return levels_ == 0; }

    // The level of the smallest block that could hold `changes` changes, at
    // most the top level.
    int LevelHolding(size_t changes) const
    {
        const size_t leaves = (changes + StepSummary::kLeafChanges - 1) / StepSummary::kLeafChanges;
        return std::min(static_cast<int>(std::bit_width(leaves - 1) + 1) / 2, levels_ - 1);
    }

    // Whether the blocks of `level` that hold `from` and `to` are one or
    // two blocks in a row whose every step is in `quiet`.
    bool QuietAcross(int level, size_t from, size_t to, uint16_t quiet) const
    {
        const size_t first = StepSummary::BlockOf(level, from);
        const size_t last = StepSummary::BlockOf(level, to);
        return last - first <= 1 && last < blocks_[level] &&
               ((steps_[level][first] | steps_[level][last]) & ~quiet) == 0;
    }

    // The end of the block of `level` that holds `change`, at most `last`,
    // when every step in that block is in `quiet`; -1 otherwise.
    int QuietEnd(int level, size_t change, int last, uint16_t quiet) const
    {
        const size_t block = StepSummary::BlockOf(level, change);
        if (block >= blocks_[level] || (steps_[level][block] & ~quiet) != 0)
            return -1;
        const size_t blockEnd = (block + 1) * StepSummary::BlockChanges(level) - 1;
        return static_cast<int>(std::min<size_t>(static_cast<size_t>(last), blockEnd));
    }

private:
    // A record's changes are counted in an int: 2^31 changes make 2^25
    // leaves, so 13 levels at most; fewer kept would only cost speed.
    static constexpr int kMostLevels = 16;

    int levels_;
    std::array<const uint16_t*, kMostLevels> steps_{};
    std::array<size_t, kMostLevels> blocks_{};
};

// The last index, at most `last`, such that every change from i to it takes
// a step of `quiet`, as far as the record's summaries tell; i - 1 when none
// does. [i, last] lies in one or two blocks of the smallest level that could
// hold it, so a quiet column costs those two summaries. Otherwise the leaf
// that holds i is asked (and `leafAsked` set), as every larger block holds
// its steps too, and then the blocks above it. From the end of a quiet block
// on, the blocks that follow are asked in turn, the largest that start there
// first, so a stretch across block boundaries costs summaries only, not a
// change read at each boundary.
int QuietUntil(const SummaryLevels& summary, int i, int last, uint16_t quiet, bool& leafAsked)
{
    const size_t start = static_cast<size_t>(i);
    const int holding = summary.LevelHolding(static_cast<size_t>(last) - start + 1);
    if (summary.QuietAcross(holding, start, static_cast<size_t>(last), quiet))
        return last;
    leafAsked = true;
    int end = summary.QuietEnd(0, start, last, quiet);
    if (end < 0)
        return i - 1;
    for (int level = holding; level > 0 && end < last; --level) {
        const int reached = summary.QuietEnd(level, start, last, quiet);
        if (reached >= 0) {
            end = reached;
            break;
        }
    }
    while (end < last) {
        // `end` closes a block here, so the blocks that follow start at end + 1.
        const size_t from = static_cast<size_t>(end) + 1;
        const int aligned = (std::countr_zero(from) - std::countr_zero(StepSummary::kLeafChanges)) / 2;
        int level = std::min(aligned, summary.LevelHolding(static_cast<size_t>(last) - from + 1));
        int reached = -1;
        for (; level >= 0 && reached < 0; --level)
            reached = summary.QuietEnd(level, from, last, quiet);
        if (reached < 0)
            break;
        end = reached;
    }
    return end;
}

// One column's transitions [first, last] for the 1-bit rules, reduced to those
// that make a difference: a stretch that returns to a state it was in without
// drawing anything new is cut out, and once the column has drawn every vertical
// only its last transition still matters, so the rest is skipped unread. A
// stretch whose steps the record's summaries show to draw nothing new is cut
// out unread too when it ends in a state the column was in since it last drew
// something, or in one that the state before it steps to drawing nothing new:
// so a long run of one repeated value, or of x and z alternating, costs a few
// summaries, not its length. Gives the code of the column's last change, and
// sets `leafAsked` when it read a leaf summary.
// Inlined by force: left to itself, GCC calls it once per column, which slows
// the columns of one change each.
[[gnu::always_inline]] inline int FeedOneBitColumn(const SignalRecord& record, const SummaryLevels& summary,
                                                   const ColumnVerticals& verticals, int x, int first, int last,
                                                   int before, OneBitWriter& writer, bool& leafAsked)
{
    constexpr int kShortestSkip = 4;  // a shorter stretch is read faster than looked up
    constexpr uint8_t kNotSeen = 0xff;  // no set of pieces drawn
    // A code is kept only where the column is not in a state it was in since
    // it last drew something new, so it keeps each code once at most while
    // what it drew stays the same. Each time it draws something new it has
    // drawn one more of the four verticals: so 4 codes in each of 5 spans.
    std::array<uint8_t, 20> kept;
    int keptCount = 0;
    unsigned drawn = 0;
    std::array<int8_t, 4> seenAt{};  // position in `kept` after which the state was this code
    std::array<uint8_t, 4> seenDrawn;  // what the column had drawn then; kNotSeen when not there
    seenDrawn.fill(kNotSeen);
    auto seen = [&](int code) { return seenDrawn[code] == drawn; };
    auto returnTo = [&](int code) {
        keptCount = seenAt[code] + 1;
        for (int c = 0; c < 4; ++c)
            if (seenAt[c] > seenAt[code])
                seenDrawn[c] = kNotSeen;
    };
    auto visit = [&](int i) {
        const int code = record.Code(static_cast<size_t>(i));
        drawn |= verticals.Drawn(before, code);
        before = code;
        if (seen(code)) {
            returnTo(code);
            return;
        }
        seenAt[code] = static_cast<int8_t>(keptCount);
        seenDrawn[code] = static_cast<uint8_t>(drawn);
        kept[keptCount++] = static_cast<uint8_t>(code);
    };
    int i = first;
    while (i <= last && drawn != verticals.All()) {
        if (!summary.Empty() && i > first && last - i >= kShortestSkip) {
            const int until = QuietUntil(summary, i, last, verticals.QuietSteps(drawn), leafAsked);
            if (until >= i) {
                const int code = record.Code(static_cast<size_t>(until));
                if (seen(code)) {
                    returnTo(code);
                    before = code;
                    i = until + 1;
                    continue;
                }
                // A state not seen yet, reached straight from the one before
                // the stretch, draws nothing new either: the stretch leaves
                // what that one step leaves.
                if ((verticals.Drawn(before, code) & ~drawn) == 0)
                    i = until;
            }
        }
        visit(i);
        ++i;
    }
    if (i <= last)
        visit(last);
    for (int k = 0; k < keptCount; ++k)
        writer.Feed(x, kept[k]);
    return before;
}

// Called once a build and kept out of its caller: GCC, inlining both builders
// there, gave up inlining the helpers each one calls per column.
[[gnu::noinline]] void BuildOneBit(const SignalRecord& record, ColumnWalk& walk, const TimeWindow& window,
                                   int first, int end, RecordWriter& out)
{
    const Rows rows = RowsOf(window);
    const ColumnVerticals verticals(rows);
    const SummaryLevels summary(record.steps);
    OneBitWriter writer(out, rows);
    int before = -1;
    bool leafAsked = false;
    int x = first < end ? walk.Column(first) : 0;
    for (int i = first; i < end;) {
        const int next = std::min(walk.NextColumnStart(i, x), end);
        // A column holding many changes reads its time index and its last
        // value far from the column before; asking for them two columns early
        // hides the wait, the block's header a column before its bits, which
        // are found through it. Its leaf summary is asked for only while the
        // columns read leaves: most long columns are told quiet higher up,
        // and a line asked for in vain still costs the look-up of its page.
        const int ahead = walk.PredictedEnd(next, 2);
        record.Prefetch(static_cast<size_t>(walk.PredictedEnd(next, 3)));
        record.PrefetchBits(static_cast<size_t>(ahead));
        if (leafAsked)
            if (const uint16_t* leaf = record.steps.LeafOf(static_cast<size_t>(ahead)))
                __builtin_prefetch(leaf);
        leafAsked = false;
        before = FeedOneBitColumn(record, summary, verticals, x, i, next - 1, before, writer, leafAsked);
        if (next < end)
            x = walk.ColumnOf(next, x);
        i = next;
    }
    writer.Finish(window.originX + window.width);
}

// The bus rules: one box per value interval, labelled when at least 6 pixels
// wide. Inside a column only the first and the last transition are kept: the
// ones between are boxes of no width and no label, each drawing the same line.
// Kept out of its caller as BuildOneBit is.
[[gnu::noinline]] void BuildBus(const SignalDatabase& db, int recordIndex, ColumnWalk& walk, const TimeWindow& window,
                                int first, int end, DisplayFormat format, RecordWriter& out)
{
    const SignalRecord& record = db.records[recordIndex];
    const Rows rows = RowsOf(window);
    const int count = record.transitionCount();
    // A box per change at most, and two a column: the first and the last change in it.
    const size_t columns = static_cast<size_t>(std::max(window.width, 0)) + 2;
    out.Reserve(std::min(static_cast<size_t>(end - first), 2 * columns));
    std::vector<uint8_t> scratch;
    auto add = [&](int i, int x, int nx) {
        if (!out.Empty()) {
            out.Last().x2 = x;
            out.Last().y2 = rows.bottom;
        }
        ShapeRecord& r = out.Add(ShapeKind::BusSegment);
        if (nx - x > kMinLabelGap)
            FormatValue(db, recordIndex, i, format, true, r.label, scratch);
        if (!record.HasTextValues())
            r.kind = BusKind(r.label, record.width, format);
        r.x1 = x;
        r.y1 = rows.top;
    };
    int x = first < end ? walk.Column(first) : 0;
    for (int i = first; i < end;) {
        const int nextStart = walk.NextColumnStart(i, x);
        record.Prefetch(static_cast<size_t>(walk.PredictedEnd(nextStart, 2)));
        const int nextX = nextStart < count ? walk.ColumnOf(nextStart, x) : 0;
        const int last = std::min(nextStart, end) - 1;
        if (last > i)
            add(i, x, x);
        const int nx = last + 1 < nextStart ? x : (last + 1 < count ? nextX : x + kLastLabelRoom);
        add(last, x, nx);
        i = last + 1;
        x = nextX;
    }
    if (!out.Empty()) {
        ShapeRecord& last = out.Last();
        last.x2 = window.originX + window.width;
        last.y2 = last.kind == ShapeKind::BusHighZ ? rows.middle : rows.bottom;
    }
}

// The records of `node`'s shape into `out`; false where there is no shape.
bool BuildRecords(const SignalDatabase& db, int node, DisplayFormat format, ColumnGrid& grid, RecordWriter& out)
{
    if (node < 0 || node >= db.GetNodeCount())
        return false;
    const HierNode& n = db.nodes[node];
    if (n.kind != NodeVariable || n.record < 0 || n.record >= static_cast<int>(db.records.size()))
        return false;
    const SignalRecord& record = db.records[n.record];
    if (record.transitionCount() == 0)
        return true;

    const TimeWindow& window = db.window;
    grid.Prepare(db);
    ColumnWalk walk(record, grid);
    // From the transition that holds at the window's start up to the last one at or before its end.
    const int first = GoverningTransition(db, record, window.startTime);
    const int end = std::max(first, FirstTransitionAfter(db, record, window.endTime));
    if (record.width == 1 && !record.HasTextValues())
        BuildOneBit(record, walk, window, first, end, out);
    else
        BuildBus(db, n.record, walk, window, first, end, format, out);
    return true;
}

}  // namespace

ShapeKind BusKind(const std::string& label, int width, DisplayFormat format)
{
    const bool binary = format == DisplayFormat::Binary;
    const int n = binary ? width : (width + 3) / 4;
    if (n < 1 || static_cast<int>(label.size()) < n)
        return ShapeKind::BusSegment;
    auto allAre = [&](char c) { return std::all_of(label.begin(), label.begin() + n, [c](char l) { return l == c; }); };
    if (allAre(binary ? 'x' : 'X'))
        return ShapeKind::BusUnknown;
    if (allAre(binary ? 'z' : 'Z'))
        return ShapeKind::BusHighZ;
    return ShapeKind::BusSegment;
}

bool BuildShapeInto(const SignalDatabase& db, int node, DisplayFormat format, TraceShape& shape)
{
    ColumnGrid grid;
    return BuildShapeInto(db, node, format, grid, shape);
}

bool BuildShapeInto(const SignalDatabase& db, int node, DisplayFormat format, ColumnGrid& grid, TraceShape& shape)
{
    RecordWriter out(shape);
    try {
        const bool built = BuildRecords(db, node, format, grid, out);
        out.Close();
        return built;
    } catch (const std::bad_alloc&) {
        shape.records.clear();  // no half-built shape
        return false;
    }
}

std::optional<TraceShape> BuildShape(const SignalDatabase& db, int node, DisplayFormat format)
{
    TraceShape shape;
    if (!BuildShapeInto(db, node, format, shape))
        return std::nullopt;
    return shape;
}
