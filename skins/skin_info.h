// One skin of the skin list, and where its package comes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skins {

// Field capacities in UTF-16 units, terminator included. Texts are held as UTF-8 and
// never take more than capacity - 1 units (see FitField).
inline constexpr std::size_t kGuidCapacity = 64;
inline constexpr std::size_t kNameCapacity = 64;
inline constexpr std::size_t kTimeCapacity = 64;
inline constexpr std::size_t kTextCapacity = 64;
inline constexpr std::size_t kDescriptionCapacity = 128;

enum SkinType : std::int32_t {
  kBuiltInSkin = 1,  // in the program's own "skin" folder
  kUserSkin = 2,     // in the user's skin folder
};

enum SourceKind : std::int32_t {
  kSourceNone = -1,
  kSourceFile = 0,      // location: the package's file path
  kSourceResource = 1,  // resource: a package built into the program
  kSourceSection = 2,   // location: the name of a shared skin section
};

// A package built into the program (platform/embedded_resource.h).
struct ResourceRef {
  std::string module;
  std::uint16_t id = 0;
  std::string type;
};

struct SkinInfo {
  std::string guid;
  std::string name;
  std::string time;
  std::int32_t type = kUserSkin;
  std::int32_t source_kind = kSourceNone;
  std::string location;  // kSourceFile and kSourceSection
  ResourceRef resource;  // kSourceResource
};

// `utf8` made to fit a field of `capacity` UTF-16 units (terminator included): invalid
// UTF-8 sequences become U+FFFD and a longer text is cut after its last whole character
// that fits.
std::string FitField(std::string_view utf8, std::size_t capacity);

}  // namespace skins
