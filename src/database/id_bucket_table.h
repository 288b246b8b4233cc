#pragma once
// Identifier-code table: the record of each registered code.
//
// Simulators write short codes, so a code of one to three printable bytes
// ('!' .. '~') indexes a table directly: a value change costs one load.
// Every other code is kept in an open-addressing hash of the whole code, so
// a look-up costs the same however many codes share their first bytes (a
// generator that numbers codes behind a fixed prefix puts them all there).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <random>
#include <string_view>
#include <vector>

class IdBucketTable {
public:
    // The record registered for `code`, -1 if none (an empty code is never
    // found). `codeOf(record)` gives a registered record's code.
    template <typename CodeOf>
    int Find(std::string_view code, CodeOf codeOf) const
    {
        const int64_t direct = DirectIndex(code);
        if (direct >= 0)
            return static_cast<size_t>(direct) < direct_.size() ? direct_[static_cast<size_t>(direct)] : -1;
        if (code.empty() || slots_.empty())
            return -1;
        const uint64_t fingerprint = Fingerprint(code);
        const uint32_t hash = Hash(code);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.record < 0)
                return -1;
            if (slot.fingerprint == fingerprint && slot.hash == hash &&
                (code.size() <= kFingerprintBytes || codeOf(slot.record) == code))
                return slot.record;
        }
    }

    // Registers `record` for `code`, which Find does not know yet. False,
    // with the table unchanged, when memory runs out.
    bool Add(std::string_view code, int record)
    {
        if (code.empty())
            return true;
        try {
            const int64_t direct = DirectIndex(code);
            if (direct >= 0) {
                const size_t needed = code.size() < 3 ? kShortCodes : kDirectCodes;
                if (direct_.size() < needed)
                    direct_.resize(needed, -1);
                direct_[static_cast<size_t>(direct)] = record;
                return true;
            }
            if (2 * (hashedCount_ + 1) > slots_.size())
                Rehash(slots_.empty() ? 64 : 2 * slots_.size());
        } catch (const std::bad_alloc&) {
            return false;
        }
        Place(Slot{Fingerprint(code), Hash(code), record});
        ++hashedCount_;
        return true;
    }

    void Clear()
    {
        std::vector<int32_t>().swap(direct_);
        std::vector<Slot>().swap(slots_);
        hashedCount_ = 0;
    }

    size_t BytesHeld() const { return direct_.capacity() * sizeof(int32_t) + slots_.capacity() * sizeof(Slot); }

private:
    struct Slot {
        uint64_t fingerprint = 0;
        uint32_t hash = 0;
        int32_t record = -1;  // -1: empty
    };

    static constexpr unsigned kFirstPrintable = '!';
    static constexpr unsigned kPrintables = '~' - '!' + 1;  // 94
    // Direct entries: one-byte codes, then two-byte codes, then three-byte
    // codes. The three-byte part (3.3 MB) is made only when one is registered.
    static constexpr size_t kShortCodes = kPrintables + kPrintables * kPrintables;
    static constexpr size_t kDirectCodes = kShortCodes + kPrintables * kPrintables * kPrintables;
    // Codes of up to this many bytes are told apart by their fingerprints alone.
    static constexpr size_t kFingerprintBytes = 7;

    // The direct entry of a code of one to three printable bytes, else -1.
    static int64_t DirectIndex(std::string_view code)
    {
        const size_t n = code.size();
        if (n - 1 >= 3)
            return -1;
        const unsigned d0 = static_cast<unsigned char>(code[0]) - kFirstPrintable;
        if (d0 >= kPrintables)
            return -1;
        if (n == 1)
            return d0;
        const unsigned d1 = static_cast<unsigned char>(code[1]) - kFirstPrintable;
        if (d1 >= kPrintables)
            return -1;
        if (n == 2)
            return kPrintables + d0 * kPrintables + d1;
        const unsigned d2 = static_cast<unsigned char>(code[2]) - kFirstPrintable;
        if (d2 >= kPrintables)
            return -1;
        return static_cast<int64_t>(kShortCodes + (d0 * kPrintables + d1) * kPrintables + d2);
    }

    // A code's length and first seven bytes.
    static uint64_t Fingerprint(std::string_view code)
    {
        uint64_t bytes = 0;
        std::memcpy(&bytes, code.data(), code.size() < kFingerprintBytes ? code.size() : kFingerprintBytes);
        const uint64_t length = code.size() < 255 ? code.size() : 255;
        return bytes | length << 56;
    }

    static uint64_t Mix(uint64_t x)
    {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        return x ^ (x >> 33);
    }

    // A hash of the whole code, seeded per table so that a file cannot be
    // made to collide on purpose.
    uint32_t Hash(std::string_view code) const
    {
        uint64_t h = seed_ ^ code.size();
        size_t at = 0;
        for (; at + 8 <= code.size(); at += 8) {
            uint64_t word;
            std::memcpy(&word, code.data() + at, 8);
            h = Mix(h ^ word);
        }
        if (at < code.size()) {
            uint64_t word = 0;
            std::memcpy(&word, code.data() + at, code.size() - at);
            h = Mix(h ^ word);
        }
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    void Place(const Slot& entry)
    {
        const size_t mask = slots_.size() - 1;
        size_t i = entry.hash & mask;
        while (slots_[i].record >= 0)
            i = (i + 1) & mask;
        slots_[i] = entry;
    }

    void Rehash(size_t slotCount)
    {
        std::vector<Slot> old(slotCount);
        old.swap(slots_);
        for (const Slot& entry : old) {
            if (entry.record >= 0)
                Place(entry);
        }
    }

    static uint64_t NewSeed()
    {
        try {
            std::random_device device;
            return (static_cast<uint64_t>(device()) << 32) ^ device();
        } catch (const std::exception&) {
            return 0x9E3779B97F4A7C15ull;
        }
    }

    std::vector<int32_t> direct_;
    std::vector<Slot> slots_;  // a power of two, at most half full
    size_t hashedCount_ = 0;
    uint64_t seed_ = NewSeed();
};
