/*
 * Records a pinyin scheme choice in the pinyin customisation as two include nodes and two plain
 * strings. It also supplies the default test for whether a user-defined scheme uses the semicolon
 * key. That test is held in a process-wide function object that other code can replace.
 */
#include "config/pinyin_scheme.h"

namespace config {
namespace {

void CustomizeInclude(CustomSettings& settings, const std::string& key,
                      const std::string& reference) {
  Config item = Config::Scratch();
  item.SetString("__include", reference);
  settings.CustomizeItem(key, item);
}

}  // namespace

bool IsUserScheme(std::string_view id) { return id.starts_with("user"); }

void ApplyPinyinScheme(CustomSettings& pinyin, const std::string& id, bool uses_semicolon) {
  CustomizeInclude(pinyin, "pinyin_rules", "pinyin_rules:/" + id);
  const std::string override_name =
      IsUserScheme(id) && uses_semicolon ? std::string(kSemicolonOverride) : id;
  CustomizeInclude(pinyin, "speller_override", "pinyin_rules:/" + override_name + "_override?");
  pinyin.CustomizeString("user_selected_pinyin_scheme", id);
  if (id != kFullPinyin) pinyin.CustomizeString("last_shuangpin_scheme", id);
}

bool SchemeUsesSemicolon(const ConfigRef& pinyin_rules, const std::string& id) {
  if (!IsUserScheme(id)) return false;
  for (const std::string& rule : pinyin_rules.GetStringList(id + "/__append")) {
    if (rule.find(";/") != std::string::npos) return true;
  }
  return false;
}

SemicolonTest& TheSemicolonTest() {
  static SemicolonTest* test = new SemicolonTest(SchemeUsesSemicolon);
  return *test;
}

}  // namespace config
