#include "database/growing_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include "database/mapped_memory.h"

namespace {

// A table that can hold a large page (2 MiB) of the system's is asked to be
// given them where the system can: a record of many changes is read far
// apart, as a shape fully zoomed out reads it, and on small pages each read
// then waits for the processor to look its page up. A table holds at most
// one large page more than it would have touched on small ones, and no
// more than its capacity.
void* Advised(void* block, size_t bytes)
{
    if (block == MAP_FAILED)
        return nullptr;
    if (bytes >= vcd::kHugePageBytes)
        ::madvise(block, bytes, MADV_HUGEPAGE);  // only advice: where it is refused, the pages stay small
    return block;
}

}  // namespace

void* MapTableBlock(size_t bytes)
{
    return Advised(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), bytes);
}

void* RemapTableBlock(void* block, size_t bytes, size_t newBytes)
{
    return Advised(::mremap(block, bytes, newBytes, MREMAP_MAYMOVE), newBytes);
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
