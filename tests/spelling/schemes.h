// Scheme helpers of the spelling tests: the shipped schemes read from the data files, the
// settings objects the double-pinyin dialogs work on, and the comparison of two keyboards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "config/rime_config.h"
#include "config/setting_catalogue.h"
#include "spelling/shuangpin_scheme.h"
#include "tests/support/test_env.h"

namespace spelling {

// The settings objects the double-pinyin dialogs are lent.
inline constexpr std::array<config::Store, 3> kSchemeStores = {
    config::Store::kPinyin, config::Store::kDefault, config::Store::kPinyinRules};

// The scheme table of the shipped data files (the repository's, not a deployed copy).
inline SchemeTable ShippedSchemes() {
  config::Config pinyin = config::Config::Scratch();
  config::Config rules = config::Config::Scratch();
  const std::string data = std::string(TOVIR_SOURCE_DIR) + "/data/";
  EXPECT_TRUE(pinyin.LoadString(testing_support::ReadFile(data + "pinyin.yaml")));
  EXPECT_TRUE(rules.LoadString(testing_support::ReadFile(data + "pinyin_rules.yaml")));
  SchemeTable table;
  BuildSchemeTable(table, pinyin, rules);
  return table;
}

// The scheme table of what `settings` holds.
inline SchemeTable SchemesOf(config::SettingsObjects& settings) {
  SchemeTable table;
  BuildSchemeTable(table, settings.Config(config::Store::kPinyin),
                   settings.Config(config::Store::kPinyinRules));
  return table;
}

// Every key of the keyboard shows the same initial and the same finals in `a` and `b`, in
// whichever order each names a key's two finals.
inline void ExpectSameKeyboard(const ShuangPinScheme& a, const ShuangPinScheme& b) {
  for (const char* key : kKeyboardKeys) {
    const ShuangPinKey x = KeyFace(a, key);
    const ShuangPinKey y = KeyFace(b, key);
    EXPECT_EQ(x.s, y.s) << key;
    EXPECT_EQ((std::set<std::string>{x.y1, x.y2}), (std::set<std::string>{y.y1, y.y2})) << key;
  }
}

}  // namespace spelling
