/*
 * Implements the growable, zero-filled byte buffer behind entry reads.
 */
#include "skins/mem_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace skins {

CMemBufferAlloc::~CMemBufferAlloc() { std::free(data_); }

std::uint8_t* CMemBufferAlloc::Resize(std::size_t size) {
  if (size > size_) {
    // Keeps the rounding below from overflowing: a size within two growth steps of the maximum is
    // refused.
    if (size > std::numeric_limits<std::size_t>::max() - 2 * step_) return nullptr;
    std::size_t wanted = size == 0 ? step_ : size;
    // Rounds up to whole steps and adds 4 spare bytes. With step 256, a size of 300 gives
    // (300+255)/256*256+4 = 516 bytes.
    std::size_t needed = (wanted + step_ - 1) / step_ * step_ + 4;
    if (capacity_ < needed) {
      auto* grown = static_cast<std::uint8_t*>(std::realloc(data_, needed));
      if (grown == nullptr) return nullptr;
      std::memset(grown + capacity_, 0, needed - capacity_);
      data_ = grown;
      capacity_ = needed;
    }
    // Zeroes the bytes between the old and new size, which may still hold data from before an
    // earlier shrink.
    std::memset(data_ + size_, 0, size - size_);
  }
  size_ = size;
  return data_;
}

}  // namespace skins
