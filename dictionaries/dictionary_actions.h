// The settings window's entries of the dictionary features: the custom phrase dialog, the
// dictionary page's buttons and links, and the imported word lists.
#pragma once

#include <filesystem>

#include "platform/paths.h"

namespace dictionaries {

// Puts the entries in place (settings_ui::TheMainDlgActions()). `compile_program` is the
// executable run with "compile_imports" when the imported word lists change: this program.
void InstallMainDlgActions(
    const std::filesystem::path& compile_program = platform::ExecutablePath());

// The engine's folders as the settings window uses them: the user data folder, and the
// shared data folder (the "data" folder beside the program when the engine has none).
std::filesystem::path UserDir();
std::filesystem::path SharedDir();

}  // namespace dictionaries
