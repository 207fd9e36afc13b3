// Resources built into the program: blocks of bytes found by module name, numeric
// identifier and type name, as a module's resources are found on Windows.
//
// The build embeds files with tovir_embed_resources() (cmake/EmbedResources.cmake), whose
// generated source registers them when the program starts; tests may register their own.
// The running program's own module is named "" (kProgramModule).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

inline constexpr std::string_view kProgramModule = "";

// Registers `bytes`, which must stay valid for the rest of the process (they are not
// copied). Registering the same module, identifier and type again replaces the block.
void RegisterResource(std::string_view module, std::uint16_t id, std::string_view type,
                      std::span<const std::uint8_t> bytes);

// The block registered under this module, identifier and type; type names are compared
// without regard to ASCII case.
std::optional<std::span<const std::uint8_t>> FindResource(std::string_view module, std::uint16_t id,
                                                          std::string_view type);

}  // namespace platform
