// Finding the input method in the registry store and making it the default input method,
// on the system versions whose lists differ.
#include "windows_ime/input_method_profile.h"

#include <gtest/gtest.h>

#include "tests/windows_ime/registry_fixture.h"

namespace {

using namespace windows_ime;
using testing_support::kHkcu;
using testing_support::kHklm;
using testing_support::kOtherClsid;
using testing_support::kOtherProfile;
using testing_support::kThirdClsid;

// Value names made of the language, a colon, the CLSID text and the profile text. The tests use
// them as InputMethodOverride text and as DWORD value names under a language key, where the number
// gives the input method's rank.
const std::string kOurs =
    "0804:" + base::GuidToText(kTextServiceClsid) + base::GuidToText(kLanguageProfileGuid);
const std::string kOther =
    "0804:" + base::GuidToText(kOtherClsid) + base::GuidToText(kOtherProfile);
// kThird shares kOtherProfile with kOther, so these two names differ only in their CLSID part.
const std::string kThird =
    "0804:" + base::GuidToText(kThirdClsid) + base::GuidToText(kOtherProfile);

class ProfileTest : public testing_support::RegistryTest {
 protected:
  // Only the layout varies between tests; 0 stands for no IME layout. The tests compare the result
  // with 0 for success.
  int MakeDefault(std::uint32_t layout) {
    return MakeDefaultInputMethod(kTextServiceClsid, kLanguageProfileGuid, layout, kLanguageId);
  }
  // A sort-order entry of language 0x0804.
  void AddSortOrder(int n, const base::Guid& clsid, const base::Guid& profile,
                    std::uint32_t layout) {
    // The subkey name is the entry index in eight decimal digits, so 2 gives "00000002", which the
    // SortOrder() expectations spell out.
    const std::string key = SortOrderKey(kLanguageId) + base::FormatText("\\%08d", n);
    SetSz(kHkcu, key, "CLSID", base::GuidToText(clsid));
    SetSz(kHkcu, key, "Profile", base::GuidToText(profile));
    SetDword(kHkcu, key, "KeyboardLayout", layout);
  }
  // Gives one "name CLSID layout" string per entry, in the order SubKeyNames returns. A missing
  // KeyboardLayout is printed as FFFFFFFF, so it can't be mistaken for a stored 0.
  std::vector<std::string> SortOrder() {
    std::vector<std::string> out;
    const std::string parent = SortOrderKey(kLanguageId);
    for (const std::string& n : reg().SubKeyNames(kHkcu, parent)) {
      const std::string key = parent + "\\" + n;
      out.push_back(n + " " + Sz(kHkcu, key, "CLSID") + " " +
                    base::NumberToText(Dword(kHkcu, key, "KeyboardLayout").value_or(0xFFFFFFFF)));
    }
    return out;
  }
};

TEST_F(ProfileTest, TheImeFileIsFoundWithoutRegardToCase) {
  // With no layout in the store the search yields 0. After the three layouts are added, the one
  // whose Ime File matches "TovirInput.ime" except for case is returned; the empty file name and
  // the other IME are passed over.
  EXPECT_EQ(FindInputMethodLayout(), 0u);
  AddLayout("00000409", "");
  AddLayout("E0210804", "OtherIme.ime");
  AddLayout("E0220804", "tovirinput.IME");
  EXPECT_EQ(FindInputMethodLayout(), 0xE0220804u);
}

TEST_F(ProfileTest, OwnRecordOnEachVersion) {
  // Windows 8 and later know the text service even without the IME file.
  InputMethodProfile record = GetInputMethodProfile();
  // No RunAs here, so the version is the one read from the store; with nothing stored that is
  // 10.0, as the StoredVersionTest cases show.
  EXPECT_FALSE(record.empty());
  EXPECT_EQ(record.clsid, kTextServiceClsid);
  EXPECT_EQ(record.layout, 0u);
  // Before, the input method is not registered without its layout.
  RunAs(6, 1);
  // RunAs overrides the version until TearDown clears it. On 6.1 nothing is found while no layout
  // names the IME file.
  EXPECT_TRUE(GetInputMethodProfile().empty());
  // With the layout, a text service that substitutes it completes the record.
  AddLayout("E0200804", "TovirInput.ime");
  // The substitute's layout text names the layout added just above, so that text service's CLSID
  // and profile replace ours in the record.
  AddSubstitute(kOtherClsid, kOtherProfile, 0x0804, "0xE0200804");
  record = GetInputMethodProfile();
  EXPECT_EQ(record.layout, 0xE0200804u);
  EXPECT_EQ(record.clsid, kOtherClsid);
  EXPECT_EQ(record.profile, kOtherProfile);
  // On Windows 10 the own text service stays; its layout comes from the layout scan.
  RunAs(10, 0);
  record = GetInputMethodProfile();
  EXPECT_EQ(record.clsid, kTextServiceClsid);
  EXPECT_EQ(record.layout, 0xE0200804u);
}

TEST_F(ProfileTest, LanguageListReadsTheSortOrderThenThePreloadList) {
  // No sort order: the preload list of the language, without other languages.
  SetPreload({"00000409", "00000804", "E0200804", "08040804"});
  AddSubstitute(kOtherClsid, kOtherProfile, 0x0804, "0x08040804");
  // 00000409 belongs to another language and is dropped. The remaining entries keep their preload
  // order.
  auto list = ReadLanguageProfiles(kLanguageId);
  ASSERT_EQ(list.size(), 2u);  // 08040804 is 00000804 again
  EXPECT_EQ(list[0].layout, 0x0804u);
  // The substitute at 85 names 0x08040804, yet it completes the 0x0804 entry, because both are
  // read as the same layout.
  EXPECT_EQ(list[0].clsid, kOtherClsid);  // completed: the substituting text service
  EXPECT_EQ(list[1].layout, 0xE0200804u);
  EXPECT_TRUE(InputMethodProfile::IsZero(list[1].clsid));
  // The sort order wins; its text services get the layout they substitute.
  AddSortOrder(0, kThirdClsid, kOtherProfile, 0);
  AddSortOrder(1, kOtherClsid, kOtherProfile, 0);
  AddSortOrder(2, kThirdClsid, kOtherProfile, 0);
  list = ReadLanguageProfiles(kLanguageId);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].clsid, kThirdClsid);
  EXPECT_EQ(list[1].clsid, kOtherClsid);
  EXPECT_EQ(list[1].layout, 0x0804u);
}

TEST_F(ProfileTest, Windows7PutsTheLayoutFirstInThePreloadList) {
  RunAs(6, 1);
  AddLayout("E0200804", "TovirInput.ime");
  SetPreload({"00000804", "E0200804", "00000409"});
  // The IME layout moves to the front; the other two keep their relative order, and the list is
  // renumbered from 1.
  EXPECT_EQ(MakeDefault(FindInputMethodLayout()), 0);
  EXPECT_EQ(Preload(), (std::vector<std::string>{"1=E0200804", "2=00000804", "3=00000409"}));
  // The layout was loaded and made the default input language; the assemblies written.
  EXPECT_EQ(Recorded("KeyboardLayouts\\E0200804", "Flags"), "00000009");
  // Both values come from the platform layer's record, not from the real system. The Assemblies
  // KeyboardLayout becomes 0x08040804, not the IME layout that was passed in.
  EXPECT_EQ(Recorded("", "DefaultInputLanguage"), "E0200804");
  EXPECT_EQ(Sz(kHkcu, AssembliesKey(kLanguageId), "Default"), base::GuidToText(kTextServiceClsid));
  EXPECT_EQ(Dword(kHkcu, AssembliesKey(kLanguageId), "KeyboardLayout"), 0x08040804u);
  // No sort order and no text-service calls before Windows 8.
  EXPECT_FALSE(reg().KeyExists(kHkcu, SortOrderKey(kLanguageId)));
  // "<missing>" is the fixture's text for an absent value.
  EXPECT_EQ(Recorded("DefaultLanguageProfiles\\0x00000804", "CLSID"), "<missing>");
}

TEST_F(ProfileTest, BeforeWindows8AnUnregisteredImeAddsNothingToThePreloadList) {
  RunAs(6, 1);
  SetPreload({"00000409", "00000804"});
  // No layout was added, so 0 is passed in. Even so, the language's own layout 00000804 moves
  // ahead of 00000409, and no default input language is recorded.
  EXPECT_EQ(MakeDefault(FindInputMethodLayout()), 0);
  EXPECT_EQ(Preload(), (std::vector<std::string>{"1=00000804", "2=00000409"}));
  EXPECT_EQ(Recorded("", "DefaultInputLanguage"), "<missing>");
}

TEST_F(ProfileTest, Windows10MakesTheTextServiceFirstEverywhere) {
  AddLayout("E0200804", "TovirInput.ime");
  SetPreload({"00000409", "00000804", "E0200804"});
  AddSortOrder(0, kOtherClsid, kOtherProfile, 0);
  // Our service starts second in the sort order. Entry 2 is a plain layout with zero GUIDs and
  // only a KeyboardLayout.
  AddSortOrder(1, kTextServiceClsid, kLanguageProfileGuid, 0);
  AddSortOrder(2, {}, {}, 0xE0200804);
  // Starts as an override for another language; afterwards it must name our input method (see
  // 145).
  SetSz(kHkcu, "Control Panel\\International\\User Profile", "InputMethodOverride", "0409:x");
  ASSERT_TRUE(reg().SetValue(kHkcu, "Control Panel\\International\\User Profile", "Languages",
                             platform::RegValue::MultiSz({"en-US", "zh-Hans-CN"})));
  SetDword(kHkcu, "Control Panel\\International\\User Profile\\zh-Hans-CN", kOther, 1);
  EXPECT_EQ(MakeDefault(FindInputMethodLayout()), 0);

  // Ours moves to index 0, and the entries ahead of it shift down one, keeping their order. The
  // plain layout entry stays at 2.
  EXPECT_EQ(SortOrder(), (std::vector<std::string>{
                             "00000000 " + base::GuidToText(kTextServiceClsid) + " 00000000",
                             "00000001 " + base::GuidToText(kOtherClsid) + " 00000000",
                             "00000002 {00000000-0000-0000-0000-000000000000} E0200804"}));
  // The language's entries first (a text service by its language), then the others.
  EXPECT_EQ(Preload(), (std::vector<std::string>{"1=00000804", "2=E0200804", "3=00000409"}));
  // Under zh-Hans-CN, kOther held rank 1 before the call. Ours takes 1 and kOther moves to 2.
  EXPECT_EQ(Sz(kHkcu, "Control Panel\\International\\User Profile", "InputMethodOverride"), kOurs);
  EXPECT_EQ(Dword(kHkcu, "Control Panel\\International\\User Profile\\zh-Hans-CN", kOurs), 1u);
  EXPECT_EQ(Dword(kHkcu, "Control Panel\\International\\User Profile\\zh-Hans-CN", kOther), 2u);
  // Windows 8 and later also drive the text-service calls: a default profile for language 0x0804
  // and the enabled state of our profile.
  EXPECT_EQ(Recorded("DefaultLanguageProfiles\\0x00000804", "Profile"),
            base::GuidToText(kLanguageProfileGuid));
  EXPECT_EQ(Recorded("TextServices\\" + base::GuidToText(kTextServiceClsid) + "\\0x00000804\\" +
                         base::GuidToText(kLanguageProfileGuid),
                     "Enabled"),
            "00000001");
  // The plain layout of the list was loaded again to take its new place.
  EXPECT_EQ(Recorded("KeyboardLayouts\\E0200804", "Flags"), "00000018");
}

TEST_F(ProfileTest, AnAbsentOverrideOrLanguageKeyStaysAbsent) {
  ASSERT_TRUE(reg().SetValue(kHkcu, "Control Panel\\International\\User Profile", "Languages",
                             platform::RegValue::MultiSz({"zh-Hans-CN"})));
  // The language is listed, but it has no subkey and there is no override value. Neither is
  // created, while the sort order still gets one entry and the empty preload list gets the
  // language's layout.
  EXPECT_EQ(MakeDefault(0), 0);
  EXPECT_FALSE(reg().KeyExists(kHkcu, "Control Panel\\International\\User Profile\\zh-Hans-CN"));
  EXPECT_FALSE(
      reg().GetValue(kHkcu, "Control Panel\\International\\User Profile", "InputMethodOverride"));
  EXPECT_EQ(SortOrder().size(), 1u);
  EXPECT_EQ(Preload(), (std::vector<std::string>{"1=00000804"}));
}

// before is written as DWORD values under the zh-Hans-CN key; after lists the values expected
// there once MakeDefault has run; name becomes the test name suffix.
struct RenumberCase {
  const char* name;
  std::vector<std::pair<std::string, std::uint32_t>> before;
  std::vector<std::pair<std::string, std::uint32_t>> after;
};

class RenumberTest : public ProfileTest, public testing::WithParamInterface<RenumberCase> {};

TEST_P(RenumberTest, ZhHansLanguagesGetTheInputMethodFirst) {
  const std::string key = "Control Panel\\International\\User Profile\\zh-Hans-CN";
  const std::string other_language = "Control Panel\\International\\User Profile\\en-US";
  ASSERT_TRUE(reg().SetValue(kHkcu, "Control Panel\\International\\User Profile", "Languages",
                             platform::RegValue::MultiSz({"en-US", "zh-Hans-CN"})));
  // This en-US value is checked again at the end and must still be 1.
  SetDword(kHkcu, other_language, kOther, 1);
  for (const auto& [name, value] : GetParam().before) SetDword(kHkcu, key, name, value);
  // The layout is 0, so only the text-service form is ranked.
  MakeDefault(0);
  for (const auto& [name, value] : GetParam().after) {
    EXPECT_EQ(Dword(kHkcu, key, name), value) << name;
  }
  EXPECT_EQ(Dword(kHkcu, other_language, kOther), 1u);  // not a zh-Hans language
}

// Traced cases. If ours is at 3, it becomes 1 and the two ranked above it move down to 2 and 3. If
// ours is at 2, only kOther (rank 1) moves down, and kThird keeps 3. If ours is missing, it is
// added at 1 and everyone shifts. "0409:{X}{Y}" is not of the language and keeps its 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenumberTest,
    testing::Values(RenumberCase{"ThirdMovesToTheFront",
                                 {{kOther, 1}, {kThird, 2}, {kOurs, 3}, {"0409:{X}{Y}", 1}},
                                 {{kOther, 2}, {kThird, 3}, {kOurs, 1}, {"0409:{X}{Y}", 1}}},
                    RenumberCase{"SecondLeavesTheThirdInPlace",
                                 {{kOther, 1}, {kOurs, 2}, {kThird, 3}},
                                 {{kOther, 2}, {kOurs, 1}, {kThird, 3}}},
                    RenumberCase{"MissingMovesEveryOneDown",
                                 {{kOther, 1}, {kThird, 2}},
                                 {{kOther, 2}, {kThird, 3}, {kOurs, 1}}},
                    RenumberCase{"AlreadyFirstChangesNothing",
                                 {{kOurs, 1}, {kOther, 2}, {kThird, 3}},
                                 {{kOurs, 1}, {kOther, 2}, {kThird, 3}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ProfileTest, RunningTwiceChangesNothing) {
  // The fixture's registry persists through both rounds, so the 6.1 round starts from what the
  // 10.0 round left, with the same values written again on top.
  for (auto version : {std::pair{10, 0}, std::pair{6, 1}}) {
    RunAs(version.first, version.second);
    AddLayout("E0200804", "TovirInput.ime");
    SetPreload({"00000409", "E0200804", "00000804"});
    AddSortOrder(0, kOtherClsid, kOtherProfile, 0);
    ASSERT_TRUE(reg().SetValue(kHkcu, "Control Panel\\International\\User Profile", "Languages",
                               platform::RegValue::MultiSz({"zh-Hans-CN", "zh-Hans-SG"})));
    SetDword(kHkcu, "Control Panel\\International\\User Profile\\zh-Hans-CN", kOther, 1);
    SetDword(kHkcu, "Control Panel\\International\\User Profile\\zh-Hans-SG", kOurs, 2);
    MakeDefault(FindInputMethodLayout());
    const std::string once = HkcuText();
    MakeDefault(FindInputMethodLayout());
    // The whole serialized HKCU hive must be identical after the second call.
    EXPECT_EQ(HkcuText(), once) << version.first;
  }
}

TEST_F(ProfileTest, DeliberatelyZeroedAssembliesAreLeftAlone) {
  const std::string zero = "{00000000-0000-0000-0000-000000000000}";
  // Both the Default and Profile values hold zero GUID text.
  SetSz(kHkcu, AssembliesKey(kLanguageId), "Default", zero);
  SetSz(kHkcu, AssembliesKey(kLanguageId), "Profile", zero);
  MakeDefault(0);
  EXPECT_EQ(Sz(kHkcu, AssembliesKey(kLanguageId), "Default"), zero);
  EXPECT_EQ(Sz(kHkcu, AssembliesKey(kLanguageId), "Profile"), zero);
  // With both zero, MakeDefault leaves the two texts unchanged and writes no KeyboardLayout.
  EXPECT_FALSE(Dword(kHkcu, AssembliesKey(kLanguageId), "KeyboardLayout"));
  // Only one of them zero: both are written.
  SetSz(kHkcu, AssembliesKey(kLanguageId), "Profile", base::GuidToText(kOtherProfile));
  MakeDefault(0);
  EXPECT_EQ(Sz(kHkcu, AssembliesKey(kLanguageId), "Default"), base::GuidToText(kTextServiceClsid));
  EXPECT_EQ(Sz(kHkcu, AssembliesKey(kLanguageId), "Profile"),
            base::GuidToText(kLanguageProfileGuid));
}

TEST_F(ProfileTest, XpKeepsToThePreloadList) {
  RunAs(5, 1);
  AddLayout("E0200804", "TovirInput.ime");
  SetPreload({"00000804", "E0200804"});
  MakeDefault(FindInputMethodLayout());
  // On 5.1 the preload list is still reordered, but no Assemblies key is created.
  EXPECT_EQ(Preload(), (std::vector<std::string>{"1=E0200804", "2=00000804"}));
  EXPECT_FALSE(reg().KeyExists(kHkcu, AssembliesKey(kLanguageId)));
}

TEST_F(ProfileTest, AMalformedHiveIsLeftAsItIs) {
  SetPreload({"00000409"});
  const auto file = reg().HiveFile(kHkcu);
  // Overwrites the HKCU hive file with text that can't be parsed.
  testing_support::WriteFile(file, "not a hive\n[");
  EXPECT_EQ(MakeDefault(0), 0);
  // MakeDefault still reports 0 and leaves the file byte for byte as it was. WritePreloadList
  // alone reports kEFail.
  EXPECT_EQ(testing_support::ReadFile(file), "not a hive\n[");
  EXPECT_EQ(WritePreloadList({}, kLanguageId), kEFail);
}

struct VersionCase {
  const char* name;
  std::vector<std::pair<std::string, platform::RegValue>> values;
  platform::OsVersion expected;
};

// Uses the plain fixture with no RunAs, so platform::GetOsVersion reads the values written to
// HKLM.
class StoredVersionTest : public testing_support::RegistryTest,
                          public testing::WithParamInterface<VersionCase> {};

TEST_P(StoredVersionTest, TheStoreNamesTheSystemVersion) {
  for (const auto& [name, value] : GetParam().values) {
    ASSERT_TRUE(
        reg().SetValue(kHklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", name, value));
  }
  const platform::OsVersion got = platform::GetOsVersion();
  EXPECT_EQ(got.major, GetParam().expected.major);
  EXPECT_EQ(got.minor, GetParam().expected.minor);
  EXPECT_EQ(got.service_pack, GetParam().expected.service_pack);
}

// When the major and minor DWORD numbers are present they win over the "6.1" text, giving 6.3.
// With text only, "6.1" plus "Service Pack 1" gives service pack 1. With nothing stored, or with
// text that isn't a number such as "six", the result is 10.0.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredVersionTest,
    testing::Values(VersionCase{"NothingStored", {}, {10, 0, 0}},
                    VersionCase{"Numbers",
                                {{"CurrentMajorVersionNumber", platform::RegValue::Dword(6)},
                                 {"CurrentMinorVersionNumber", platform::RegValue::Dword(3)},
                                 {"CurrentVersion", platform::RegValue::Sz("6.1")}},
                                {6, 3, 0}},
                    VersionCase{"TextWithServicePack",
                                {{"CurrentVersion", platform::RegValue::Sz("6.1")},
                                 {"CSDVersion", platform::RegValue::Sz("Service Pack 1")}},
                                {6, 1, 1}},
                    VersionCase{"MalformedText",
                                {{"CurrentVersion", platform::RegValue::Sz("six")}},
                                {10, 0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
