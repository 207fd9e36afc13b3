// Double-pinyin schemes: the keyboard picture of each scheme, read back from its spelling
// rules, and the process-wide table of the schemes offered to the user.
//
// A scheme's rules live in the `pinyin_rules` configuration under the scheme id, as the
// list "<id>/__append"; the schemes offered are the list "pinyin_schemes" of the `pinyin`
// configuration (built-in ones in the shipped data, user-defined ones appended by the
// customisation "pinyin_schemes/+"). User-defined schemes have ids that begin with "user".
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "config/pinyin_scheme.h"
#include "config/rime_config.h"

namespace spelling {

// The face of one key: the key as typed (an upper-case letter or ";"), the initial it
// types ("zh", "ch", "sh" or its own letter in lower case) and up to two finals.
struct ShuangPinKey {
  std::string k;
  std::string s;
  std::string y1;
  std::string y2;

  bool operator==(const ShuangPinKey&) const = default;
};

struct ShuangPinScheme {
  // 1 when a syllable without an initial is typed with O followed by its final's key; 0
  // when it is typed with its own first letter followed by the final's key.
  int zero_initial_mode = 0;
  std::string id;
  std::string name;  // UTF-8
  // Key name ("Q", "A", ";" ...) to the key's face.
  std::map<std::string, ShuangPinKey> keys;
  // A pinyin part (an initial "zh"/"ch"/"sh" or a final such as "ang") to the key typing it.
  std::map<std::string, std::string> parts;
};

// Orders UTF-8 names as their UTF-16 forms order.
struct Utf16Less {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Display name to scheme.
using SchemeTable = std::map<std::string, ShuangPinScheme, Utf16Less>;

// The keys of the keyboard in the order they are laid out, row by row: Q..P, A..;, Z..M.
// Their control ids are 101 and up in this order.
inline constexpr std::array<const char*, 27> kKeyboardKeys = {
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D", "F",
    "G", "H", "J", "K", "L", ";", "Z", "X", "C", "V", "B", "N", "M"};
inline constexpr int kFirstKeyId = 101;

// The keys whose initial no scheme changes the letter of: the vowels, V and ";".
bool IsSpecialKey(std::string_view key);
using config::IsUserScheme;
// Whether `part` is one of the initials zh, ch and sh, which schemes place on keys.
bool IsInitialPart(std::string_view part);

// The process's scheme table, filled the first time a double-pinyin dialog opens.
SchemeTable& TheSchemeTable();

// Reads one rule of `scheme` into its key map and parts map (the rule shapes that name a
// final or an initial and its key; other rules are skipped).
void ReadSchemeRule(ShuangPinScheme& scheme, const std::string& rule);

// Makes the keys of `scheme` what every picture starts from: A, E, I, O and U typing their
// own vowel as final, V and ";" typing nothing; no other key.
void ResetToVowelKeys(ShuangPinScheme& scheme);

// Builds the keyboard picture of `scheme` from its rule list in `pinyin_rules`; for
// built-in schemes the zero-initial mode comes from the id.
void ReadSchemeKeys(ShuangPinScheme& scheme, const config::ConfigRef& pinyin_rules);

// Fills `table` from the list "pinyin_schemes" of `pinyin` ("quanpin" and items without a
// key or a name are left out), each scheme with its keyboard picture.
void BuildSchemeTable(SchemeTable& table, const config::ConfigRef& pinyin,
                      const config::ConfigRef& pinyin_rules);

// The face a key cell shows for `key`: the scheme's entry, or, for a key the scheme's rules
// never name, the bare key (its letter as initial unless it is a special key).
ShuangPinKey KeyFace(const ShuangPinScheme& scheme, const std::string& key);

// Whether a final lies on ";".
bool UsesSemicolon(const ShuangPinScheme& scheme);

// The semicolon test for the scheme `id`: the table's picture when the table holds it
// (a scheme built in this session is not in the deployed rules yet), else the deployed
// rules of `pinyin_rules`. False for ids that do not begin with "user".
bool SchemeUsesSemicolon(const SchemeTable& table, const config::ConfigRef& pinyin_rules,
                         const std::string& id);

// The scheme of `table` with this id, or nullptr.
const ShuangPinScheme* FindSchemeById(const SchemeTable& table, const std::string& id);

// Customises "pinyin_schemes/+" of `pinyin` with the user-defined schemes of `table`, in
// table order, as {key, name} maps.
void WriteUserSchemeList(const SchemeTable& table, config::CustomSettings& pinyin);

// Deletes the user-defined scheme named `name`: its rules in `pinyin_rules` are customised
// away, it leaves the table and the user scheme list is rewritten. When it is the scheme
// in use (`*current`), the first scheme left in the table is applied in its place and
// becomes `*current`, so that the pinyin configuration never includes rules that are gone.
// False (nothing changed) for a name the table lacks or a built-in scheme.
bool DeleteUserScheme(SchemeTable& table, const std::string& name, config::CustomSettings& pinyin,
                      config::CustomSettings& pinyin_rules, std::string* current);

// "switches/@8/reset" of `default`, read once per process (0 when missing).
int RememberedResetValue(const config::ConfigRef& defaults);

}  // namespace spelling
