// Reading the file version from a PE image's version resource.
#include "platform/file_version.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/pe_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testing_support::MakeVersionedPe;
using testing_support::PeKind;

// Offset of VS_FIXEDFILEINFO's signature in the generated image: the resource section's
// file offset, the version data's offset inside it, the fixed information's offset.
constexpr std::size_t kSignatureOffset = 0x200 + 88 + 40;

// One image case: content builds the file's bytes, and expected is the formatted version, or
// nullopt when ReadFileVersion must find none.
struct Case {
  const char* name;
  std::function<std::string()> content;  // nothing written when it returns "<none>"
  std::optional<std::string> expected;
};

class FileVersionTest : public testing::TestWithParam<Case> {};

TEST_P(FileVersionTest, ReadsTheFixedFileVersion) {
  testing_support::TempDir dir;
  auto path = dir.path() / "TovirInputService.exe";
  std::string content = GetParam().content();
  // For the "Missing" case nothing is written, so the path does not exist when it is read.
  if (content != "<none>") testing_support::WriteFile(path, content);
  auto version = platform::ReadFileVersion(path);
  if (GetParam().expected) {
    // This is ASSERT rather than EXPECT because the next line dereferences the optional.
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(platform::FormatFileVersion(*version), *GetParam().expected);
  } else {
    EXPECT_FALSE(version.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Images, FileVersionTest,
    testing::Values(Case{"Pe32",
                         [] {
                           // The four version parts come back joined by dots through
                           // FormatFileVersion.
                           return MakeVersionedPe({1, 0, 0, 271});
                         },
                         "1.0.0.271"},
                    Case{"Pe32Plus",
                         [] {
                           // 65535, the largest 16-bit value, checks that the top part is read
                           // whole, here from a PE32+ image.
                           return MakeVersionedPe({65535, 2, 3, 4}, PeKind::kPe32Plus);
                         },
                         "65535.2.3.4"},
                    Case{"Missing", [] { return std::string("<none>"); }, std::nullopt},
                    Case{"NotAPe", [] { return std::string("#!/bin/sh\necho service\n"); },
                         std::nullopt},
                    Case{"Empty", [] { return std::string(); }, std::nullopt},
                    Case{"Truncated",
                         [] {
                           // Keeps the four signature bytes and nothing after them, so the rest of
                           // the fixed information is cut off.
                           return MakeVersionedPe({1, 0, 0, 271}).substr(0, kSignatureOffset + 4);
                         },
                         std::nullopt},
                    Case{"BadSignature",
                         [] {
                           auto image = MakeVersionedPe({1, 0, 0, 271});
                           // Zeroing the first signature byte must be enough for the reader to
                           // reject the image.
                           image[kSignatureOffset] = 0;
                           return image;
                         },
                         std::nullopt},
                    Case{"HeaderOffsetBeyondFile",
                         [] {
                           auto image = MakeVersionedPe({1, 0, 0, 271});
                           // 0x3C is where the DOS header holds e_lfanew, a 32-bit little-endian
                           // offset; setting its top byte to 0x7F points the PE header far past
                           // the end of the file.
                           image[0x3C + 3] = 0x7F;  // e_lfanew far past the end
                           return image;
                         },
                         std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
