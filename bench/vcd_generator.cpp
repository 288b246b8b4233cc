// Synthetic VCD writer: formats into a large buffer and writes it in blocks,
// so a gigabyte takes a few seconds.
#include "vcd_generator.h"

#include <string_view>
#include <vector>

namespace {

// 18 single bits and one bus of each width per unit: about nine changes in
// ten are single bits.
constexpr int kUnitWidths[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 8, 16, 32, 64, 128};
constexpr int kBusShare = 10;  // percent of changes that go to a bus

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next()  // splitmix64
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

class Writer {
public:
    explicit Writer(std::FILE* out) : out_(out) { buffer_.reserve(kFlushBytes + 4096); }
    ~Writer() { Flush(); }

    void Put(std::string_view text) { buffer_.append(text); Check(); }
    void Put(char c) { buffer_.push_back(c); }
    void PutNumber(int64_t value)
    {
        char digits[24];
        int n = 0;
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
            ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) == buffer_.size();
            written_ += buffer_.size();
            buffer_.clear();
        }
        return ok_;
    }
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

void WriteValue(Writer& w, Random& random, const Signal& s, bool unknown)
{
    if (s.width == 1) {
        w.Put(unknown ? 'x' : static_cast<char>('0' + (random.Next() & 1)));
        w.Put(s.code);
        w.Put('\n');
        return;
    }
    w.Put('b');
    if (unknown) {
        w.Put('x');
    } else {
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

}  // namespace

bool GenerateVcd(std::FILE* out, const VcdGeneratorOptions& options, VcdGeneratorResult& result)
{
    result = VcdGeneratorResult{};
    Random random(options.seed);
    Writer w(out);
    std::vector<Signal> bits;
    std::vector<Signal> buses;

    w.Put("$date\n  synthetic benchmark dump\n$end\n$version\n  quorlin vcd_generator\n$end\n");
    w.Put("$timescale 1ps $end\n$scope module bench $end\n");
    auto declare = [&](int width, std::string_view name) {
        Signal s{options.codePrefix + CodeOf(static_cast<int>(bits.size() + buses.size())), width};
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
        (width == 1 ? bits : buses).push_back(std::move(s));
    };
    declare(1, "clk");
    for (int c = 0; c < options.cores; ++c) {
        w.Put("$scope module core");
        w.PutNumber(c);
        w.Put(" $end\n");
        for (int u = 0; u < options.unitsPerCore; ++u) {
            w.Put("$scope module unit");
            w.PutNumber(u);
            w.Put(" $end\n");
            int k = 0;
            for (const int width : kUnitWidths)
                declare(width, (width == 1 ? "s" : "bus") + std::to_string(k++));
            w.Put("$upscope $end\n");
        }
        w.Put("$upscope $end\n");
    }
    w.Put("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
    for (const Signal& s : bits)
        WriteValue(w, random, s, true);
    for (const Signal& s : buses)
        WriteValue(w, random, s, true);
    w.Put("$end\n");
    result.valueChanges = bits.size() + buses.size();

    int64_t time = 0;
    bool clock = false;
    while (w.bytes() < options.targetBytes && w.ok()) {
        time += 5;
        w.Put('#');
        w.PutNumber(time);
        w.Put('\n');
        clock = !clock;
        w.Put(clock ? '1' : '0');
        w.Put(bits[0].code);
        w.Put('\n');
        const int changes = 1 + random.Below(24);
        for (int i = 0; i < changes; ++i) {
            const bool bus = random.Below(100) < kBusShare;
            const Signal& s = bus ? buses[random.Below(static_cast<int>(buses.size()))]
                                  : bits[1 + random.Below(static_cast<int>(bits.size()) - 1)];
            WriteValue(w, random, s, random.Below(1000) == 0);
        }
        result.valueChanges += 1 + changes;
    }
    result.lastTime = time;
    result.signals = static_cast<int>(bits.size() + buses.size());
    const bool ok = w.Flush();
    result.bytes = w.bytes();
    return ok;
}

bool GenerateVcdFile(const std::string& path, const VcdGeneratorOptions& options, VcdGeneratorResult& result)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool ok = GenerateVcd(out, options, result);
    return std::fclose(out) == 0 && ok;
}
