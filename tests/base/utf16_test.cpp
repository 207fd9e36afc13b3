/*
 * Runs table-driven checks of Utf8ToUtf16Lossy and IsUtf8: well-formed input converts exactly, and
 * each malformed case yields the number of U+FFFD replacements the table fixes.
 */
#include "base/utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16Test, WellFormedTextConvertsAndBadBytesBecomeReplacements) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"ascii", "abc", u"abc"},
      {"chinese", "中国", u"中国"},
      {"beyond the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"stray continuation byte",
       "a\x80"
       "b",
       u"a\uFFFDb"},
      {"cut sequence at the end", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
      {"cut sequence before ascii", "\xE4z", u"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"empty", "", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::Utf8ToUtf16Lossy(c.utf8), c.utf16) << c.name;
    // IsUtf8 must agree with the conversion: text is valid exactly when its lossy form holds no
    // U+FFFD, so the empty string counts as valid.
    EXPECT_EQ(base::IsUtf8(c.utf8), c.utf16.find(u'\uFFFD') == std::u16string::npos) << c.name;
  }
}

}  // namespace
