// The settings window's unconfirmed settings as the customisation files its confirm step
// would save, taken without saving anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/setting_catalogue.h"
#include "preview/protocol.h"

namespace preview {

// What the window's confirm step writes beside its settings objects, read from its
// controls.
struct WindowExtras {
  // The key-binding controls; with a mask other than `loaded_binding_mask` the key-binding
  // patch is rebuilt from them, as the confirm step does.
  const config::IControls* controls = nullptr;
  std::uint32_t loaded_binding_mask = 0;
  // Set when punctuation pairing differs from what was loaded: the paired tables (true)
  // or the plain ones.
  std::optional<bool> punctuation_pairing;
};

// The text each held settings object with unsaved changes would save now (its loaded
// customisation and every change since), plus the confirm step's patches of "default".
// Objects without changes are left out: the preview's copy of their file is the user's.
std::vector<CustomFile> PendingCustomFiles(const config::SettingsObjects& settings,
                                           const WindowExtras& extras = {});

}  // namespace preview
