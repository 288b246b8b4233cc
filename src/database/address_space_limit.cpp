/*
 * Reads the soft address-space limit and, where there is one, lowers what later threads reserve
 * through the default stack size and the arena count.
 */
#include "database/address_space_limit.h"

#include <pthread.h>
#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int64_t AddressSpaceLimit()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return static_cast<int64_t>(limit.rlim_cur);
}

void FitThreadsToAddressSpaceLimit()
{
    if (AddressSpaceLimit() < 0)
        return;
    constexpr size_t kStackBytes = size_t{1} << 20;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        // A size that is refused leaves the default stack as it was; the arena cap below still
        // applies.
        if (pthread_attr_setstacksize(&attributes, kStackBytes) == 0)
            pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
    }
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}
