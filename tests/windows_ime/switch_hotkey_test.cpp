// The switch hotkey in both forms on the registry store, and the settings window's load
// and save of it.
#include "windows_ime/switch_hotkey.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/windows_ime/registry_fixture.h"

namespace {

using namespace windows_ime;
using testing_support::kHkcu;
using testing_support::kOtherClsid;
using testing_support::kOtherProfile;

// Text forms of our GUIDs, written into entries and compared against what is read back.
const std::string kOurClsid = base::GuidToText(kTextServiceClsid);
const std::string kOurProfile = base::GuidToText(kLanguageProfileGuid);

class HotkeyTest : public testing_support::RegistryTest {
 public:
  // Packs the value little-endian into four bytes: 0xE0200804 gives 04 08 20 E0.
  static platform::RegValue Bin(std::uint32_t v) {
    return platform::RegValue::Binary(
        {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  }
  // Writes all three numbers as 4-byte binary values under the id's subkey.
  void AddImm(std::uint32_t id, std::uint32_t modifiers, std::uint32_t key, std::uint32_t target) {
    const std::string sub = std::string(kImmHotKeysKey) + "\\" + base::NumberToText(id);
    ASSERT_TRUE(reg().SetValue(kHkcu, sub, "Key Modifiers", Bin(modifiers)));
    ASSERT_TRUE(reg().SetValue(kHkcu, sub, "Virtual Key", Bin(key)));
    ASSERT_TRUE(reg().SetValue(kHkcu, sub, "Target IME", Bin(target)));
  }
  // The direct-switch entries as "id clsid modifiers key".
  std::vector<std::string> TsfEntries() {
    // Any CLSID other than ours prints as "other".
    std::vector<std::string> out;
    for (const std::string& id : reg().SubKeyNames(kHkcu, kDirectSwitchKey)) {
      const std::string key = std::string(kDirectSwitchKey) + "\\" + id;
      out.push_back(id + " " + (Sz(kHkcu, key, "CLSID") == kOurClsid ? "ours" : "other") + " " +
                    Sz(kHkcu, key, "Modifiers") + " " + Sz(kHkcu, key, "VirtualKey"));
    }
    return out;
  }
  // Lists each IMM entry as "id modifiers key target". A value that is absent or not exactly 4
  // bytes prints as "?".
  std::vector<std::string> ImmEntries() {
    std::vector<std::string> out;
    for (const std::string& id : reg().SubKeyNames(kHkcu, kImmHotKeysKey)) {
      const std::string key = std::string(kImmHotKeysKey) + "\\" + id;
      auto number = [&](const char* name) {
        auto value = reg().GetValue(kHkcu, key, name);
        if (!value || value->binary.size() != 4) return std::string("?");
        const auto& b = value->binary;
        // b[3] is widened to 32 bits before the 24-bit shift. Otherwise a top byte of 0x80 or
        // more, promoted to int, would overflow, as the E0 of 0xE0200804 would.
        return base::NumberToText(b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24);
      };
      out.push_back(id + " " + number("Key Modifiers") + " " + number("Virtual Key") + " " +
                    number("Target IME"));
    }
    return out;
  }
  // Tsf() fills only the GUIDs, and Imm() fills only the layout. Which fields are set picks the
  // hotkey form the functions work on.
  static InputMethodProfile Tsf() {
    InputMethodProfile p;
    p.clsid = kTextServiceClsid;
    p.profile = kLanguageProfileGuid;
    return p;
  }
  static InputMethodProfile Imm(std::uint32_t layout) {
    InputMethodProfile p;
    p.layout = layout;
    return p;
  }
  // Joins the three program values, each as its text or "<missing>".
  std::string ProgramValues() {
    return ValueText(kProgramKey, "HotkeyModifiers") + " " +
           ValueText(kProgramKey, "HotkeyVirtual") + " " +
           ValueText(kProgramKey, "EnableIMMHotkey");
  }
};

TEST_F(HotkeyTest, TsfEntriesOfTheSameKeysOrOfTheInputMethodAreReplaced) {
  AddTsf(0x1000, base::GuidToText(kOtherClsid), base::GuidToText(kOtherProfile), 0xC002, 0x41);
  AddTsf(0x1002, kOurClsid, kOurProfile, 0xC002, 0x42);  // ours, on other keys
  AddTsf(0x1003, base::GuidToText(kOtherClsid), base::GuidToText(kOtherProfile), 0xC006, 0xDE);
  AddTsf(0x0FFF, base::GuidToText(kOtherClsid), "{x}", 0xC006, 0xDE);  // outside our ids
  // 1003 (another input method on the same keys) and 1002 (ours on other keys) go. 1000 stays
  // because its keys differ, and 0FFF stays though its keys match. The new entry takes 00001001,
  // free once 1002 and 1003 are gone.
  EXPECT_EQ(WriteSwitchHotkey(Tsf(), {0xC006, 0xDE}), 0u);
  EXPECT_EQ(TsfEntries(), (std::vector<std::string>{"00000FFF other 0000C006 000000DE",
                                                    "00001000 other 0000C002 00000041",
                                                    "00001001 ours 0000C006 000000DE"}));
  const std::string key = std::string(kDirectSwitchKey) + "\\00001001";
  EXPECT_EQ(Sz(kHkcu, key, "Profile"), kOurProfile);
  // The entry also gets a fixed PreservedKeyId text and the language as LangId.
  EXPECT_EQ(Sz(kHkcu, key, "PreservedKeyId"), "{D4A7C2E8-1B93-4F56-8E0A-3C7B5D9F2E61}");
  EXPECT_EQ(Sz(kHkcu, key, "LangId"), "00000804");
}

TEST_F(HotkeyTest, SavingTheSameHotkeyTwiceLeavesOneEntry) {
  EXPECT_EQ(WriteSwitchHotkey(Tsf(), {0xC002, 0xDE}), 0u);
  EXPECT_EQ(WriteSwitchHotkey(Tsf(), {0xC002, 0xDE}), 0u);
  // The second identical write replaces the first entry instead of adding one at the next id.
  EXPECT_EQ(TsfEntries(), (std::vector<std::string>{"00001000 ours 0000C002 000000DE"}));
  // Entries that were already doubled keep the first; the GUID text compares without case.
  AddTsf(0x1005, "{5c1e9a37-0d42-4b8e-9f61-2a7d3c8b4e10}", kOurProfile, 0xC002, 0xDE);
  // The lower-case GUID still counts as ours, so the later 1005 entry is removed and 1000 is kept.
  EXPECT_EQ(WriteSwitchHotkey(Tsf(), {0xC002, 0xDE}), 0u);
  EXPECT_EQ(TsfEntries(), (std::vector<std::string>{"00001000 ours 0000C002 000000DE"}));
}

TEST_F(HotkeyTest, ReadFindsTheInputMethodsEntry) {
  Hotkey hotkey;
  // -1 means no entry was found, 1 that one was read into hotkey. Entry 1000 shares our profile
  // but not our CLSID, so it is passed over.
  EXPECT_EQ(ReadSwitchHotkey(Tsf(), &hotkey), -1);
  AddTsf(0x1000, base::GuidToText(kOtherClsid), kOurProfile, 0xC002, 0x41);
  AddTsf(0x1001, kOurClsid, kOurProfile, 0xC005, 0x31);
  EXPECT_EQ(ReadSwitchHotkey(Tsf(), &hotkey), 1);
  EXPECT_EQ(hotkey.modifiers, 0xC005u);
  EXPECT_EQ(hotkey.virtual_key, 0x31u);
  // The IMM form looks at the IMM entries by their target.
  EXPECT_EQ(ReadSwitchHotkey(Imm(0xE0200804), &hotkey), -1);
  // Found by its Target IME matching the layout; the three numbers are read from the binary
  // values.
  AddImm(0x101, 0xC002, 0x20, 0xE0200804);
  EXPECT_EQ(ReadSwitchHotkey(Imm(0xE0200804), &hotkey), 1);
  EXPECT_EQ(hotkey.modifiers, 0xC002u);
  EXPECT_EQ(hotkey.virtual_key, 0x20u);
}

TEST_F(HotkeyTest, ClearRemovesOnlyTheInputMethodsEntries) {
  // 0x80070002 is HresultFromError(2), from opening the absent direct-switch key.
  EXPECT_EQ(ClearSwitchHotkey(Tsf()), 0x80070002u);  // no key yet
  AddTsf(0x1000, kOurClsid, kOurProfile, 0xC002, 0x41);
  AddTsf(0x1001, base::GuidToText(kOtherClsid), base::GuidToText(kOtherProfile), 0xC002, 0x42);
  AddTsf(0x1002, kOurClsid, kOurProfile, 0xC006, 0x43);
  EXPECT_EQ(ClearSwitchHotkey(Tsf()), 0u);
  EXPECT_EQ(TsfEntries(), (std::vector<std::string>{"00001001 other 0000C002 00000042"}));
  AddImm(0x100, 0xC002, 0x41, 0xE0200804);
  AddImm(0x101, 0xC002, 0x42, 0xE0210804);
  EXPECT_EQ(ClearSwitchHotkey(Imm(0xE0200804)), 0u);
  EXPECT_EQ(ImmEntries(), (std::vector<std::string>{"00000101 0000C002 00000042 E0210804"}));
  // The layout that lost its hotkey is recorded as reloaded.
  EXPECT_EQ(Recorded("KeyboardLayouts\\E0200804", "Flags"), "00000010");
}

TEST_F(HotkeyTest, ImmFormRegistersAndReplacesStaleEntries) {
  RunAs(6, 1);
  SetPreload({"E0210804", "E0200804"});
  AddImm(0x100, 0xC002, 0x41, 0xE0210804);  // another IME on the same keys
  AddImm(0x102, 0xC004, 0x42, 0xE0200804);  // ours on other keys
  AddImm(0x200, 0xC002, 0x41, 0xE0220804);  // outside the direct-switch ids: kept
  // Slot 0x100 held another IME on the same keys and is taken over by ours; 0x102, ours on other
  // keys, is removed. 0x200 keeps its entry though its keys match too.
  EXPECT_EQ(WriteSwitchHotkey(Imm(0xE0200804), {0xC002, 0x41}), 0u);
  EXPECT_EQ(ImmEntries(), (std::vector<std::string>{"00000100 0000C002 00000041 E0200804",
                                                    "00000200 0000C002 00000041 E0220804"}));
  // The system was asked to register it, and to reload the layouts that lost a hotkey.
  EXPECT_EQ(Recorded("ImmHotKeys\\00000100", "Target"), "E0200804");
  EXPECT_EQ(Recorded("ImmHotKeys\\00000100", "VirtualKey"), "00000041");
  EXPECT_EQ(Recorded("KeyboardLayouts\\E0210804", "Flags"), "00000010");
  EXPECT_EQ(Recorded("KeyboardLayouts\\E0200804", "Flags"), "00000010");
  // E0220804 kept its entry, so no reload was recorded for it.
  EXPECT_EQ(Recorded("KeyboardLayouts\\E0220804", "Flags"), "<missing>");

  // Again: the entry stays and is registered again under its id.
  ASSERT_TRUE(reg().DeleteTree(kHkcu, std::string(platform::kSystemRecordKey) + "\\ImmHotKeys"));
  // The record was cleared first, so a new registration under 00000100 shows the system call was
  // repeated even though the stored entry didn't change.
  EXPECT_EQ(WriteSwitchHotkey(Imm(0xE0200804), {0xC002, 0x41}), 0u);
  EXPECT_EQ(ImmEntries().size(), 2u);
  EXPECT_EQ(Recorded("ImmHotKeys\\00000100", "Modifiers"), "0000C002");
}

TEST_F(HotkeyTest, AFailedImmRegistrationIsReportedAndNotStored) {
  // The system refuses a hotkey for a layout that is no IME.
  EXPECT_EQ(WriteSwitchHotkey(Imm(0x0804), {0xC002, 0x41}), 0x80070057u);
  // 0x80070057 is E_INVALIDARG. Because the registration failed, nothing is written to the store.
  EXPECT_TRUE(ImmEntries().empty());
}

TEST_F(HotkeyTest, HresultsOfSystemErrors) {
  // HresultFromError maps 0 to 0. A code that already has the high bit passes unchanged. Any other
  // code keeps its low 16 bits under 0x8007, so 0x12345 becomes 0x80072345.
  EXPECT_EQ(HresultFromError(5), 0x80070005u);
  EXPECT_EQ(HresultFromError(0x12345), 0x80072345u);
  EXPECT_EQ(HresultFromError(0), 0u);
  EXPECT_EQ(HresultFromError(0x80004005), 0x80004005u);
}

// arrange fills the store through the fixture before loading; version is passed to RunAs.
struct LoadCase {
  const char* name;
  std::pair<int, int> version;
  std::function<void(HotkeyTest&)> arrange;
  HotkeySettings expected;
};

class LoadTest : public HotkeyTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, ShowsWhatIsStored) {
  const LoadCase& c = GetParam();
  RunAs(c.version.first, c.version.second);
  c.arrange(*this);
  HotkeySettings got = LoadHotkeySettings();
  EXPECT_EQ(got.enabled, c.expected.enabled);
  EXPECT_EQ(got.modifiers, c.expected.modifiers);
  EXPECT_EQ(got.virtual_key, c.expected.virtual_key);
}

// With nothing stored, the defaults are disabled, 0 and 222. A system entry with 0xC006 loads as
// enabled, while 0x0004 loads its numbers but stays disabled. Program values appear when the
// system has no entry, still unchecked even with EnableIMMHotkey 1. On 6.1 without an IME layout
// they are ignored, and there an IMM entry for the layout counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTest,
    testing::Values(LoadCase{"NothingStored", {10, 0}, [](HotkeyTest&) {}, {false, 0, 222}},
                    LoadCase{"SystemHotkeyWithCtrl",
                             {10, 0},
                             [](HotkeyTest& fixture) {
                               fixture.AddTsf(0x1000, kOurClsid, kOurProfile, 0xC006, 0x51);
                             },
                             {true, 0xC006, 0x51}},
                    LoadCase{"SystemHotkeyWithoutCtrl",
                             {10, 0},
                             [](HotkeyTest& fixture) {
                               fixture.AddTsf(0x1000, kOurClsid, kOurProfile, 0x0004, 0x51);
                             },
                             {false, 0x0004, 0x51}},
                    LoadCase{"ProgramValuesWhenTheSystemHasNone",
                             {10, 0},
                             [](HotkeyTest& fixture) {
                               fixture.SetDword(kHkcu, kProgramKey, "HotkeyModifiers", 1);
                               fixture.SetDword(kHkcu, kProgramKey, "HotkeyVirtual", 0x4B);
                               fixture.SetDword(kHkcu, kProgramKey, "EnableIMMHotkey", 1);
                             },
                             {false, 1, 0x4B}},
                    LoadCase{"NotRegisteredKeepsTheDefaults",
                             {6, 1},
                             [](HotkeyTest& fixture) {
                               fixture.SetDword(kHkcu, kProgramKey, "HotkeyVirtual", 0x4B);
                             },
                             {false, 0, 222}},
                    LoadCase{"ImmHotkeyOfTheLayout",
                             {6, 1},
                             [](HotkeyTest& fixture) {
                               fixture.AddLayout("E0200804", "TovirInput.ime");
                               fixture.AddImm(0x100, 0xC002, 0x4B, 0xE0200804);
                             },
                             {true, 0xC002, 0x4B}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HotkeyTest, SaveRegistersClearsAndKeepsTheProgramValues) {
  // Checked: registered with Ctrl added, and kept.
  SaveHotkeySettings({true, kModShift, 0x51});
  // Saved with kModShift, the entry holds 0xC006 while the program value stays 4, so the save adds
  // 0xC002 to the modifiers.
  EXPECT_EQ(TsfEntries(), (std::vector<std::string>{"00001000 ours 0000C006 00000051"}));
  EXPECT_EQ(ProgramValues(), "00000004 00000051 00000001");
  // A field without a key changes nothing at all.
  const std::string before = HkcuText();
  // A virtual key of 0 returns before any write; the whole hive is compared.
  SaveHotkeySettings({false, 0, 0});
  EXPECT_EQ(HkcuText(), before);
  // Unchecked: every entry of the input method goes.
  AddTsf(0x1001, kOurClsid, kOurProfile, 0xC002, 0x52);
  // Removes entry 1001 too, on keys never saved here. Modifiers, key and 0 for enabled are still
  // stored.
  SaveHotkeySettings({false, kModAlt, 0x53});
  EXPECT_TRUE(TsfEntries().empty());
  EXPECT_EQ(ProgramValues(), "00000001 00000053 00000000");
  // The next load shows the program's values, unchecked.
  HotkeySettings loaded = LoadHotkeySettings();
  // No system entry is left, so the load falls back to the program values.
  EXPECT_FALSE(loaded.enabled);
  EXPECT_EQ(loaded.modifiers, kModAlt);
  EXPECT_EQ(loaded.virtual_key, 0x53u);
}

TEST_F(HotkeyTest, WithoutTheInputMethodOnlyTheProgramValuesAreWritten) {
  RunAs(6, 1);
  // On 6.1 no IME layout is registered, so neither hotkey key is created.
  SaveHotkeySettings({true, 0, 0x51});
  EXPECT_FALSE(reg().KeyExists(kHkcu, kDirectSwitchKey));
  EXPECT_FALSE(reg().KeyExists(kHkcu, kImmHotKeysKey));
  // The modifiers are stored as given, and Ctrl is not added.
  EXPECT_EQ(ProgramValues(), "00000000 00000051 00000001");
}

}  // namespace
