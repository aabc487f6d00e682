#pragma once

// The bytes the graphics driver holds on the heap: blocks allocated from
// within the driver's own libraries (the GL driver, its shader compiler),
// counted as they are allocated and freed. A software GL keeps texture
// storage, command bins and compiled shaders of its own and lets go of them
// on its own schedule, hundreds of MB more or less from one moment to the
// next; the run judges what the game holds, the heap without these.
// In the sanitizer build a block is the driver's when a frame of its
// allocation stack lies in the driver's code; elsewhere, when the code that
// asked for it does (the test support's allocation wrappers tell, and the
// soak replaces operator new so that the C++ library does not stand in for
// the driver's own code), or, asked through the C or C++ runtime, when the
// first frame past the runtimes does. Not counted under the thread checker.
namespace driverHeap {

// Starts counting; call once the GL context exists (the driver's libraries
// are loaded with it). Blocks the driver allocated before are not counted.
void start();
long liveBytes();
// Blocks the tables had no room for (counted short), so far.
long missedBlocks();

// Bytes in the live blocks too large for the sanitizer allocator's size
// classes, of the game and the driver alike: each is a mapping of its own,
// resident outside the allocator's space. Counted from start() on, in the
// sanitizer build only.
long largeBytes();

}  // namespace driverHeap
