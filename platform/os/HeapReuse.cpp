/*
 * On glibc, raises the mmap and trim thresholds with mallopt; on other C libraries it does
 * nothing.
 */
#include "HeapReuse.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace os {

void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace os
