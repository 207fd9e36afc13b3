#include "preview/pending.h"

#include <rime/config.h>
#include <rime/lever/custom_settings.h>

#include <sstream>

#include "config/key_bindings.h"
#include "config/rime_config.h"

namespace preview {
namespace {

using config::Store;

// The customisation a levers settings object has gathered (its loaded file and every
// change since) is kept in a protected member of the engine's class; a pointer to that
// member, formed through a derived class, reads it without copying anything.
class CustomConfigAccess : public rime::CustomSettings {
 public:
  static rime::Config& Of(rime::CustomSettings* settings) {
    return settings->*(&CustomConfigAccess::custom_config_);
  }
};

rime::CustomSettings* EngineObject(const config::CustomSettings& settings) {
  // The levers module hands out its CustomSettings objects under the opaque C type.
  return reinterpret_cast<rime::CustomSettings*>(settings.get());
}

std::string Text(rime::Config& config) {
  std::ostringstream out;
  config.SaveToStream(out);
  return std::move(out).str();
}

// Sets `entries` into the "patch" map of the customisation `text`.
std::string WithPatches(
    const std::string& text,
    const std::vector<std::pair<std::string, rime::an<rime::ConfigItem>>>& entries) {
  rime::Config merged;
  std::istringstream in(text);
  merged.LoadFromStream(in);
  rime::an<rime::ConfigMap> patch = merged.GetMap("patch");
  if (!patch) patch = rime::New<rime::ConfigMap>();
  for (const auto& [key, item] : entries) patch->Set(key, item);
  merged.SetItem("patch", patch);
  return Text(merged);
}

// The entries the confirm step adds to the "default" customisation.
std::vector<std::pair<std::string, rime::an<rime::ConfigItem>>> DefaultExtras(
    const WindowExtras& extras) {
  std::vector<std::pair<std::string, rime::an<rime::ConfigItem>>> entries;
  if (extras.controls && config::BindingMask(*extras.controls) != extras.loaded_binding_mask) {
    // The same patch the confirm step writes, built in an object that is never loaded or
    // saved.
    config::CustomSettings scratch(config::StoreId(Store::kDefault));
    if (scratch.ok()) {
      config::WriteKeyBindingPatch(*extras.controls, scratch);
      if (auto patch = CustomConfigAccess::Of(EngineObject(scratch)).GetMap("patch")) {
        for (const auto& [key, item] : *patch) entries.emplace_back(key, item);
      }
    }
  }
  if (extras.punctuation_pairing) {
    for (const auto& [key, yaml] : config::PunctuationPatch(*extras.punctuation_pairing)) {
      rime::Config value;
      std::istringstream in(yaml);
      if (value.LoadFromStream(in)) entries.emplace_back(key, value.GetItem(""));
    }
  }
  return entries;
}

}  // namespace

std::vector<CustomFile> PendingCustomFiles(const config::SettingsObjects& settings,
                                           const WindowExtras& extras) {
  std::vector<CustomFile> files;
  for (Store store : config::kMainWindowStores) {
    const config::CustomSettings* object = settings.Get(store);
    if (!object || !object->ok()) continue;
    rime::CustomSettings* engine_object = EngineObject(*object);
    const bool is_default = store == Store::kDefault;
    auto entries = is_default ? DefaultExtras(extras)
                              : std::vector<std::pair<std::string, rime::an<rime::ConfigItem>>>{};
    if (!engine_object->modified() && entries.empty()) continue;
    std::string text = Text(CustomConfigAccess::Of(engine_object));
    if (!entries.empty()) text = WithPatches(text, entries);
    files.push_back({config::CustomName(object->id()) + ".custom.yaml", std::move(text)});
  }
  return files;
}

}  // namespace preview
