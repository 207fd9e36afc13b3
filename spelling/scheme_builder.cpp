/*
 * Holds the data and steps of the double-pinyin builder: the syllable, initial and final tables, a
 * table of which finals may share a key, and the operations run on a working scheme. Each part is
 * kept twice. scheme.parts maps the part to its key, and the key faces hold it in s for an initial
 * or in y1 and y2 for up to two finals; AssignPart updates both. CheckScheme reports the first
 * thing missing from a scheme. StoreNewScheme turns a scheme into one rule per syllable and
 * customises the rules under a fresh user id.
 */
#include "spelling/scheme_builder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace spelling {
namespace {

// Syllables whose pairing with another syllable of the same initial does not keep two
// finals off one key: they are too rare to matter.
const std::set<std::string> kRareSyllables = {"lo", "fo", "fiao", "dia", "den", "nia", "nen"};

// The keys a final may go on, in the order they are offered.
constexpr const char* kFinalKeys[] = {"B", "C", "D", "F", "G", "H", "J", "K", "L", "M", "N", "O",
                                      "P", "Q", "R", "S", "T", "V", "W", "X", "Y", "Z", ";"};
// The keys an initial zh, ch or sh may go on.
constexpr const char* kInitialKeys[] = {"A", "E", "I", "U", "V"};

// The unsigned char cast keeps toupper defined for bytes above 127.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Gives an empty string when the part has no key.
std::string PartKey(const ShuangPinScheme& scheme, const std::string& part) {
  auto found = scheme.parts.find(part);
  return found == scheme.parts.end() ? std::string() : found->second;
}

bool IsAssigned(const ShuangPinScheme& scheme, const std::string& part) {
  return !PartKey(scheme, part).empty();
}

// Whether some key shows the final.
bool FinalOnKeyboard(const ShuangPinScheme& scheme, const std::string& final_part) {
  return std::any_of(scheme.keys.begin(), scheme.keys.end(), [&](const auto& entry) {
    return entry.second.y1 == final_part || entry.second.y2 == final_part;
  });
}

// A key missing from scheme.keys is first added with its bare face, so edits through the returned
// reference are kept in the scheme.
ShuangPinKey& KeyEntry(ShuangPinScheme& scheme, const std::string& key) {
  auto found = scheme.keys.find(key);
  if (found != scheme.keys.end()) return found->second;
  return scheme.keys[key] = KeyFace(scheme, key);
}

// Gives each key of the keyboard that `scheme` has no entry for its bare face.
void AddBareKeys(ShuangPinScheme& scheme) {
  for (const char* key : kKeyboardKeys) {
    if (!scheme.keys.count(key)) scheme.keys[key] = KeyFace(scheme, key);
  }
}

// snprintf cuts off any output beyond 63 characters.
std::string Format(const char* format, const std::string& a, const std::string& b) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
  return buffer;
}

}  // namespace

const std::set<std::string>& Syllables() {
  static const std::set<std::string> syllables = {
      "a",     "ai",     "an",    "ang",   "ao",     "ba",    "bai",    "ban",  "bang",  "bao",
      "bei",   "ben",    "beng",  "bi",    "bian",   "biao",  "bie",    "bin",  "bing",  "bo",
      "bu",    "ca",     "cai",   "can",   "cang",   "cao",   "ce",     "cen",  "ceng",  "cha",
      "chai",  "chan",   "chang", "chao",  "che",    "chen",  "cheng",  "chi",  "chong", "chou",
      "chu",   "chua",   "chuai", "chuan", "chuang", "chui",  "chun",   "chuo", "ci",    "cong",
      "cou",   "cu",     "cuan",  "cui",   "cun",    "cuo",   "da",     "dai",  "dan",   "dang",
      "dao",   "de",     "dei",   "den",   "deng",   "di",    "dia",    "dian", "diao",  "die",
      "ding",  "diu",    "dong",  "dou",   "du",     "duan",  "dui",    "dun",  "duo",   "e",
      "ei",    "en",     "eng",   "er",    "fa",     "fan",   "fang",   "fei",  "fen",   "feng",
      "fiao",  "fo",     "fou",   "fu",    "ga",     "gai",   "gan",    "gang", "gao",   "ge",
      "gei",   "gen",    "geng",  "gong",  "gou",    "gu",    "gua",    "guai", "guan",  "guang",
      "gui",   "gun",    "guo",   "ha",    "hai",    "han",   "hang",   "hao",  "he",    "hei",
      "hen",   "heng",   "hong",  "hou",   "hu",     "hua",   "huai",   "huan", "huang", "hui",
      "hun",   "huo",    "ji",    "jia",   "jian",   "jiang", "jiao",   "jie",  "jin",   "jing",
      "jiong", "jiu",    "ju",    "juan",  "jue",    "jun",   "ka",     "kai",  "kan",   "kang",
      "kao",   "ke",     "kei",   "ken",   "keng",   "kong",  "kou",    "ku",   "kua",   "kuai",
      "kuan",  "kuang",  "kui",   "kun",   "kuo",    "la",    "lai",    "lan",  "lang",  "lao",
      "le",    "lei",    "leng",  "li",    "lia",    "lian",  "liang",  "liao", "lie",   "lin",
      "ling",  "liu",    "lo",    "long",  "lou",    "lu",    "luan",   "lun",  "luo",   "lv",
      "lve",   "ma",     "mai",   "man",   "mang",   "mao",   "me",     "mei",  "men",   "meng",
      "mi",    "mian",   "miao",  "mie",   "min",    "ming",  "miu",    "mo",   "mou",   "mu",
      "na",    "nai",    "nan",   "nang",  "nao",    "ne",    "nei",    "nen",  "neng",  "ni",
      "nia",   "nian",   "niang", "niao",  "nie",    "nin",   "ning",   "niu",  "nong",  "nou",
      "nu",    "nuan",   "nun",   "nuo",   "nv",     "nve",   "o",      "ou",   "pa",    "pai",
      "pan",   "pang",   "pao",   "pei",   "pen",    "peng",  "pi",     "pian", "piao",  "pie",
      "pin",   "ping",   "po",    "pou",   "pu",     "qi",    "qia",    "qian", "qiang", "qiao",
      "qie",   "qin",    "qing",  "qiong", "qiu",    "qu",    "quan",   "que",  "qun",   "ran",
      "rang",  "rao",    "re",    "ren",   "reng",   "ri",    "rong",   "rou",  "ru",    "ruan",
      "rui",   "run",    "ruo",   "sa",    "sai",    "san",   "sang",   "sao",  "se",    "sen",
      "seng",  "sha",    "shai",  "shan",  "shang",  "shao",  "she",    "shei", "shen",  "sheng",
      "shi",   "shou",   "shu",   "shua",  "shuai",  "shuan", "shuang", "shui", "shun",  "shuo",
      "si",    "song",   "sou",   "su",    "suan",   "sui",   "sun",    "suo",  "ta",    "tai",
      "tan",   "tang",   "tao",   "te",    "tei",    "teng",  "ti",     "tian", "tiao",  "tie",
      "ting",  "tong",   "tou",   "tu",    "tuan",   "tui",   "tun",    "tuo",  "wa",    "wai",
      "wan",   "wang",   "wei",   "wen",   "weng",   "wo",    "wu",     "xi",   "xia",   "xian",
      "xiang", "xiao",   "xie",   "xin",   "xing",   "xiong", "xiu",    "xu",   "xuan",  "xue",
      "xun",   "ya",     "yan",   "yang",  "yao",    "ye",    "yi",     "yin",  "ying",  "yo",
      "yong",  "you",    "yu",    "yuan",  "yue",    "yun",   "za",     "zai",  "zan",   "zang",
      "zao",   "ze",     "zei",   "zen",   "zeng",   "zha",   "zhai",   "zhan", "zhang", "zhao",
      "zhe",   "zhei",   "zhen",  "zheng", "zhi",    "zhong", "zhou",   "zhu",  "zhua",  "zhuai",
      "zhuan", "zhuang", "zhui",  "zhun",  "zhuo",   "zi",    "zong",   "zou",  "zu",    "zuan",
      "zui",   "zun",    "zuo",
  };
  return syllables;
}

const std::set<std::string>& Initials() {
  static const std::set<std::string> initials = {"b", "p", "m", "f", "d",  "t",  "n", "l",
                                                 "g", "k", "h", "j", "q",  "x",  "z", "c",
                                                 "s", "w", "y", "r", "zh", "ch", "sh"};
  return initials;
}

const std::vector<std::string>& Finals() {
  static const std::vector<std::string> finals = {
      "o",   "ai",   "an",  "ang",  "ao", "ei",  "en",   "eng", "er",  "ia",
      "ian", "iang", "iao", "ie",   "in", "ing", "iong", "iu",  "ong", "ou",
      "ua",  "uai",  "uan", "uang", "ue", "ui",  "un",   "uo",  "v",   "ve"};
  return finals;
}

const std::map<std::string, std::vector<std::string>>& FinalCompatibility() {
  // Built once on first use; the heap table is never freed, so it is still valid during static
  // destruction.
  static const auto* table = [] {
    auto* result = new std::map<std::string, std::vector<std::string>>;
    const std::set<std::string>& syllables = Syllables();
    // Two finals clash when some initial forms a real syllable with each of them. Example: ia and
    // ua never meet after one initial (jia but no jua, gua but no gia), so they may share a key.
    // Syllables without an initial, such as ai, play no part.
    auto clash = [&](const std::string& f1, const std::string& f2) {
      for (const std::string& initial : Initials()) {
        const std::string s1 = initial + f1;
        const std::string s2 = initial + f2;
        // A pair whose only clash runs through one of the rare syllables still counts as
        // compatible.
        if (kRareSyllables.count(s1) || kRareSyllables.count(s2)) continue;
        if (syllables.count(s1) && syllables.count(s2)) return true;
      }
      return false;
    };
    for (const std::string& f1 : Finals()) {
      std::vector<std::string>& compatible = (*result)[f1];
      for (const std::string& f2 : Finals()) {
        // A final is never listed as compatible with itself.
        if (f1 != f2 && !clash(f1, f2)) compatible.push_back(f2);
      }
    }
    return result;
  }();
  return *table;
}

std::vector<std::string> PartChoices() {
  std::vector<std::string> choices = {"zh", "ch", "sh"};
  for (const std::string& final_part : Finals()) {
    // o is never offered as a part; CheckScheme skips it as well.
    if (final_part != "o") choices.push_back(final_part);
  }
  return choices;
}

ShuangPinScheme BareKeyboard() {
  ShuangPinScheme scheme;
  ResetToVowelKeys(scheme);
  AddBareKeys(scheme);
  return scheme;
}

void TakeTemplate(ShuangPinScheme& working, const ShuangPinScheme& model) {
  working.zero_initial_mode = model.zero_initial_mode;
  working.keys = model.keys;
  working.parts = model.parts;
  AddBareKeys(working);
  // A built-in picture may also show the spellings van and vn of uan and un after j, q, x
  // and y; the builder writes those syllables with uan and un, so the key keeps its second
  // place free for a final the builder knows.
  for (auto& [key, face] : working.keys) {
    auto known = [](const std::string& part) {
      return part.empty() || part.size() == 1 ||
             std::find(Finals().begin(), Finals().end(), part) != Finals().end();
    };
    if (!known(face.y2)) face.y2.clear();
    if (!known(face.y1)) {
      face.y1 = face.y2;
      face.y2.clear();
    }
  }
}

std::vector<std::string> OfferedKeys(const ShuangPinScheme& working, const std::string& part) {
  std::vector<std::string> offered;
  // An initial part may go only on A, E, I, U or V, and only where the key has no initial yet or
  // already has this one.
  if (IsInitialPart(part)) {
    for (const char* key : kInitialKeys) {
      const ShuangPinKey face = KeyFace(working, key);
      if (face.s.empty() || face.s == part) offered.push_back(key);
    }
    return offered;
  }
  const auto compatibility = FinalCompatibility().find(part);
  auto compatible_with = [&](const std::string& other) {
    // A part missing from the table is compatible with nothing, so only empty keys and its own key
    // are offered for it.
    if (compatibility == FinalCompatibility().end()) return false;
    const auto& list = compatibility->second;
    return std::find(list.begin(), list.end(), other) != list.end();
  };
  // A final's own key is always offered. Any other key is offered when its second place is free
  // and its first final is empty or compatible with the part. Example: with an on J, ang is not
  // offered on J, because ban and bang clash.
  for (const char* key : kFinalKeys) {
    const ShuangPinKey face = KeyFace(working, key);
    if (face.y1 == part || face.y2 == part) {
      offered.push_back(key);
    } else if (face.y2.empty() && (face.y1.empty() || compatible_with(face.y1))) {
      offered.push_back(key);
    }
  }
  return offered;
}

void AssignPart(ShuangPinScheme& working, const std::string& part, const std::string& key) {
  if (part.empty()) return;
  const bool initial = IsInitialPart(part);
  const std::string old_key = PartKey(working, part);
  // The part leaves its old key first. When the first final leaves, the second moves up, so y2 is
  // filled only while y1 is.
  if (!old_key.empty()) {
    ShuangPinKey& old = KeyEntry(working, old_key);
    if (initial) {
      old.s.clear();
    } else if (old.y1 == part) {
      old.y1 = old.y2;
      old.y2.clear();
    } else if (old.y2 == part) {
      old.y2.clear();
    }
  }
  // An empty key takes the part off the keyboard entirely.
  if (key.empty()) {
    working.parts.erase(part);
    return;
  }
  ShuangPinKey& entry = KeyEntry(working, key);
  if (initial) {
    entry.s = part;
  } else if (entry.y1.empty()) {
    entry.y1 = part;
  } else if (entry.y2.empty()) {
    entry.y2 = part;
  } else {
    // On a key whose two places are both taken, the new part replaces the first final.
    entry.y1 = part;
  }
  working.parts[part] = key;
}

std::string CheckScheme(ShuangPinScheme& working, const std::string& name,
                        const SchemeTable& table) {
  // Each of zh, ch and sh must be the initial of one of the initial keys; the first one missing
  // ends the check.
  for (const char* initial : {"zh", "ch", "sh"}) {
    bool placed = std::any_of(std::begin(kInitialKeys), std::end(kInitialKeys),
                              [&](const char* key) { return KeyFace(working, key).s == initial; });
    if (!placed) return kMsgPartsUnset;
  }
  for (const std::string& final_part : Finals()) {
    if (final_part == "o" || FinalOnKeyboard(working, final_part)) continue;
    // er may stay off the keyboard; GenerateRules then writes no rule for the syllable er.
    if (final_part == "er") continue;
    // ü-e is written ue after j, q, x, y and ve after l, n: one key may serve both.
    if (final_part == "ue" && IsAssigned(working, "ve")) {
      // The shared key goes into parts only; the key face still shows just the other spelling.
      working.parts["ue"] = working.parts["ve"];
      continue;
    }
    if (final_part == "ve" && IsAssigned(working, "ue")) {
      working.parts["ve"] = working.parts["ue"];
      continue;
    }
    char message[128];
    // The message names the first final, in Finals() order, that no key shows.
    std::snprintf(message, sizeof message, kMsgFinalUnset, final_part.c_str());
    return message;
  }
  // The name is checked last, so an incomplete keyboard is reported before a bad name.
  if (name.empty() || table.count(name)) return kMsgBadSchemeName;
  return {};
}

std::string NextUserSchemeId(const SchemeTable& table) {
  // Numbers are tried upward, so the lowest free one is taken and gaps left by removed schemes are
  // filled first.
  for (int n = 1; n <= kMaxUserSchemes; ++n) {
    std::string id = "user_defined_sp" + std::to_string(n);
    if (!FindSchemeById(table, id)) return id;
  }
  return {};
}

std::vector<std::string> GenerateRules(const ShuangPinScheme& scheme) {
  std::vector<std::string> rules;
  const bool er_assigned = IsAssigned(scheme, "er");
  for (const std::string& syllable : Syllables()) {
    if (syllable == "er" && !er_assigned) continue;
    std::string code;
    const char* format = "xform/^%s$/%s/";
    // A second letter h marks zh, ch or sh, and both parts come from the scheme. Example: zhang
    // with zh on V and ang on H gives VH.
    if (syllable.size() >= 2 && syllable[1] == 'h') {
      code = PartKey(scheme, syllable.substr(0, 2)) + PartKey(scheme, syllable.substr(2));
    } else if (Initials().count(syllable.substr(0, 1))) {
      // Other initials keep their own letter; for example, bang with ang on H gives bH,
      // upper-cased to BH.
      code = syllable.substr(0, 1) + PartKey(scheme, syllable.substr(1));
    } else if (scheme.zero_initial_mode == 1) {
      // Zero-initial mode 1 types O and then the key of the whole syllable; for example, ai with
      // ai on L gives OL.
      code = "O" + PartKey(scheme, syllable);
    } else {
      code = syllable.substr(0, 1) + PartKey(scheme, syllable);
      // Two-letter syllables stay typable as spelled.
      if (syllable.size() == 2) format = "derive/^%s$/%s/";
    }
    rules.push_back(Format(format, syllable, Upper(code)));
  }
  // Codes stay upper case while the syllable rules run, so no code can match a later lower-case
  // syllable pattern; this last rule lower-cases them.
  rules.push_back("xlit/ABCDEFGHIJKLMNOPQRSTUVWXYZ/abcdefghijklmnopqrstuvwxyz/");
  return rules;
}

std::string StoreNewScheme(ShuangPinScheme working, const std::string& name, SchemeTable& table,
                           config::CustomSettings& pinyin, config::CustomSettings& pinyin_rules) {
  const std::string id = NextUserSchemeId(table);
  if (id.empty()) return id;
  config::Config rules = config::Config::Scratch();
  const std::vector<std::string> list = GenerateRules(working);
  for (size_t i = 0; i < list.size(); ++i) {
    // Each rule goes to its own index under __append, in the order GenerateRules produced them.
    rules.SetString("__append/@" + std::to_string(i), list[i]);
  }
  pinyin_rules.CustomizeItem(id, rules);
  // The id and name are set on the by-value copy before it moves into the table.
  working.id = id;
  working.name = name;
  table[name] = std::move(working);
  WriteUserSchemeList(table, pinyin);
  return id;
}

}  // namespace spelling
