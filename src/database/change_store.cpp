#include "database/change_store.h"

#include <climits>
#include <new>

#include "database/two_state_bits.h"

namespace {

constexpr int kMaxStepBytes = 5;  // a 32-bit step in seven-bit pieces

// Room for `extra` more entries, growing by `growth` (kept between 1.125 and
// 2) so that a load ends with little unused capacity.
template <typename T>
void MakeRoom(std::vector<T>& table, size_t extra, double growth)
{
    if (table.capacity() - table.size() >= extra)
        return;
    const double factor = growth < 1.125 ? 1.125 : (growth > 2.0 ? 2.0 : growth);
    const size_t wanted = table.size() + extra;
    const size_t grown = static_cast<size_t>(static_cast<double>(table.size()) * factor) + 16;
    table.reserve(grown > wanted ? grown : wanted);
}

template <typename T>
void Trim(std::vector<T>& table)
{
    if (table.capacity() - table.size() > table.size() / 256 + 16)
        table.shrink_to_fit();
}

template <typename T>
size_t HeapBytes(const std::vector<T>& table)
{
    return table.capacity() * sizeof(T);
}

}  // namespace

bool ChangeStore::MakeRoomForChange(size_t valueBytes, double growth)
{
    if (count_ == INT_MAX || times_.size() > UINT32_MAX - kMaxStepBytes)
        return false;
    const bool newBlock = count_ % kBlockChanges == 0;
    if (newBlock) {
        MakeRoom(blocks_, 1, growth);
        if (width_ > 1) {
            MakeRoom(packedBefore_, 1, growth);
            valueBytes += kFlagBytes;
        }
    } else {
        MakeRoom(times_, kMaxStepBytes, growth);
    }
    MakeRoom(values_, valueBytes, growth);
    return true;
}

void ChangeStore::AppendTime(uint32_t time)
{
    if (count_ % kBlockChanges == 0) {
        blocks_.push_back(BlockStart{time, static_cast<uint32_t>(times_.size())});
        if (width_ > 1) {
            packedBefore_.push_back(packedCount_);
            values_.resize(values_.size() + kFlagBytes);
        }
    } else {
        uint32_t step = time - lastTime_;
        for (; step >= 0x80; step >>= 7)
            times_.push_back(static_cast<uint8_t>(step | 0x80));
        times_.push_back(static_cast<uint8_t>(step));
    }
    lastTime_ = time;
}

bool ChangeStore::BeginChange(uint32_t time, size_t valueBytes, double growth)
{
    try {
        if (!MakeRoomForChange(valueBytes, growth))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    AppendTime(time);
    return true;
}

void ChangeStore::FlagPacked()
{
    const int inBlock = count_ % kBlockChanges;
    values_[BlockValueOffset(static_cast<int>(blocks_.size()) - 1) + inBlock / 8] |= static_cast<uint8_t>(1u << (inBlock % 8));
    ++packedCount_;
}

bool ChangeStore::Append(uint32_t time, const uint8_t* packed, double growth)
{
    if (width_ <= 1)
        return AppendCell(time, width_ == 1 ? packed[0] & 3 : 0, growth);
    const int n = PackedBytes();
    const bool twoState = two_state::IsTwoState(packed, n);
    const int stored = twoState ? TwoStateBytes() : n;
    if (!BeginChange(time, stored, growth))
        return false;
    const size_t at = values_.size();
    values_.resize(at + stored);
    if (twoState) {
        two_state::Pack(packed, n, values_.data() + at);
    } else {
        std::memcpy(values_.data() + at, packed, n);
        FlagPacked();
    }
    ++count_;
    return true;
}

bool ChangeStore::AppendCell(uint32_t time, int cell, double growth)
{
    const bool twoState = cell == 0 || cell == 1;
    const size_t stored = width_ < 1 ? 0 : (width_ == 1 ? (count_ % 4 == 0) : (twoState ? TwoStateBytes() : PackedBytes()));
    if (!BeginChange(time, stored, growth))
        return false;
    if (width_ == 1) {
        if (count_ % 4 == 0)
            values_.push_back(0);
        values_.back() |= static_cast<uint8_t>(cell << (2 * (count_ % 4)));
    } else if (width_ > 1) {
        const size_t at = values_.size();
        values_.resize(at + stored);  // zeros
        values_[at] = static_cast<uint8_t>(cell);
        if (!twoState)
            FlagPacked();
    }
    ++count_;
    return true;
}

size_t ChangeStore::BytesHeld() const
{
    return HeapBytes(blocks_) + HeapBytes(packedBefore_) + HeapBytes(times_) + HeapBytes(values_);
}

void ChangeStore::Trim()
{
    ::Trim(blocks_);
    ::Trim(packedBefore_);
    ::Trim(times_);
    ::Trim(values_);
}

bool ChangeStore::operator==(const ChangeStore& other) const
{
    return width_ == other.width_ && count_ == other.count_ && blocks_ == other.blocks_ &&
           packedBefore_ == other.packedBefore_ && times_ == other.times_ && values_ == other.values_;
}
