// Making one pinyin spelling scheme (double pinyin, or full pinyin "quanpin") the active one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/rime_config.h"

namespace config {

// The id of full pinyin, and the scheme chosen when double pinyin is first picked.
inline constexpr const char kFullPinyin[] = "quanpin";
inline constexpr const char kDefaultDoublePinyin[] = "ziranma_shuangpin";
// The override of user schemes that put a final on ";".
inline constexpr const char kSemicolonOverride[] = "weiruan_shuangpin";

// Customises, in `pinyin`: "pinyin_rules" to include the scheme's rule set, "speller_override"
// to include its optional override, "user_selected_pinyin_scheme" to the id and, for a
// double-pinyin scheme, "last_shuangpin_scheme" to the id. `uses_semicolon` matters only
// for user-defined schemes (ids beginning with "user").
void ApplyPinyinScheme(CustomSettings& pinyin, const std::string& id, bool uses_semicolon);

// Whether `id` names a scheme the user defined (its id begins with "user").
bool IsUserScheme(std::string_view id);

// Whether the user-defined scheme `id` puts a final on ";": some rule of its list in
// `pinyin_rules` contains ";/". False for ids that do not begin with "user".
bool SchemeUsesSemicolon(const ConfigRef& pinyin_rules, const std::string& id);

// The semicolon test the main window's double-pinyin radio button runs. It is
// SchemeUsesSemicolon until the part that keeps the session's schemes installs its own,
// which also knows the schemes built since the rules were last deployed.
using SemicolonTest = std::function<bool(const ConfigRef& pinyin_rules, const std::string& id)>;
SemicolonTest& TheSemicolonTest();

}  // namespace config
