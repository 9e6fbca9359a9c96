/*
 * Fixes glibc's mmap threshold at 1 MiB, so it no longer rises.
 */
#include "platform/uLargeBlocks.h"

#include <malloc.h>

namespace {

constexpr int LargeBlockBytes = 1 << 20;

} // namespace

void GiveLargeBlocksBack() {
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
}
