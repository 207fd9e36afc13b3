// Linux: the calls are recorded in the registry store (see input_method_system.h).
#include <charconv>
#include <cstdio>

#include "platform/input_method_system.h"
#include "platform/registry.h"

namespace platform {
namespace {

std::string Hex8(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The key under kSystemRecordKey where a call is recorded.
std::string RecordKey(const std::string& sub) { return std::string(kSystemRecordKey) + "\\" + sub; }

bool Record(const std::function<bool(RegistryHive&)>& change) {
  return Registry::Default().Edit(Hive::kCurrentUser, change);
}

// A layout name is exactly eight hexadecimal digits.
bool ParseLayoutName(std::string_view name, std::uint32_t* layout) {
  if (name.size() != 8) return false;
  const char* end = name.data() + name.size();
  auto [stop, error] = std::from_chars(name.data(), end, *layout, 16);
  return error == std::errc() && stop == end;
}

class RecordedProfiles : public InputProcessorProfiles {
 public:
  bool EnableLanguageProfile(const std::string& clsid, std::uint16_t language,
                             const std::string& profile, bool enable) override {
    const std::string key =
        RecordKey("TextServices\\" + clsid + "\\0x" + Hex8(language) + "\\" + profile);
    return Record([&](RegistryHive& hive) {
      return hive.SetValue(key, "Enabled", RegValue::Dword(enable ? 1 : 0));
    });
  }
  bool SetDefaultLanguageProfile(std::uint16_t language, const std::string& clsid,
                                 const std::string& profile) override {
    const std::string key = RecordKey("DefaultLanguageProfiles\\0x" + Hex8(language));
    return Record([&](RegistryHive& hive) {
      return hive.SetValue(key, "CLSID", RegValue::Sz(clsid)) &&
             hive.SetValue(key, "Profile", RegValue::Sz(profile));
    });
  }
};

}  // namespace

std::uint32_t LoadKeyboardLayout(std::string_view name, std::uint32_t flags) {
  std::uint32_t layout = 0;
  if (!ParseLayoutName(name, &layout) || layout == 0) return 0;
  const std::string key = RecordKey("KeyboardLayouts\\" + Hex8(layout));
  bool recorded = Record(
      [&](RegistryHive& hive) { return hive.SetValue(key, "Flags", RegValue::Dword(flags)); });
  if (!recorded) return 0;
  return layout < 0x10000 ? layout * 0x10001u : layout;
}

bool SetDefaultInputLanguage(std::uint32_t layout) {
  if (layout == 0) return false;
  return Record([&](RegistryHive& hive) {
    return hive.SetValue(kSystemRecordKey, "DefaultInputLanguage", RegValue::Dword(layout));
  });
}

std::unique_ptr<InputProcessorProfiles> CreateInputProcessorProfiles() {
  return std::make_unique<RecordedProfiles>();
}

bool SetImmHotKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t virtual_key,
                  std::uint32_t layout, std::uint32_t* error) {
  auto fail = [error](std::uint32_t code) {
    if (error) *error = code;
    return false;
  };
  if ((layout & 0xF0000000u) != 0xE0000000u) return fail(kErrorInvalidParameter);
  const std::string key = RecordKey("ImmHotKeys\\" + Hex8(id));
  bool recorded = Record([&](RegistryHive& hive) {
    return hive.SetValue(key, "Modifiers", RegValue::Dword(modifiers)) &&
           hive.SetValue(key, "VirtualKey", RegValue::Dword(virtual_key)) &&
           hive.SetValue(key, "Target", RegValue::Dword(layout));
  });
  if (!recorded) return fail(kErrorBadDatabase);
  return true;
}

}  // namespace platform
