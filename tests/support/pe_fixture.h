// Builds tiny PE images with a version resource, standing in for the input method
// service's executable in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

struct PeVersion {
  std::uint16_t major, minor, build, revision;
};

enum class PeKind { kPe32, kPe32Plus };

// The bytes of a minimal PE image (one ".rsrc" section) whose version resource carries
// `version` as its file version.
std::string MakeVersionedPe(PeVersion version, PeKind kind = PeKind::kPe32);

void WriteVersionedPe(const std::filesystem::path& path, PeVersion version,
                      PeKind kind = PeKind::kPe32);

}  // namespace testing_support
