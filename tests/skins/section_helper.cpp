// Test helper: a second process for the shared skin section tests.
//   section_helper share <package> <guid> <time>
//       builds a shared-section source for the package file, prints
//       "ready <1 when it opened an existing section, else 0> <name from the header>",
//       then waits until its stdin closes (or it is killed);
//   section_helper share-once <package> <guid> <time>   the same, then exits at once;
//   section_helper lock <mutex name>    holds the waitable mutex, prints "locked", waits;
//   section_helper half-create <section name>    creates a section of 4096 bytes without
//       filling it, as a creator that dies first would leave it, prints "created", waits.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/shared_memory.h"
#include "skins/shared_section.h"
#include "skins/skin_header.h"

namespace {

void WaitForStdinToClose() {
  char c;
  while (read(0, &c, 1) > 0) {
  }
}

int Share(const char* package, const char* guid, const char* time, bool wait) {
  skins::SkinInfo info;
  info.source_kind = skins::kSourceFile;
  info.location = package;
  info.guid = guid;
  info.time = time;
  skins::CSmartPtr<skins::CDBSharedMemFile> file(new skins::CDBSharedMemFile(info));
  if (!file->IsValid()) {
    std::puts("invalid");
    return 1;
  }
  skins::MemoryBlock block;
  std::uint32_t size = 0;
  skins::SkinUtility::CSkinHeaderReader header;
  if (skins::Succeeded(file->ReadToMemory("\\skin.xml", &block, &size))) {
    skins::ParseSkinHeaderDocument(block.get(), size, &header);
  }
  std::printf("ready %d %s\n", file->opened_existing() ? 1 : 0, header.name.c_str());
  std::fflush(stdout);
  if (wait) WaitForStdinToClose();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "share") == 0)
    return Share(argv[2], argv[3], argv[4], true);
  if (argc == 5 && std::strcmp(argv[1], "share-once") == 0) {
    return Share(argv[2], argv[3], argv[4], false);
  }
  if (argc == 3 && std::strcmp(argv[1], "lock") == 0) {
    platform::WaitableMutex mutex;
    if (!mutex.Lock(argv[2])) return 1;
    std::puts("locked");
    std::fflush(stdout);
    WaitForStdinToClose();
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "half-create") == 0) {
    platform::SharedMemory section;
    if (section.Create(argv[2], 4096) != platform::SharedMemory::Outcome::kCreated) return 1;
    std::puts("created");
    std::fflush(stdout);
    WaitForStdinToClose();
    return 0;
  }
  return 2;
}
