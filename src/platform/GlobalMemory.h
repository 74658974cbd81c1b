#pragma once
// Movable global memory blocks: allocate, lock to get an address, unlock, free. Each block counts
// its locks. Every failure is a return value (null handle, null address, FALSE), never a crash.

#include <cstddef>

#include "platform/WinTypes.h"

namespace vardoke::platform {

struct GlobalBlock;  // opaque
using HGLOBAL = GlobalBlock*;

inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;

// A new block of `bytes` bytes, zero-filled when GMEM_ZEROINIT is given; null when the memory
// cannot be had.
HGLOBAL GlobalAlloc(UINT uFlags, std::size_t bytes);
// The block's address, adding one lock; null for a null, freed or unknown handle.
void* GlobalLock(HGLOBAL hMem);
// Removes one lock; TRUE (nonzero) while the block is still locked afterwards.
BOOL GlobalUnlock(HGLOBAL hMem);
// Frees the block; null on success, the handle itself when it cannot be freed.
HGLOBAL GlobalFree(HGLOBAL hMem);
// Current lock count of a live block, 0 for anything else.
UINT GlobalLockCount(HGLOBAL hMem);

// Fault injection for tests. n = 1 makes the very next call of that kind fail, n = 2 the one
// after it, and so on; 0 turns the fault off. Process-wide; tests reset it to 0.
void FailGlobalAllocAt(int n);
void FailGlobalLockAt(int n);

}  // namespace vardoke::platform
