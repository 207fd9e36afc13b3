#include "base/command_line.h"

#include <gtest/gtest.h>

namespace {

using Options = std::map<std::string, std::string>;

struct TokenCase {
  std::string text;
  std::string command;
  Options options;
};

class TokeniserTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokeniserTest, SplitsCommandAndOptions) {
  const auto& c = GetParam();
  auto line = base::ParseCommandLine(c.text);
  EXPECT_EQ(line.text, c.text);
  EXPECT_EQ(line.command, c.command);
  EXPECT_EQ(line.options, c.options);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TokeniserTest,
    ::testing::Values(
        TokenCase{"", "", {}}, TokenCase{"   ", "", {}}, TokenCase{"/deploy", "/deploy", {}},
        TokenCase{"/setcfg --wubipinyin wubi --update_now",
                  "/setcfg",
                  {{"--wubipinyin", "wubi"}, {"--update_now", ""}}},
        // Two options in a row: the first is empty, the second takes the next token.
        TokenCase{"/setcfg --clearhotkey --defaultime 1",
                  "/setcfg",
                  {{"--clearhotkey", ""}, {"--defaultime", "1"}}},
        // Runs of blanks give no empty tokens; leading blanks are skipped.
        TokenCase{"  /symbols   --scale  150 ", "/symbols", {{"--scale", "150"}}},
        // A stray token is ignored; a later occurrence of a key overwrites the earlier one.
        TokenCase{"/setcfg stray --a 1 --a 2 loose", "/setcfg", {{"--a", "2"}}},
        // A tab belongs to its token; quotes are not special.
        TokenCase{"a\tb \"c d\"", "a\tb", {}},
        // The first token can be an option itself; it is only the command.
        TokenCase{"--scale 150", "--scale", {}}));

TEST(CommandLineTest, AbsentOptionReadsEmpty) {
  auto line = base::ParseCommandLine("/setcfg --x 1");
  EXPECT_TRUE(line.HasOption("--x"));
  EXPECT_FALSE(line.HasOption("--y"));
  EXPECT_EQ(line.Option("--y"), "");
  EXPECT_EQ(line.Option("--x"), "1");
}

TEST(CommandLineTest, ArgumentsAreJoinedWithSingleBlanks) {
  const char* argv[] = {"/usr/bin/prog", "/home/me/My Skins/blue.qzs", "/silent"};
  EXPECT_EQ(base::JoinArguments(3, argv), "/home/me/My Skins/blue.qzs /silent");
  EXPECT_EQ(base::JoinArguments(1, argv), "");
}

}  // namespace
