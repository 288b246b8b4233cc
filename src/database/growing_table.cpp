#include "database/growing_table.h"

#include <sys/mman.h>
#include <unistd.h>

void* MapTableBlock(size_t bytes)
{
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void* RemapTableBlock(void* block, size_t bytes, size_t newBytes)
{
    void* moved = ::mremap(block, bytes, newBytes, MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : moved;
}

void UnmapTableBlock(void* block, size_t bytes)
{
    ::munmap(block, bytes);
}

size_t MappedTableBytes(size_t bytes)
{
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
