// Synthetic VCD writer: formats into a large buffer and writes it in blocks,
// so a gigabyte takes a few seconds.
#include "vcd_generator.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// 18 single bits and one bus of each width per unit: about nine changes in
// ten are single bits.
constexpr int kUnitWidths[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 8, 16, 32, 64, 128};
constexpr int kBusShare = 10;  // percent of changes that go to a bus

// The sequence depends on the seed alone, so equal options give the same dump byte for byte, as
// long as the order of the draws stays as it is.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next()  // splitmix64
    {
        // Unsigned addition wraps, and the step is odd, so the state passes through all 2^64
        // values before it repeats.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be above zero, since it is the divisor; the result lies in 0 .. n - 1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

class Writer {
public:
    // The 4096 bytes beyond the flush limit leave room for what is appended before the next size
    // check, so the buffer need not grow in normal use.
    explicit Writer(std::FILE* out) : out_(out) { buffer_.reserve(kFlushBytes + 4096); }
    ~Writer() { Flush(); }

    void Put(std::string_view text) { buffer_.append(text); Check(); }
    // Skips the size check to keep single characters cheap. A 256-bit value adds its digits this
    // way, and the Put of the identifier code after them does the check.
    void Put(char c) { buffer_.push_back(c); }
    void PutNumber(int64_t value)
    {
        char digits[24];
        int n = 0;
        // There is no sign handling, so callers pass values of zero or more. Digits come out
        // lowest first and are then copied in reverse: 105 is stored as 5, 0, 1. The do loop makes
        // 0 print one digit.
        uint64_t v = static_cast<uint64_t>(value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0)
            buffer_.push_back(digits[--n]);
        Check();
    }
    void Check()
    {
        if (buffer_.size() >= kFlushBytes)
            Flush();
    }
    bool Flush()
    {
        if (!buffer_.empty()) {
            // A failure sticks: once ok_ is false the && skips fwrite, and later text is dropped.
            ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) == buffer_.size();
            written_ += buffer_.size();
            buffer_.clear();
        }
        return ok_;
    }
    // Includes text still in the buffer, so the size can be compared with a target without forcing
    // a flush.
    uint64_t bytes() const { return written_ + buffer_.size(); }
    bool ok() const { return ok_; }

private:
    static constexpr size_t kFlushBytes = size_t{4} << 20;
    std::FILE* out_;
    std::string buffer_;
    uint64_t written_ = 0;
    bool ok_ = true;
};

// Identifier codes as simulators write them: base 94 over '!' .. '~'.
std::string CodeOf(int index)
{
    // The lowest digit comes first: index 0 gives "!", 93 gives "~" and 94 gives "!" followed by a
    // double quote. Different indexes give different codes.
    std::string code;
    do {
        code.push_back(static_cast<char>('!' + index % 94));
        index /= 94;
    } while (index != 0);
    return code;
}

struct Signal {
    std::string code;
    int width;
};

// Writes a change of `s`: `state` 'x' or 'z' for a value of that digit alone,
// else random 0/1 digits.
void WriteValue(Writer& w, Random& random, const Signal& s, char state = 'x')
{
    // Any state but 'x' and 'z' asks for random digits; the '0' that callers pass does not write a
    // zero.
    const bool known = state != 'x' && state != 'z';
    if (s.width == 1) {
        w.Put(known ? static_cast<char>('0' + (random.Next() & 1)) : state);
        w.Put(s.code);
        w.Put('\n');
        return;
    }
    w.Put('b');
    if (!known) {
        // One digit is enough for the whole bus, because VCD readers extend a leading x or z to
        // the full width.
        w.Put(state);
    } else {
        // One draw serves up to 64 digits, so a 128-bit bus takes two and a 4-bit bus uses the low
        // four bits of one.
        for (int done = 0; done < s.width; done += 64) {
            uint64_t bits = random.Next();
            const int n = s.width - done < 64 ? s.width - done : 64;
            for (int i = 0; i < n; ++i, bits >>= 1)
                w.Put(static_cast<char>('0' + (bits & 1)));
        }
    }
    w.Put(' ');
    w.Put(s.code);
    w.Put('\n');
}

// One 1-bit clock and the hierarchy of cores and units; about nine changes in
// ten at a time step are single bits.
void DeclareStandard(const VcdGeneratorOptions& options, const std::function<void(int, std::string)>& declare,
                     Writer& w)
{
    // The clock has to be declared first: WriteStandardStep takes bits[0] as the clock.
    declare(1, "clk");
    for (int c = 0; c < options.cores; ++c) {
        w.Put("$scope module core");
        w.PutNumber(c);
        w.Put(" $end\n");
        for (int u = 0; u < options.unitsPerCore; ++u) {
            w.Put("$scope module unit");
            w.PutNumber(u);
            w.Put(" $end\n");
            // The number runs on across the widths, so a unit holds s0 to s17 and then bus18 (4
            // bits) to bus23 (128 bits).
            int k = 0;
            for (const int width : kUnitWidths)
                declare(width, (width == 1 ? "s" : "bus") + std::to_string(k++));
            w.Put("$upscope $end\n");
        }
        w.Put("$upscope $end\n");
    }
}

void WriteStandardStep(Writer& w, Random& random, const std::vector<Signal>& bits, const std::vector<Signal>& buses,
                       bool clock, VcdGeneratorResult& result)
{
    w.Put(clock ? '1' : '0');
    w.Put(bits[0].code);
    w.Put('\n');
    // From 1 to 24 changes besides the clock. A signal may be drawn twice in one step.
    const int changes = 1 + random.Below(24);
    for (int i = 0; i < changes; ++i) {
        const bool bus = random.Below(100) < kBusShare;
        // Index 0 is left out so that the clock changes only through its own line above. Both
        // lists need something to draw from, which takes at least one core with one unit.
        const Signal& s = bus ? buses[random.Below(static_cast<int>(buses.size()))]
                              : bits[1 + random.Below(static_cast<int>(bits.size()) - 1)];
        WriteValue(w, random, s, random.Below(1000) == 0 ? 'x' : '0');
    }
    result.valueChanges += 1 + changes;
}

// Signal counts per width of a spread mix, in declaration order.
std::vector<std::pair<int, int>> SpreadWidths(VcdMix mix)
{
    // Dense and Mixed both add up to 10000 signals, Bus256 to 1000. Standard has no spread list
    // and yields an empty one.
    switch (mix) {
    case VcdMix::Dense:
        return {{1, 10000}};
    case VcdMix::Mixed:
        return {{1, 6000}, {8, 1500}, {32, 1200}, {64, 800}, {128, 500}};
    case VcdMix::Bus256:
        return {{256, 1000}};
    case VcdMix::Standard:
        break;
    }
    return {};
}

// The spread mixes' signals, 100 to a unit module.
void DeclareSpread(VcdMix mix, const std::function<void(int, std::string)>& declare, Writer& w)
{
    constexpr int kSignalsPerUnit = 100;
    int declared = 0;
    for (const auto& [width, count] : SpreadWidths(mix)) {
        for (int k = 0; k < count; ++k, ++declared) {
            // Every hundredth signal closes the open unit and starts the next: signal 100 ends
            // unit0 and opens unit1. The last unit is closed after the loops.
            if (declared % kSignalsPerUnit == 0) {
                if (declared != 0)
                    w.Put("$upscope $end\n");
                w.Put("$scope module unit");
                w.PutNumber(declared / kSignalsPerUnit);
                w.Put(" $end\n");
            }
            std::string name = "s";
            name += std::to_string(declared);
            declare(width, std::move(name));
        }
    }
    if (declared != 0)
        w.Put("$upscope $end\n");
}

// About one signal in eight changes, visited in declaration order with random
// gaps; one change in a hundred is x or z.
void WriteSpreadStep(Writer& w, Random& random, const std::vector<Signal>& signals, VcdGeneratorResult& result)
{
    const int count = static_cast<int>(signals.size());
    // The start is 0 to 7 and the gap 1 to 15, 8 on average, so 10000 signals give about 1250
    // changes a step. The index only rises, so no signal changes twice in a step.
    for (int i = random.Below(8); i < count; i += 1 + random.Below(15)) {
        const int kind = random.Below(200);
        WriteValue(w, random, signals[i], kind == 0 ? 'x' : (kind == 1 ? 'z' : '0'));
        ++result.valueChanges;
    }
}

}  // namespace

// The match is exact and case-sensitive; an unknown name returns false and leaves mix as it was.
bool ParseVcdMix(std::string_view name, VcdMix& mix)
{
    constexpr std::pair<std::string_view, VcdMix> kNames[] = {
        {"standard", VcdMix::Standard}, {"dense", VcdMix::Dense}, {"mixed", VcdMix::Mixed}, {"bus256", VcdMix::Bus256}};
    for (const auto& [text, value] : kNames) {
        if (name == text) {
            mix = value;
            return true;
        }
    }
    return false;
}

bool GenerateVcd(std::FILE* out, const VcdGeneratorOptions& options, VcdGeneratorResult& result)
{
    result = VcdGeneratorResult{};
    Random random(options.seed);
    Writer w(out);
    std::vector<Signal> bits;
    std::vector<Signal> buses;
    std::vector<Signal> all;  // in declaration order

    w.Put("$date\n  synthetic benchmark dump\n$end\n$version\n  quorlin vcd_generator\n$end\n");
    w.Put("$timescale 1ps $end\n$scope module bench $end\n");
    // Works on the vectors by reference, so the std::function copies made for the Declare
    // functions still fill these same lists.
    auto declare = [&](int width, std::string name) {
        // The count of signals so far serves as the index, which keeps codes unique across bits
        // and buses.
        Signal s{options.codePrefix + CodeOf(static_cast<int>(all.size())), width};
        w.Put(width == 1 ? "$var wire 1 " : "$var wire ");
        if (width != 1) {
            w.PutNumber(width);
            w.Put(' ');
        }
        w.Put(s.code);
        w.Put(' ');
        w.Put(name);
        if (width != 1) {
            w.Put(" [");
            w.PutNumber(width - 1);
            w.Put(":0]");
        }
        w.Put(" $end\n");
        (width == 1 ? bits : buses).push_back(s);
        // Moved last, because the line above still copies s.
        all.push_back(std::move(s));
    };
    const bool standard = options.mix == VcdMix::Standard;
    if (standard)
        DeclareStandard(options, declare, w);
    else
        DeclareSpread(options.mix, declare, w);
    w.Put("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
    // With no state given, WriteValue writes x, so every signal, the clock included, starts
    // unknown at time 0.
    for (const Signal& s : bits)
        WriteValue(w, random, s);
    for (const Signal& s : buses)
        WriteValue(w, random, s);
    w.Put("$end\n");
    result.valueChanges = all.size();

    int64_t time = 0;
    bool clock = false;
    // The size is checked between steps, so the dump ends on a whole step and may run past the
    // target by part of one. A header that already reaches the target leaves only time 0.
    while (w.bytes() < options.targetBytes && w.ok()) {
        time += 5;
        w.Put('#');
        w.PutNumber(time);
        w.Put('\n');
        clock = !clock;
        if (standard)
            WriteStandardStep(w, random, bits, buses, clock, result);
        else
            WriteSpreadStep(w, random, all, result);
    }
    result.lastTime = time;
    result.signals = static_cast<int>(all.size());
    // Flushed here and not left to the destructor, which could not report a failed last write.
    const bool ok = w.Flush();
    result.bytes = w.bytes();
    return ok;
}

bool GenerateVcdFile(const std::string& path, const VcdGeneratorOptions& options, VcdGeneratorResult& result)
{
    // Binary mode keeps newlines as single bytes, so the file size agrees with result.bytes. If
    // the open fails, result is left untouched.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool ok = GenerateVcd(out, options, result);
    // fclose stands first so that the file is closed even after a failed write. It can fail itself
    // when it writes out the last buffered data, and that counts as failure too.
    return std::fclose(out) == 0 && ok;
}
