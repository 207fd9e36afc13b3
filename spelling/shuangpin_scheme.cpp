/*
 * Reads double-pinyin schemes into keyboard pictures and keeps the process-wide table of schemes
 * by display name. BuildSchemeTable first collects each scheme's name and id from
 * "pinyin_schemes", then ReadSchemeKeys resets each scheme to the vowel keys and passes every rule
 * of "<id>/__append" to ReadSchemeRule. ReadSchemeRule strips anchors and capture references,
 * splits the rule on "/", and records the named final or initial on its key in both the keys map
 * and the parts map. DeleteUserScheme customises the scheme's rules away, rewrites the user list
 * from the table and, when the scheme was in use, applies a replacement.
 */
#include "spelling/shuangpin_scheme.h"

#include <cctype>
#include <vector>

#include "base/utf16.h"
#include "config/pinyin_scheme.h"

namespace spelling {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void RemoveAll(std::string& text, std::string_view what) {
  // After an erase the search restarts at the same offset, because the following text has shifted
  // left into it.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
  }
}

// An empty text gives one empty piece, and a trailing separator gives a trailing empty piece:
// "a/b/" splits into "a", "b" and "".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The zero-initial mode of the built-in schemes the program knows by name.
int BuiltInZeroInitialMode(const std::string& id) {
  if (id == "weiruan_shuangpin" || id == "zhinengabc_shuangpin") return 1;
  return 0;
}

// The pinyin parts a rule's pattern names: "[iu]ang" names iang and uang, "ing|uai" ing
// and uai, "i?ong" ong and iong; "[uv]" stands for u.
void PatternParts(const std::string& pattern, std::string* a, std::string* b) {
  if (pattern == "i?ong") {
    *a = "ong";
    *b = "iong";
  } else if (pattern.find('|') != std::string::npos) {
    std::vector<std::string> pieces = Split(pattern, '|');
    *a = pieces[0];
    if (pieces.size() > 1) *b = pieces[1];
  } else if (pattern.find('[') == std::string::npos) {
    *a = pattern;
  } else {
    const size_t l = pattern.find('[');
    const size_t r = pattern.find(']', l);
    // A bracket must hold at least two letters and be followed by text. Otherwise a and b keep
    // what the caller passed in. Example: "[iu]ang" has l=0 and r=3, so rest is "ang", a is "iang"
    // and b is "uang".
    if (r != std::string::npos && r - l > 2 && r + 1 < pattern.size()) {
      const std::string rest = pattern.substr(r + 1);
      *a = pattern[l + 1] + rest;
      *b = pattern[l + 2] + rest;
    }
  }
  // This catches pieces of a "|" pattern, so "[uv]e|ing" gives "ue" and "ing".
  for (std::string* part : {a, b}) {
    if (part->starts_with("[uv]")) part->replace(0, 4, "u");
  }
}

// 'v' is left out, so in a user rule a syllable beginning with v loses that letter as an initial,
// and so do y and w: "yang" becomes "ang".
bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

}  // namespace

bool Utf16Less::operator()(const std::string& a, const std::string& b) const {
  return base::Utf8ToUtf16Lossy(a) < base::Utf8ToUtf16Lossy(b);
}

bool IsSpecialKey(std::string_view key) {
  return key == "A" || key == "E" || key == "I" || key == "O" || key == "U" || key == "V" ||
         key == ";";
}

bool IsInitialPart(std::string_view part) { return part == "zh" || part == "ch" || part == "sh"; }

SchemeTable& TheSchemeTable() {
  // The table is allocated on the heap and never deleted, so no destructor runs for it at process
  // exit.
  static SchemeTable* table = new SchemeTable;  // kept for the whole process
  return *table;
}

void ReadSchemeRule(ShuangPinScheme& scheme, const std::string& rule) {
  const bool user = IsUserScheme(scheme.id);
  // Built-in schemes name each final in an "xform" rule; a user scheme's rules (its own
  // "derive" rules included) each name one syllable and its two keys.
  if (!rule.starts_with("xform") && !user) return;
  // "xlit" rules are skipped for user schemes as well.
  if (rule.starts_with("xlit")) return;

  std::string text = rule;
  // "$1" to "$3" go before the bare "$" so that no digit is left behind. Example:
  // "xform/^iang$/L/" becomes "xform/iang/L/", with pattern "iang" and code "L".
  for (std::string_view what : {"^", "$1", "$2", "$3", "$", "(.)"}) RemoveAll(text, what);
  const std::vector<std::string> pieces = Split(text, '/');
  if (pieces.size() < 3) return;
  const std::string& pattern = pieces[1];
  const std::string& code = pieces[2];
  // A built-in code is the final's key alone. A user code is two keys: the initial's key, then the
  // final's key.
  if (code.size() != (user ? 2u : 1u)) return;
  // A user scheme's zero-initial mode comes from its "ai" rule alone: mode 1 when "ai" is typed
  // starting with O.
  if (user && pattern == "ai") scheme.zero_initial_mode = code[0] == 'O' ? 1 : 0;

  std::string a, b;
  PatternParts(pattern, &a, &b);

  bool initial_rule = false;
  if (user) {
    // A user rule spells a whole syllable: take its initial off.
    if (a.size() >= 2 && a[1] == 'h') {
      // Example: user rule "zhang" with code "VH" leaves a = "ang" on key H. Rule "zhi" with "VI"
      // leaves a = "zh", placed on key V.
      if (a.size() == 3 && a[2] == 'i') {  // zhi, chi, shi: the rule places the initial
        a.resize(2);
        initial_rule = true;
      } else {
        a.erase(0, 2);
      }
    } else if (!a.empty() && !IsVowel(a[0])) {
      a.erase(0, 1);
    }
  }
  // A built-in code is the key itself. A user rule takes the initial's key for zh/ch/sh and the
  // final's key otherwise.
  const std::string key = !user ? code : std::string(1, initial_rule ? code[0] : code[1]);

  const bool special = IsSpecialKey(key);
  auto found = scheme.keys.find(key);
  ShuangPinKey fresh;
  // An existing entry is edited in place. A new key is edited in `fresh` and stored only at the
  // end. Special keys always exist after ResetToVowelKeys, so their faces are never created here.
  ShuangPinKey& entry = found != scheme.keys.end() ? found->second : fresh;
  entry.k = key;
  if (!special) entry.s = Lower(key);
  if (IsInitialPart(a)) {
    entry.s = a;
  } else if (entry.y1.empty()) {
    entry.y1 = a;
    entry.y2 = b;
  } else if (a != entry.y1) {
    entry.y2 = a;
  }
  // Empty parts are never recorded, so a pattern that yields nothing leaves the parts map
  // unchanged.
  if (!a.empty()) scheme.parts[a] = key;
  if (!b.empty()) scheme.parts[b] = key;
  if (!special && found == scheme.keys.end()) scheme.keys[key] = entry;
}

void ResetToVowelKeys(ShuangPinScheme& scheme) {
  scheme.keys.clear();
  scheme.parts.clear();
  for (const char* vowel : {"A", "E", "I", "O", "U"}) {
    // The fields are in the order k, s, y1, y2, so a vowel key has no initial and shows its own
    // vowel as its final.
    scheme.keys[vowel] = {vowel, "", Lower(vowel), ""};
    scheme.parts[Lower(vowel)] = vowel;
  }
  for (const char* key : {"V", ";"}) scheme.keys[key] = {key, "", "", ""};
}

void ReadSchemeKeys(ShuangPinScheme& scheme, const config::ConfigRef& pinyin_rules) {
  if (!IsUserScheme(scheme.id)) scheme.zero_initial_mode = BuiltInZeroInitialMode(scheme.id);
  ResetToVowelKeys(scheme);

  const std::string list = scheme.id + "/__append";
  const size_t count = pinyin_rules.ListSize(list);
  for (size_t i = 0; i < count; ++i) {
    std::string rule;
    // An item that cannot be read is skipped and the remaining rules are still read.
    if (pinyin_rules.GetString(list + "/@" + std::to_string(i), &rule)) {
      ReadSchemeRule(scheme, rule);
    }
  }
  // Schemes that leave ü alone type it with V.
  if (scheme.parts["v"].empty()) {
    scheme.parts["v"] = "V";
    ShuangPinKey& v = scheme.keys["V"];
    // When both final slots are taken, "v" is mapped to V in parts but does not appear on the
    // key's face.
    if (v.y1.empty()) {
      v.y1 = "v";
    } else if (v.y2.empty()) {
      v.y2 = "v";
    }
  }
}

void BuildSchemeTable(SchemeTable& table, const config::ConfigRef& pinyin,
                      const config::ConfigRef& pinyin_rules) {
  const size_t count = pinyin.ListSize("pinyin_schemes");
  for (size_t i = 0; i < count; ++i) {
    const std::string item = "pinyin_schemes/@" + std::to_string(i);
    std::string name, id;
    pinyin.GetString(item + "/name", &name);
    pinyin.GetString(item + "/key", &id);
    if (id == config::kFullPinyin || name.empty() || id.empty()) continue;
    // When two items share a name, the later item's id wins.
    ShuangPinScheme& scheme = table[name];
    scheme.id = id;
    scheme.name = name;
  }
  // The table is not cleared, so schemes it already held are read again too.
  for (auto& [name, scheme] : table) ReadSchemeKeys(scheme, pinyin_rules);
}

ShuangPinKey KeyFace(const ShuangPinScheme& scheme, const std::string& key) {
  auto found = scheme.keys.find(key);
  if (found != scheme.keys.end()) return found->second;
  return {key, IsSpecialKey(key) ? "" : Lower(key), "", ""};
}

bool UsesSemicolon(const ShuangPinScheme& scheme) {
  auto found = scheme.keys.find(";");
  return found != scheme.keys.end() && !found->second.y1.empty();
}

bool SchemeUsesSemicolon(const SchemeTable& table, const config::ConfigRef& pinyin_rules,
                         const std::string& id) {
  if (!IsUserScheme(id)) return false;
  // A scheme found in the table is judged by its in-memory picture. Otherwise the deployed rules
  // are asked.
  if (const ShuangPinScheme* scheme = FindSchemeById(table, id)) return UsesSemicolon(*scheme);
  return config::SchemeUsesSemicolon(pinyin_rules, id);
}

const ShuangPinScheme* FindSchemeById(const SchemeTable& table, const std::string& id) {
  // This is a linear search in name order, and the first scheme with the id wins.
  for (const auto& [name, scheme] : table) {
    if (scheme.id == id) return &scheme;
  }
  return nullptr;
}

void WriteUserSchemeList(const SchemeTable& table, config::CustomSettings& pinyin) {
  config::Config list = config::Config::Scratch();
  // Only user schemes are counted, so their items are numbered "@0", "@1"… with no gaps.
  int n = 0;
  for (const auto& [name, scheme] : table) {
    if (!IsUserScheme(scheme.id)) continue;
    const std::string item = "@" + std::to_string(n++);
    list.SetString(item + "/key", scheme.id);
    list.SetString(item + "/name", name);
  }
  // The whole list is written from the table each time, so it reflects any erase that came before.
  pinyin.CustomizeItem("pinyin_schemes/+", list);
}

bool DeleteUserScheme(SchemeTable& table, const std::string& name, config::CustomSettings& pinyin,
                      config::CustomSettings& pinyin_rules, std::string* current) {
  auto found = table.find(name);
  if (found == table.end() || !IsUserScheme(found->second.id)) return false;
  // The id is copied because erasing `found` invalidates the map element it points into.
  const std::string id = found->second.id;
  pinyin_rules.CustomizeItem(id, config::Config::Scratch());
  table.erase(found);
  WriteUserSchemeList(table, pinyin);
  if (current && *current == id) {
    // Built-in schemes stay in the table, so one is left to take the deleted one's place.
    const std::string replacement = table.empty() ? config::kFullPinyin : table.begin()->second.id;
    const bool semicolon = !table.empty() && UsesSemicolon(table.begin()->second);
    config::ApplyPinyinScheme(pinyin, replacement, semicolon);
    *current = replacement;
  }
  return true;
}

int RememberedResetValue(const config::ConfigRef& defaults) {
  // The -2 sentinel means the value is read only on the first call. Later calls ignore their
  // `defaults` argument and any later change to it.
  static int value = -2;  // not read yet
  if (value == -2) {
    value = 0;
    defaults.GetInt("switches/@8/reset", &value);
  }
  return value;
}

}  // namespace spelling
