#pragma once
// Memory for the reader's short-lived large buffers taken straight from the
// system, so that it goes back to the system when they are freed. Blocks
// freed by a thread's malloc arena stay with that arena (and resident) after
// the load's threads are gone.
#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace vcd {

// Blocks of this size or larger are mapped; smaller ones come from new.
inline constexpr size_t kMappedBytes = size_t{1} << 18;

inline void* AllocateMapped(size_t bytes)
{
    if (bytes < kMappedBytes)
        return ::operator new(bytes);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

inline void FreeMapped(void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    if (bytes < kMappedBytes)
        ::operator delete(block);
    else
        ::munmap(block, bytes);
}

template <typename T>
struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateMapped(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeMapped(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const MappedAllocator<U>&) const { return true; }
};

// One mapped block of bytes, freed with its owner.
class MappedBlock {
public:
    MappedBlock() = default;
    explicit MappedBlock(size_t bytes) : bytes_(static_cast<char*>(AllocateMapped(bytes))), size_(bytes) {}
    MappedBlock(MappedBlock&& other) noexcept : bytes_(other.bytes_), size_(other.size_) { other.bytes_ = nullptr; }
    MappedBlock& operator=(MappedBlock&& other) noexcept
    {
        if (this != &other) {
            FreeMapped(bytes_, size_);
            bytes_ = other.bytes_;
            size_ = other.size_;
            other.bytes_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }
    ~MappedBlock() { FreeMapped(bytes_, size_); }
    char* get() const { return bytes_; }
    size_t size() const { return size_; }

private:
    char* bytes_ = nullptr;
    size_t size_ = 0;
};

}  // namespace vcd
