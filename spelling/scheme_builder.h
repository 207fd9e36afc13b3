// The logic of the user-defined double-pinyin builder: the pinyin tables, which keys a part
// may go on, the assignment of parts to keys, the checks before a scheme is made, and the
// rule list that turns every syllable into its two keys.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/rime_config.h"
#include "spelling/shuangpin_scheme.h"

namespace spelling {

// Messages of the builder's checks.
inline constexpr const char kMsgPartsUnset[] = "部分音节尚未设置";
inline constexpr const char kMsgFinalUnset[] = "部分音节尚未设置: %s";
inline constexpr const char kMsgBadSchemeName[] = "方案名不能为空且不能跟其他方案名冲突";
// Every id a user-defined scheme can have is taken.
inline constexpr const char kMsgNoFreeSchemeId[] =
    "自定义双拼方案已达上限（119 个），请先删除不用的方案。";

// User-defined scheme ids are "user_defined_sp1" to "user_defined_sp119".
inline constexpr int kMaxUserSchemes = 119;

// Every pinyin syllable a rule is written for (ü written v), sorted: 413 of them.
const std::set<std::string>& Syllables();
// The 23 initials, w and y among them.
const std::set<std::string>& Initials();
// The 30 finals in the order the builder lists them; "o" first.
const std::vector<std::string>& Finals();
// For each final, the finals that may share its key with it (no initial makes a syllable of
// both), in the order of Finals().
const std::map<std::string, std::vector<std::string>>& FinalCompatibility();
// What the part list offers: zh, ch, sh, then the finals without "o".
std::vector<std::string> PartChoices();

// The keyboard a new scheme starts from: letters as initials, vowels on their own keys.
ShuangPinScheme BareKeyboard();
// Makes `working` a copy of `model` (zero-initial mode, keys and parts, not id or name);
// keys the model's picture lacks are added bare.
void TakeTemplate(ShuangPinScheme& working, const ShuangPinScheme& model);

// The keys `part` may go on, in the order they are offered.
std::vector<std::string> OfferedKeys(const ShuangPinScheme& working, const std::string& part);
// Moves `part` to `key` (an empty key takes it off the keyboard).
void AssignPart(ShuangPinScheme& working, const std::string& part, const std::string& key);

// Checks `working` and the (trimmed) name against the table: empty when the scheme can be
// made, else the message to show. A missing ue or ve takes the key of the other.
std::string CheckScheme(ShuangPinScheme& working, const std::string& name,
                        const SchemeTable& table);

// The first free id "user_defined_sp<n>", n from 1 to 119; empty when every one is taken.
std::string NextUserSchemeId(const SchemeTable& table);

// The rules of `scheme`: one per syllable ("xform/^zhang$/VH/"; for syllables of two
// letters without an initial in zero-initial mode 0, "derive"), then the lower-casing
// "xlit" rule.
std::vector<std::string> GenerateRules(const ShuangPinScheme& scheme);

// Gives `working` a free id and the name, customises its rules in `pinyin_rules`, adds it
// to the table and rewrites the user scheme list in `pinyin`. Returns the id; empty (and
// nothing changed) when no id is free.
std::string StoreNewScheme(ShuangPinScheme working, const std::string& name, SchemeTable& table,
                           config::CustomSettings& pinyin, config::CustomSettings& pinyin_rules);

}  // namespace spelling
