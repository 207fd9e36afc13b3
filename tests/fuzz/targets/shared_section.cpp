// The reader of shared skin sections: a section whose bytes are anything (as another
// process could leave them) is opened, checked and read like a package.
#include <endian.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/shared_memory.h"
#include "skins/shared_section.h"
#include "skins/skin_info.h"
#include "tests/fuzz/targets/package_common.h"

// Runs once before the first input, so whatever the section code touches of the user's folders
// lands under the scratch folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::IsolateUserFolders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // a section has at least one byte
  // One name per process, built once: every run creates the section under it, checks that Create
  // reports kCreated, and closes it again at the end.
  static const std::string name = "TovirInput_Skin_fuzz_" + std::to_string(getpid());
  platform::SharedMemory section;
  fuzz::Check(section.Create(name, size) == platform::SharedMemory::Outcome::kCreated,
              "cannot make the section");
  // The input goes into the section verbatim, so its first four bytes are the size word the reader
  // checks.
  std::memcpy(section.data(), data, size);

  skins::SkinInfo info;
  info.source_kind = skins::kSourceSection;
  info.location = name;
  {
    // The block scope ends this handle on the reader before the section is closed below.
    skins::CSmartPtr<skins::CDBSharedMemFile> file(new skins::CDBSharedMemFile(info));
    if (file->IsValid()) {
      // A section the reader takes must hold a little-endian size word above the header size and
      // no larger than the bytes written: with 100 input bytes, a word of 64 passes only if the
      // header size is below 64.
      fuzz::Check(size >= 4, "a section without a size word was taken");
      std::uint32_t declared = 0;
      std::memcpy(&declared, data, sizeof declared);
      declared = le32toh(declared);
      fuzz::Check(declared > skins::kSectionHeaderSize && declared <= size,
                  "a section with a bad size word was taken");
      fuzz::Check(file->section_size() == declared, "the size word read is not the one written");
      for (const char* path : {"skin.xml", "\\images\\bg.png", "images"}) {
        file->Exists(path);
        skins::MemoryBlock block;
        std::uint32_t read = 0;
        // Reading the last claimed byte makes a block shorter than `read` show up under the
        // address sanitizer.
        if (skins::Succeeded(file->ReadToMemory(path, &block, &read)) && read > 0) {
          fuzz::Touch(block[read - 1]);
        }
      }
    }
  }
  section.Close();
  return 0;
}
