// A growable byte buffer, reference counted for one thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "skins/smart_object.h"

namespace skins {

class CMemBufferAlloc : public CSTSmartObject {
 public:
  static constexpr std::size_t kGrowthStep = 256;

  CMemBufferAlloc() = default;
  ~CMemBufferAlloc() override;
  CMemBufferAlloc(const CMemBufferAlloc&) = delete;
  CMemBufferAlloc& operator=(const CMemBufferAlloc&) = delete;

  // Makes the buffer hold `size` bytes and returns its data, or nullptr when it cannot
  // grow (the buffer is then left as it was). Growing allocates the size rounded up to the
  // growth step plus 4 bytes and zeroes the bytes past the old size; shrinking only lowers
  // the size. A buffer that never held anything has no data.
  std::uint8_t* Resize(std::size_t size);

  std::uint8_t* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t step_ = kGrowthStep;
  std::size_t size_ = 0;
};

}  // namespace skins
