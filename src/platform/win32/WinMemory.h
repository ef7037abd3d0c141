#pragma once
// The C allocator's hold on freed memory. By default it raises its mmap
// threshold each time a large block is freed, so that later large blocks
// (decoded images, the driver's per-draw buffers) come from the heap, where
// the holes they leave are kept: resident memory then climbs over a long
// game while the live heap stays flat. Main thread; any time.

// Blocks of 128 KB and more are mapped on their own and go back when freed;
// a heap keeps at most 4 MB free at its top (less would make the per-frame
// buffers grow and shrink it every frame).
void limitRetainedHeap();

// Gives the free pages inside every arena back to the system (after a large
// batch of frees, such as the end of loading or of a wave).
void releaseFreedHeap();
