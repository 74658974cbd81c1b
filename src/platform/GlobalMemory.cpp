// Global memory blocks. Handles are tokens looked up in a table of live blocks, never
// dereferenced, so a freed or made-up handle is refused rather than followed; a token is never
// reused, so a stale handle cannot reach a newer block.

#include "platform/GlobalMemory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace vardoke::platform {

namespace {

// Larger requests fail outright instead of asking the allocator.
constexpr std::size_t kLargestBlockBytes = std::size_t{1} << 30;

struct Block {
  std::unique_ptr<unsigned char[]> bytes;
  UINT locks = 0;
};

struct Heap {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, Block> blocks;
  std::uintptr_t lastToken = 0;
  int failAllocAt = 0;
  int failLockAt = 0;
};

Heap& TheHeap() {
  static Heap heap;
  return heap;
}

// Counts one call against an armed fault; true when this call is the one to fail.
bool FaultFires(int& countdown) {
  if (countdown <= 0) {
    return false;
  }
  return --countdown == 0;
}

std::uintptr_t Token(HGLOBAL handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

Block* Find(Heap& heap, HGLOBAL handle) {
  auto it = heap.blocks.find(Token(handle));
  return it == heap.blocks.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, std::size_t bytes) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  if (FaultFires(heap.failAllocAt) || bytes > kLargestBlockBytes) {
    return nullptr;
  }
  const std::size_t size = bytes == 0 ? 1 : bytes;
  Block block;
  block.bytes.reset((uFlags & GMEM_ZEROINIT) != 0 ? new (std::nothrow) unsigned char[size]()
                                                  : new (std::nothrow) unsigned char[size]);
  if (!block.bytes) {
    return nullptr;
  }
  heap.lastToken += 16;
  const std::uintptr_t token = 0x4D45'0000u + heap.lastToken;
  heap.blocks.emplace(token, std::move(block));
  return reinterpret_cast<HGLOBAL>(token);
}

void* GlobalLock(HGLOBAL hMem) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  if (FaultFires(heap.failLockAt)) {
    return nullptr;
  }
  Block* block = Find(heap, hMem);
  if (block == nullptr) {
    return nullptr;
  }
  ++block->locks;
  return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* block = Find(heap, hMem);
  if (block == nullptr || block->locks == 0) {
    return 0;
  }
  --block->locks;
  return block->locks > 0 ? 1 : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  if (hMem == nullptr) {
    return nullptr;
  }
  // A locked block is freed all the same; its address is dead afterwards.
  return heap.blocks.erase(Token(hMem)) == 1 ? nullptr : hMem;
}

UINT GlobalLockCount(HGLOBAL hMem) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  const Block* block = Find(heap, hMem);
  return block == nullptr ? 0 : block->locks;
}

void FailGlobalAllocAt(int n) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  heap.failAllocAt = n;
}

void FailGlobalLockAt(int n) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  heap.failLockAt = n;
}

}  // namespace vardoke::platform
