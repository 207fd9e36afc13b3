/*
 * Checks the text helpers and registry readers in base/shared_ops against fixed inputs. It covers
 * GUID text in both directions, eight-digit hexadecimal numbers, the length cap of FormatText,
 * folder creation by MakeDirectoryPath and the fallback values of the registry readers. Each test
 * stands alone. The folder test uses a TempDir from the support helpers, and the registry test
 * writes its values inside a ScopedTestEnv.
 */
#include "base/shared_ops.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace {

// One GUID that every accepted case below must parse back to.
const base::Guid kGuid = {
    0x5C1E9A37, 0x0D42, 0x4B8E, {0x9F, 0x61, 0x2A, 0x7D, 0x3C, 0x8B, 0x4E, 0x10}};

TEST(GuidTextTest, WritesUpperCaseWithBraces) {
  EXPECT_EQ(base::GuidToText(kGuid), "{5C1E9A37-0D42-4B8E-9F61-2A7D3C8B4E10}");
  // A value-initialised Guid writes as all-zero digits, still wrapped in braces.
  EXPECT_EQ(base::GuidToText(base::Guid{}), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTextTest, ReadsWhatItWritesAndTrimsTheSurroundings) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Accepted input includes lower-case digits without braces, and surrounding spaces and tabs
  // around a doubled pair of braces; rejected input includes a short digit group, extra
  // characters, a wrong separator and a non-hex digit.
  const Case cases[] = {
      {"{5C1E9A37-0D42-4B8E-9F61-2A7D3C8B4E10}", true},
      {"5c1e9a37-0d42-4b8e-9f61-2a7d3c8b4e10", true},
      {" \t{{5C1E9A37-0D42-4B8E-9F61-2A7D3C8B4E10}} \t", true},
      {"", false},
      {"{}", false},
      {"{5C1E9A37-0D42-4B8E-9F61-2A7D3C8B4E1}", false},    // a digit short
      {"{5C1E9A37-0D42-4B8E-9F61-2A7D3C8B4E10X}", false},  // trailing rubbish
      {"{5C1E9A37_0D42-4B8E-9F61-2A7D3C8B4E10}", false},   // wrong separator
      {"{5C1E9A37-0D42-4B8E-9G61-2A7D3C8B4E10}", false},   // not hexadecimal
  };
  for (const auto& c : cases) {
    base::Guid guid;
    // On failure only the return value is checked; the contents of guid are not examined.
    EXPECT_EQ(base::TextToGuid(c.text, &guid), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(guid, kGuid) << c.text;
    }
  }
}

TEST(NumberTextTest, EightHexDigitsBothWays) {
  // NumberToText pads to eight upper-case digits, so 0x804 gives 00000804.
  EXPECT_EQ(base::NumberToText(0x804), "00000804");
  EXPECT_EQ(base::NumberToText(0xE0200804), "E0200804");
  EXPECT_EQ(base::TextToNumber("E0200804"), 0xE0200804u);
  EXPECT_EQ(base::TextToNumber("00000804"), 0x804u);
  // Text with no hexadecimal digit reads as 0. Leading white space and an 0x prefix are skipped
  // and reading stops at the first non-digit, so " \t0x1fz" gives 0x1F.
  EXPECT_EQ(base::TextToNumber("zz"), 0u);
  EXPECT_EQ(base::TextToNumber(" \t0x1fz"), 0x1Fu);
}

TEST(FormatTextTest, CutsAt1023Characters) {
  std::string many(2000, 'a');
  // A 2000-character input comes out at 1023 characters.
  EXPECT_EQ(base::FormatText("%s", many.c_str()).size(), 1023u);
  EXPECT_EQ(base::FormatText("%d-%s", 7, "x"), "7-x");
  // Multi-byte characters count as one and are never split.
  std::string chinese;
  // Each 字 is three bytes in UTF-8, so 1100 of them exceed the cap; the result keeps 1023 whole
  // characters, which is 3069 bytes.
  for (int i = 0; i < 1100; ++i) chinese += "字";
  std::string cut = base::FormatText("%s", chinese.c_str());
  EXPECT_EQ(cut.size(), 1023u * 3);
}

TEST(MakeDirectoryPathTest, CreatesEveryFolderThatEndsAtASlash) {
  testing_support::TempDir tmp;
  const std::string base = tmp.path().string();
  // Only parts followed by a slash become folders: a, b and c are created, and the final part,
  // file, is not.
  EXPECT_TRUE(base::MakeDirectoryPath(base + "/a/b/c/file"));
  EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "a/b/c"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "a/b/c/file"));
  // Existing folders count as success; a directory path succeeds at once.
  EXPECT_TRUE(base::MakeDirectoryPath(base + "/a/b/"));
  EXPECT_TRUE(base::MakeDirectoryPath(base + "/a"));
  // A file in the way stops it with failure.
  testing_support::WriteFile(tmp.path() / "f", "x");
  // f already exists as a regular file, so the folder f/g cannot be created and the call returns
  // false.
  EXPECT_FALSE(base::MakeDirectoryPath(base + "/f/g/"));
}

TEST(RegistryReadTest, DefaultsWhenMissingOrOfAnotherType) {
  testing_support::ScopedTestEnv env;
  auto registry = platform::Registry::Default();
  registry.SetValue(platform::Hive::kCurrentUser, "K", "s", platform::RegValue::Sz("text"));
  registry.SetValue(platform::Hive::kCurrentUser, "K", "n", platform::RegValue::Dword(9));
  EXPECT_EQ(base::RegistryString(platform::Hive::kCurrentUser, "K", "s", "d"), "text");
  // A value of another type reads as the given default: the DWORD under n gives "d" here, and the
  // string under s gives 3 to RegistryNumber below.
  EXPECT_EQ(base::RegistryString(platform::Hive::kCurrentUser, "K", "n", "d"), "d");
  // A missing key also gives the default.
  EXPECT_EQ(base::RegistryString(platform::Hive::kCurrentUser, "Missing", "s", "d"), "d");
  EXPECT_EQ(base::RegistryNumber(platform::Hive::kCurrentUser, "K", "n", 3), 9u);
  EXPECT_EQ(base::RegistryNumber(platform::Hive::kCurrentUser, "K", "s", 3), 3u);
}

}  // namespace
