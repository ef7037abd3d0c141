#pragma once
// The C allocator's hold on freed memory. By default it keeps freed pages
// for later and raises its trim and mmap thresholds each time a large block
// is freed, so a program that loads many images and frees their pixels, and
// then frees a wave's objects again and again, keeps climbing in resident
// memory while its live heap stays flat. Main thread; any time.

// Fixes both thresholds at their starting values: blocks of 128 KB and more
// are mapped on their own and go back when freed, and a heap's free top past
// 128 KB is given back at once.
void limitRetainedHeap();

// Gives the free pages inside every arena back to the system (after a large
// batch of frees, such as the end of loading or of a wave).
void releaseFreedHeap();
