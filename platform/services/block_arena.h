#pragma once
// An allocator for one engine's heap (the script engine's, the HTML parser's): every block
// carries a header in a list, so the whole heap can be freed at once, even when the engine was
// left mid-work and can no longer free it itself. It counts the bytes it holds and refuses a
// block past its limit. One thread at a time.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace sdk {

class BlockArena {
 public:
  explicit BlockArena(std::size_t limit = 0) : limit_(limit) {}
  ~BlockArena() { releaseAll(); }
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;

  void setLimit(std::size_t limit) { limit_ = limit; }
  std::size_t used() const { return used_; }

  // A block of `size` bytes, or nullptr (size 0, past the limit, or no memory).
  void* allocate(std::size_t size) {
    if (size == 0 || size > limit_ || used_ + size > limit_) return nullptr;
    auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!block) return nullptr;
    block->size = size;
    block->next = head_.next;
    block->prev = &head_;
    head_.next->prev = block;
    head_.next = block;
    used_ += size;
    return block + 1;
  }
  void release(void* ptr) {
    if (!ptr) return;
    auto* block = static_cast<Header*>(ptr) - 1;
    block->prev->next = block->next;
    block->next->prev = block->prev;
    used_ -= block->size;
    std::free(block);
  }
  void* reallocate(void* ptr, std::size_t size) {
    if (!ptr) return allocate(size);
    if (size == 0) {
      release(ptr);
      return nullptr;
    }
    auto* old = static_cast<Header*>(ptr) - 1;
    void* fresh = allocate(size);
    if (!fresh) return nullptr;
    std::memcpy(fresh, ptr, std::min(old->size, size));
    release(ptr);
    return fresh;
  }
  void releaseAll() {
    while (head_.next != &head_) release(head_.next + 1);
  }

 private:
  struct alignas(16) Header {
    Header* prev;
    Header* next;
    std::size_t size;
  };
  Header head_{&head_, &head_, 0};
  std::size_t used_ = 0;
  std::size_t limit_;
};

}  // namespace sdk
