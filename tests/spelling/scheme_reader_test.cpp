// Reading double-pinyin rules back into keyboard pictures: single rules of each shape, the
// five built-in schemes of the shipped data against their published layouts, user-defined
// schemes, and the semicolon test.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "config/rime_config.h"
#include "spelling/shuangpin_scheme.h"
#include "tests/spelling/schemes.h"

namespace spelling {
namespace {

ShuangPinScheme Scheme(const std::string& id) {
  ShuangPinScheme scheme;
  scheme.id = id;
  return scheme;
}

// One key as "s:final final" with the finals sorted, so that a picture can be written
// down without caring in which order the rules named a key's two finals.
std::string Face(const ShuangPinKey& key) {
  std::vector<std::string> finals;
  for (const std::string& y : {key.y1, key.y2}) {
    if (!y.empty()) finals.push_back(y);
  }
  std::sort(finals.begin(), finals.end());
  std::string text = key.s + ":";
  for (size_t i = 0; i < finals.size(); ++i) text += (i ? " " : "") + finals[i];
  return text;
}

config::Config LoadYaml(const std::string& text) {
  config::Config config = config::Config::Scratch();
  EXPECT_TRUE(config.LoadString(text));
  return config;
}

TEST(SchemeReaderTest, BuiltInRulesOfEachShape) {
  struct Case {
    const char* rule;
    const char* key;
    ShuangPinKey face;
    std::vector<std::pair<const char*, const char*>> parts;
  };
  const Case cases[] = {
      // A final that begins with a vowel, kept away from syllables without an initial.
      {"xform/(.)ang$/$1H/", "H", {"H", "h", "ang", ""}, {{"ang", "H"}}},
      // An initial on a vowel key keeps the vowel as its final.
      {"xform/^sh/U/", "U", {"U", "sh", "u", ""}, {{"sh", "U"}}},
      // Two finals on one key.
      {"xform/ing$|uai$/K/", "K", {"K", "k", "ing", "uai"}, {{"ing", "K"}, {"uai", "K"}}},
      // [uv]e names ue and ve.
      {"xform/[uv]e$/T/", "T", {"T", "t", "ue", "ve"}, {{"ue", "T"}, {"ve", "T"}}},
      {"xform/[iu]ang$/D/", "D", {"D", "d", "iang", "uang"}, {{"iang", "D"}, {"uang", "D"}}},
      {"xform/i?ong$/S/", "S", {"S", "s", "ong", "iong"}, {{"ong", "S"}, {"iong", "S"}}},
      {"xform/[uv]an$|er$/R/", "R", {"R", "r", "uan", "er"}, {{"uan", "R"}, {"er", "R"}}},
      {"xform/ing$/;/", ";", {";", "", "ing", ""}, {{"ing", ";"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ShuangPinScheme scheme = Scheme("xiaohe_shuangpin");
    scheme.keys["U"] = {"U", "", "u", ""};
    scheme.keys[";"] = {";", "", "", ""};
    ReadSchemeRule(scheme, c.rule);
    ASSERT_TRUE(scheme.keys.count(c.key));
    EXPECT_EQ(scheme.keys[c.key], c.face);
    EXPECT_EQ(scheme.parts.size(), c.parts.size());
    for (const auto& [part, key] : c.parts) EXPECT_EQ(scheme.parts[part], key) << part;
  }
}

TEST(SchemeReaderTest, RulesOfOtherShapesAreSkippedForBuiltInSchemes) {
  for (const char* rule : {
           "xform/^([aoe])(ng)?$/$1$1$2/",  // the code is not one key after the stripping
           "xform/^a$/AA/",                 // a syllable without an initial: two keys
           "derive/^ai$/AL/",               // not an xform rule
           "derive/T$/V/",
           "abbrev/^(.).+$/$1/",
           "xlit/QWERTYUIOPASDFGHJKLZXCVBNM/qwertyuiopasdfghjklzxcvbnm/",
           "xform/only-two",
       }) {
    SCOPED_TRACE(rule);
    ShuangPinScheme scheme = Scheme("ziranma_shuangpin");
    ReadSchemeRule(scheme, rule);
    EXPECT_TRUE(scheme.keys.empty());
    EXPECT_TRUE(scheme.parts.empty());
  }
}

TEST(SchemeReaderTest, UserSchemeRulesNameWholeSyllables) {
  struct Case {
    const char* rule;
    const char* key;
    ShuangPinKey face;
    const char* part;
  };
  const Case cases[] = {
      // zhi, chi, shi place the initial, on the first key.
      {"xform/^zhi$/VI/", "V", {"V", "zh", "", ""}, "zh"},
      {"xform/^chi$/II/", "I", {"I", "ch", "i", ""}, "ch"},
      // Other syllables place their final on the second key.
      {"xform/^bang$/BH/", "H", {"H", "h", "ang", ""}, "ang"},
      {"xform/^zhuang$/VD/", "D", {"D", "d", "uang", ""}, "uang"},
      {"xform/^xing$/X;/", ";", {";", "", "ing", ""}, "ing"},
      {"derive/^ai$/AD/", "D", {"D", "d", "ai", ""}, "ai"},
      {"xform/^lve$/LT/", "T", {"T", "t", "ve", ""}, "ve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ShuangPinScheme scheme = Scheme("user_defined_sp1");
    for (const char* key : {"A", "E", "I", "O", "U"}) {
      scheme.keys[key] = {key, "", std::string(1, static_cast<char>(key[0] - 'A' + 'a')), ""};
    }
    scheme.keys["V"] = {"V", "", "", ""};
    scheme.keys[";"] = {";", "", "", ""};
    ReadSchemeRule(scheme, c.rule);
    EXPECT_EQ(scheme.keys[c.key], c.face);
    EXPECT_EQ(scheme.parts[c.part], c.key);
  }
}

TEST(SchemeReaderTest, TheRuleOfAiTellsTheZeroInitialModeOfAUserScheme) {
  ShuangPinScheme scheme = Scheme("user_defined_sp2");
  ReadSchemeRule(scheme, "xform/^ai$/OD/");
  EXPECT_EQ(scheme.zero_initial_mode, 1);
  EXPECT_EQ(scheme.parts["ai"], "D");
  ReadSchemeRule(scheme, "derive/^ai$/AD/");
  EXPECT_EQ(scheme.zero_initial_mode, 0);
  // Built-in schemes take it from their id instead.
  ShuangPinScheme builtin = Scheme("ziranma_shuangpin");
  ReadSchemeRule(builtin, "xform/^ai$/OD/");
  EXPECT_EQ(builtin.zero_initial_mode, 0);
}

// The published layouts of the five schemes, row by row (Q..P, A..;, Z..M): each key's
// initial and finals. ü is written v; a key shows at most two finals.
struct Layout {
  const char* id;
  const char* name;
  int zero_initial_mode;
  std::vector<const char*> keys;
};

const Layout kPublishedLayouts[] = {
    {"ziranma_shuangpin",
     "自然码双拼",
     0,
     {"q:iu",  "w:ia ua", ":e",      "r:uan van", "t:ue ve",    "y:ing uai",   "sh:u",
      "ch:i",  ":o uo",   "p:un vn", ":a",        "s:iong ong", "d:iang uang", "f:en",
      "g:eng", "h:ang",   "j:an",    "k:ao",      "l:ai",       ":",           "z:ei",
      "x:ie",  "c:iao",   "zh:ui v", "b:ou",      "n:in",       "m:ian"}},
    {"xiaohe_shuangpin",
     "小鹤双拼",
     0,
     {"q:iu",    "w:ei",  ":e",      "r:uan van", "t:ue ve",     "y:un vn", "sh:u",
      "ch:i",    ":o uo", "p:ie",    ":a",        "s:iong ong",  "d:ai",    "f:en",
      "g:eng",   "h:ang", "j:an",    "k:ing uai", "l:iang uang", ":",       "z:ou",
      "x:ia ua", "c:ao",  "zh:ui v", "b:in",      "n:iao",       "m:ian"}},
    {"weiruan_shuangpin",
     "微软双拼",
     1,
     {"q:iu",  "w:ia ua", ":e",      "r:er uan", "t:ue ve",    "y:uai v",     "sh:u",
      "ch:i",  ":o uo",   "p:un vn", ":a",       "s:iong ong", "d:iang uang", "f:en",
      "g:eng", "h:ang",   "j:an",    "k:ao",     "l:ai",       ":ing",        "z:ei",
      "x:ie",  "c:iao",   "zh:ui",   "b:ou",     "n:in",       "m:ian"}},
    {"zhinengabc_shuangpin",
     "智能ABC双拼",
     1,
     {"q:ei",  "w:ian",    "ch:e",      "r:er iu", "t:iang uang", "y:ing",   ":u",
      ":i",    ":o uo",    "p:uan van", "zh:a",    "s:iong ong",  "d:ia ua", "f:en",
      "g:eng", "h:ang",    "j:an",      "k:ao",    "l:ai",        ":",       "z:iao",
      "x:ie",  "c:in uai", "sh:v",      "b:ou",    "n:un vn",     "m:ue ui"}},
    {"pinyinjiajia_shuangpin",
     "拼音加加双拼",
     0,
     {"q:er ing", "w:ei",        ":e",      "r:en",    "t:eng", "y:iong ong", "zh:u",
      "ch:i",     ":o uo",       "p:ou",    ":a",      "s:ai",  "d:ao",       "f:an",
      "g:ang",    "h:iang uang", "j:ian",   "k:iao",   "l:in",  ":",          "z:un vn",
      "x:uai ue", "c:uan van",   "sh:ui v", "b:ia ua", "n:iu",  "m:ie"}},
};

TEST(SchemeReaderTest, ShippedSchemesReadAsTheirPublishedLayouts) {
  const SchemeTable table = ShippedSchemes();
  // Full pinyin is not a double-pinyin scheme.
  ASSERT_EQ(table.size(), std::size(kPublishedLayouts));
  for (const Layout& layout : kPublishedLayouts) {
    SCOPED_TRACE(layout.id);
    ASSERT_TRUE(table.count(layout.name));
    const ShuangPinScheme& scheme = table.at(layout.name);
    EXPECT_EQ(scheme.id, layout.id);
    EXPECT_EQ(scheme.name, layout.name);
    EXPECT_EQ(scheme.zero_initial_mode, layout.zero_initial_mode);
    for (size_t i = 0; i < kKeyboardKeys.size(); ++i) {
      const std::string key = kKeyboardKeys[i];
      EXPECT_EQ(Face(KeyFace(scheme, key)), layout.keys[i]) << "key " << key;
      EXPECT_EQ(KeyFace(scheme, key).k, key);
    }
    // Every part the picture shows is typed with the key that shows it.
    for (const auto& [key, face] : scheme.keys) {
      for (const std::string& part : {face.y1, face.y2}) {
        if (!part.empty()) {
          EXPECT_EQ(scheme.parts.at(part), key) << part;
        }
      }
      if (face.s.size() == 2) {
        EXPECT_EQ(scheme.parts.at(face.s), key) << face.s;
      }
    }
  }
  // The table lists names in UTF-16 order.
  std::vector<std::string> names;
  for (const auto& entry : table) names.push_back(entry.first);
  EXPECT_EQ(names, (std::vector<std::string>{"小鹤双拼", "微软双拼", "拼音加加双拼", "智能ABC双拼",
                                             "自然码双拼"}));
}

TEST(SchemeReaderTest, ItemsWithoutKeyOrNameAndMissingRulesLeaveWhatWasFound) {
  config::Config pinyin = LoadYaml(
      "pinyin_schemes:\n"
      "  - {key: quanpin, name: 全拼}\n"
      "  - {key: xiaohe_shuangpin}\n"
      "  - {name: 无名}\n"
      "  - {key: user_defined_sp3, name: 我的}\n");
  config::Config rules = LoadYaml("other: {__append: [xform/ie$/P/]}\n");
  SchemeTable table;
  BuildSchemeTable(table, pinyin, rules);
  ASSERT_EQ(table.size(), 1u);
  const ShuangPinScheme& mine = table.at("我的");
  EXPECT_EQ(mine.id, "user_defined_sp3");
  // No rules: the vowels and, for ü, V.
  EXPECT_EQ(Face(KeyFace(mine, "V")), ":v");
  EXPECT_EQ(Face(KeyFace(mine, "A")), ":a");
  EXPECT_EQ(Face(KeyFace(mine, "P")), "p:");
  EXPECT_EQ(mine.parts.at("v"), "V");
}

TEST(SchemeReaderTest, TheSemicolonTestPrefersTheTableAndOnlyAsksUserSchemes) {
  config::Config rules = LoadYaml(
      "user_defined_sp1: {__append: [xform/^xing$/X;/, xform/^ni$/NI/]}\n"
      "user_defined_sp2: {__append: [xform/^xing$/XK/]}\n"
      "weiruan_shuangpin: {__append: [xform/ing$/;/]}\n");
  SchemeTable table;
  EXPECT_TRUE(SchemeUsesSemicolon(table, rules, "user_defined_sp1"));
  EXPECT_FALSE(SchemeUsesSemicolon(table, rules, "user_defined_sp2"));
  EXPECT_FALSE(SchemeUsesSemicolon(table, rules, "user_defined_sp9"));
  EXPECT_FALSE(SchemeUsesSemicolon(table, rules, "weiruan_shuangpin"));
  // A scheme built in this session, whose rules are not deployed yet, answers from the
  // table; so does one whose picture no longer puts a final on ";".
  ShuangPinScheme built = Scheme("user_defined_sp2");
  built.keys[";"] = {";", "", "ing", ""};
  table["新"] = built;
  ShuangPinScheme changed = Scheme("user_defined_sp1");
  changed.keys[";"] = {";", "", "", ""};
  table["旧"] = changed;
  EXPECT_TRUE(SchemeUsesSemicolon(table, rules, "user_defined_sp2"));
  EXPECT_FALSE(SchemeUsesSemicolon(table, rules, "user_defined_sp1"));
}

TEST(SchemeReaderTest, NamesOrderAsUtf16) {
  Utf16Less less;
  EXPECT_TRUE(less("A", "B"));
  EXPECT_TRUE(less("小鹤", "微软"));
  // A character beyond the basic plane is two surrogates, which order below U+E000.
  EXPECT_TRUE(less("\xF0\x9F\x98\x80", "\xEE\x80\x80"));
  EXPECT_FALSE(less("\xEE\x80\x80", "\xF0\x9F\x98\x80"));
  EXPECT_FALSE(less("同", "同"));
}

}  // namespace
}  // namespace spelling
