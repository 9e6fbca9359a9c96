#pragma once

// Blocks of a MiB and more (pictures, their PNGs, answers' bytes) are mapped each on its own and
// given back to the system once freed, so that the program's memory follows what it holds, not the
// largest it ever held: the allocator would otherwise keep such blocks in its heap after the first
// is freed. Call once at start, before any thread.
void GiveLargeBlocksBack();
