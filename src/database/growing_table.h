#pragma once
// A table of trivially copyable entries, like std::vector, for the tables
// that grow change by change while a file loads. A large block is mapped
// pages, which grow where they lie or are moved by the system (mremap)
// without copying their bytes or faulting their pages in again; a vector
// copies the whole table into new pages at every growth. Small blocks are
// malloc's and move as a vector's do: grown or shrunk in place by realloc,
// they leave holes in the heap too small to give back, and a loaded dump
// held up to a tenth more.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

// Mapped blocks for GrowingTable: null when the system gives none (say,
// when the process has as many mappings as it may).
void* MapTableBlock(size_t bytes);
void* RemapTableBlock(void* block, size_t bytes, size_t newBytes);
void UnmapTableBlock(void* block, size_t bytes);
// Bytes of a mapped block of at least `bytes`.
size_t MappedTableBytes(size_t bytes);

// A table that grows to this size or more is mapped. One that is trimmed
// stays mapped from twice that on, where a page of slack is at most a
// sixteenth of it, and is malloc's below. Mapped from a smaller size, the
// many tables of a few pages held half a page each in slack; from a larger
// one, the heap kept the blocks they grew out of.
inline constexpr size_t kMappedTableBytes = size_t{1} << 15;
inline constexpr size_t kTrimmedMappedTableBytes = 2 * kMappedTableBytes;

template <typename T>
class GrowingTable {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    GrowingTable() = default;
    GrowingTable(std::initializer_list<T> entries) { append(entries.begin(), entries.end()); }
    GrowingTable(const GrowingTable& other) { append(other.begin(), other.end()); }
    GrowingTable(GrowingTable&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    GrowingTable& operator=(GrowingTable other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~GrowingTable() { Release(); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_ & ~kMapped; }
    bool empty() const { return size_ == 0; }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    // Room for `capacity` entries; throws std::bad_alloc.
    void reserve(size_t capacity)
    {
        if (capacity > this->capacity())
            Reallocate(capacity, kMappedTableBytes);
    }

    // Gives back the room past size().
    void shrink_to_fit()
    {
        if (capacity() > size_)
            Reallocate(size_, kTrimmedMappedTableBytes);
    }

    void clear() { size_ = 0; }

    // New entries are zero.
    void resize(size_t size)
    {
        if (size > size_) {
            Fit(size);
            std::memset(static_cast<void*>(data_ + size_), 0, (size - size_) * sizeof(T));
        }
        size_ = size;
    }

    // Adds `count` entries for the caller to write, unread until then, and
    // returns the first: the room is not zeroed first.
    T* grow_by(size_t count)
    {
        Fit(size_ + count);
        size_ += count;
        return data_ + size_ - count;
    }

    void push_back(T entry)
    {
        Fit(size_ + 1);
        data_[size_++] = entry;
    }

    // Appends [first, last), entries that lie outside this table.
    void append(const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return;
        Fit(size_ + count);
        std::memcpy(static_cast<void*>(data_ + size_), first, count * sizeof(T));
        size_ += count;
    }

    friend bool operator==(const GrowingTable& a, const GrowingTable& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Room for `size` entries, doubling as a vector does.
    void Fit(size_t size)
    {
        if (size > capacity())
            Reallocate(size > 2 * capacity() ? size : 2 * capacity(), kMappedTableBytes);
    }

    // Room for `capacity` entries, mapped from `mappedBytes` on.
    void Reallocate(size_t capacity, size_t mappedBytes)
    {
        if (capacity > (SIZE_MAX >> 1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = capacity * sizeof(T);
        if (bytes >= mappedBytes && Map(MappedTableBytes(bytes)))
            return;
        if (capacity == 0) {
            Release();
            return;
        }
        void* block = std::malloc(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        if (size_ > 0)
            std::memcpy(block, data_, std::min(size_, capacity) * sizeof(T));
        if (mapped())
            UnmapTableBlock(data_, this->capacity() * sizeof(T));
        else
            std::free(data_);
        data_ = static_cast<T*>(block);
        capacity_ = capacity;
    }

    // Moves the entries to a mapped block of `bytes`; false when the system
    // has none to give.
    bool Map(size_t bytes)
    {
        void* block = mapped() ? RemapTableBlock(data_, capacity() * sizeof(T), bytes) : MapTableBlock(bytes);
        if (block == nullptr)
            return false;
        if (!mapped()) {
            if (size_ > 0)
                std::memcpy(block, data_, size_ * sizeof(T));
            std::free(data_);
        }
        data_ = static_cast<T*>(block);
        capacity_ = bytes / sizeof(T) | kMapped;
        return true;
    }

    void Release()
    {
        if (mapped())
            UnmapTableBlock(data_, capacity() * sizeof(T));
        else
            std::free(data_);
        data_ = nullptr;
        capacity_ = 0;
    }

    // The top bit of capacity_ tells a mapped block from malloc's.
    static constexpr size_t kMapped = ~(SIZE_MAX >> 1);
    bool mapped() const { return (capacity_ & kMapped) != 0; }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
