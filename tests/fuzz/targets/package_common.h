// What the package targets do with a parser: read the entries a skin package is looked up
// by, through every reading operation, and check what they hand back.
#pragma once

#include <cstdint>

#include "skins/mem_buffer.h"
#include "skins/package.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline void Touch(std::uint8_t byte) {
  volatile std::uint8_t sink = byte;
  (void)sink;
}

inline void ReadEntries(skins::IDBParser* parser) {
  static const char* const kPaths[] = {
      "skin.xml", "\\skin.xml", "SKIN.XML", "images\\bg.png", "/images/bg.png",
      "images",   "a\\b\\c",    "",         nullptr,
  };
  for (const char* path : kPaths) {
    parser->Exists(path);
    skins::MemoryBlock block;
    std::uint32_t size = 0;
    if (skins::Succeeded(parser->ReadToMemory(path, &block, &size))) {
      Check(block != nullptr, "ReadToMemory succeeded without a block");
      Check(size <= skins::kMaxEntrySize, "an entry beyond the entry limit was read");
      // Read the last byte: under ASan a block smaller than it claims is a finding.
      if (size > 0) Touch(block[size - 1]);
    }
    skins::CMemBufferAlloc* buffer = nullptr;
    if (skins::Succeeded(parser->ReadToBuffer(path, &buffer))) {
      Check(buffer != nullptr, "ReadToBuffer succeeded without a buffer");
      Check(buffer->size() <= skins::kMaxEntrySize, "an entry beyond the entry limit was read");
      if (buffer->size() > 0) Touch(buffer->data()[buffer->size() - 1]);
    }
    if (buffer != nullptr) buffer->Release();
  }
}

}  // namespace fuzz
