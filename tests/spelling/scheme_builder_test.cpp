// The builder's logic: the pinyin tables, which keys a part is offered, assignment, the
// checks before a scheme is made, id allocation and the rules it generates, which the rule
// reader reads back into the same keyboard.
#include "spelling/scheme_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "config/rime_config.h"
#include "tests/spelling/schemes.h"

namespace spelling {
namespace {

using Strings = std::vector<std::string>;

bool Has(const Strings& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The shipped scheme `name`, read from the data files.
ShuangPinScheme Shipped(const std::string& name) { return ShippedSchemes().at(name); }

// A complete assignment: 自然码's keys on the bare keyboard, part by part as a user would.
ShuangPinScheme Assigned(int zero_initial_mode, bool with_er) {
  ShuangPinScheme scheme = BareKeyboard();
  scheme.zero_initial_mode = zero_initial_mode;
  const std::pair<const char*, const char*> parts[] = {
      {"zh", "V"},  {"ch", "I"},   {"sh", "U"},   {"iu", "Q"},   {"ia", "W"}, {"ua", "W"},
      {"uan", "R"}, {"ue", "T"},   {"ing", "Y"},  {"uai", "Y"},  {"uo", "O"}, {"un", "P"},
      {"ong", "S"}, {"iong", "S"}, {"iang", "D"}, {"uang", "D"}, {"en", "F"}, {"eng", "G"},
      {"ang", "H"}, {"ian", "M"},  {"an", "J"},   {"iao", "C"},  {"ao", "K"}, {"ai", "L"},
      {"ei", "Z"},  {"ie", "X"},   {"ui", "V"},   {"ou", "B"},   {"in", "N"}, {"v", "V"}};
  for (const auto& [part, key] : parts) AssignPart(scheme, part, key);
  if (with_er) AssignPart(scheme, "er", "R");
  return scheme;
}

std::string RuleFor(const Strings& rules, const std::string& syllable) {
  for (const std::string& rule : rules) {
    if (rule.find("/^" + syllable + "$/") != std::string::npos) return rule;
  }
  return {};
}

TEST(SchemeBuilderTest, TheTablesHoldTheWholeSyllabary) {
  EXPECT_EQ(Syllables().size(), 413u);
  EXPECT_EQ(Initials().size(), 23u);
  EXPECT_EQ(Finals().size(), 30u);
  EXPECT_EQ(Finals().front(), "o");
  // The part list: zh, ch, sh and every final but o.
  const Strings choices = PartChoices();
  ASSERT_EQ(choices.size(), 32u);
  EXPECT_EQ((Strings{choices[0], choices[1], choices[2], choices[3]}),
            (Strings{"zh", "ch", "sh", "ai"}));
  EXPECT_FALSE(Has(choices, "o"));
  // Every syllable is an initial (or none) followed by a, e, i, o, u or a final.
  for (const std::string& syllable : Syllables()) {
    std::string rest = syllable;
    if (syllable.size() >= 2 && syllable[1] == 'h') {
      rest = syllable.substr(2);
    } else if (Initials().count(syllable.substr(0, 1))) {
      rest = syllable.substr(1);
    }
    bool known = Has(Finals(), rest) ||
                 (rest.size() == 1 && std::string("aeiou").find(rest) != std::string::npos);
    EXPECT_TRUE(known) << syllable;
  }
}

TEST(SchemeBuilderTest, FinalsShareAKeyOnlyWhenNoSyllableBecomesAmbiguous) {
  const auto& table = FinalCompatibility();
  EXPECT_EQ(table.at("uan"), (Strings{"er"}));
  EXPECT_EQ(table.at("ong"), (Strings{"er", "iong"}));
  EXPECT_EQ(table.at("ue"),
            (Strings{"ai", "ei", "en", "eng", "er", "ua", "uai", "uang", "ui", "uo", "v", "ve"}));
  // The relation is symmetric.
  for (const auto& [f1, list] : table) {
    for (const std::string& f2 : list) EXPECT_TRUE(Has(table.at(f2), f1)) << f1 << " " << f2;
  }
  // bin and bing clash; dia and den would, nia and nen too, but all four are rare.
  EXPECT_FALSE(Has(table.at("ing"), "in"));
  EXPECT_TRUE(Has(table.at("ia"), "en"));
}

TEST(SchemeBuilderTest, PartsAreOfferedOnlyTheKeysTheyFitOn) {
  ShuangPinScheme scheme = BareKeyboard();
  // Initials go on the vowel keys and V.
  EXPECT_EQ(OfferedKeys(scheme, "zh"), (Strings{"A", "E", "I", "U", "V"}));
  AssignPart(scheme, "zh", "V");
  EXPECT_EQ(OfferedKeys(scheme, "ch"), (Strings{"A", "E", "I", "U"}));
  EXPECT_EQ(OfferedKeys(scheme, "zh"), (Strings{"A", "E", "I", "U", "V"}));
  // On the bare keyboard every final key is free, O aside (o is there, which uo fits).
  Strings all = OfferedKeys(scheme, "ang");
  EXPECT_EQ(all.size(), 22u);
  EXPECT_FALSE(Has(all, "O"));
  EXPECT_TRUE(Has(all, ";"));
  EXPECT_TRUE(Has(OfferedKeys(scheme, "uo"), "O"));
  // A key holding an incompatible final is not offered; a compatible one is, once.
  AssignPart(scheme, "ong", "S");
  EXPECT_FALSE(Has(OfferedKeys(scheme, "uan"), "S"));
  EXPECT_TRUE(Has(OfferedKeys(scheme, "iong"), "S"));
  AssignPart(scheme, "iong", "S");
  EXPECT_FALSE(Has(OfferedKeys(scheme, "er"), "S"));  // full
  EXPECT_TRUE(Has(OfferedKeys(scheme, "ong"), "S"));  // its own key stays offered
}

TEST(SchemeBuilderTest, AssigningMovesAPartAndTheDashTakesItOff) {
  ShuangPinScheme scheme = BareKeyboard();
  AssignPart(scheme, "ing", "K");
  AssignPart(scheme, "uai", "K");
  EXPECT_EQ(scheme.keys["K"], (ShuangPinKey{"K", "k", "ing", "uai"}));
  // Moving the first final lets the second move up.
  AssignPart(scheme, "ing", ";");
  EXPECT_EQ(scheme.keys["K"], (ShuangPinKey{"K", "k", "uai", ""}));
  EXPECT_EQ(scheme.keys[";"], (ShuangPinKey{";", "", "ing", ""}));
  EXPECT_EQ(scheme.parts["ing"], ";");
  // Choosing the key that holds the part already changes nothing.
  AssignPart(scheme, "uai", "K");
  EXPECT_EQ(scheme.keys["K"], (ShuangPinKey{"K", "k", "uai", ""}));
  // An initial leaves its old key without initial.
  AssignPart(scheme, "sh", "U");
  AssignPart(scheme, "sh", "I");
  EXPECT_EQ(scheme.keys["U"], (ShuangPinKey{"U", "", "u", ""}));
  EXPECT_EQ(scheme.keys["I"], (ShuangPinKey{"I", "sh", "i", ""}));
  // "-": off the keyboard.
  AssignPart(scheme, "ing", "");
  EXPECT_EQ(scheme.keys[";"], (ShuangPinKey{";", "", "", ""}));
  EXPECT_FALSE(scheme.parts.count("ing"));
}

TEST(SchemeBuilderTest, ATemplateIsCopiedWithEveryKey) {
  ShuangPinScheme model;
  model.id = "user_defined_sp4";
  model.name = "模板";
  model.zero_initial_mode = 1;
  model.keys["H"] = {"H", "h", "ang", ""};
  model.parts["ang"] = "H";
  ShuangPinScheme working = BareKeyboard();
  AssignPart(working, "ing", "K");
  TakeTemplate(working, model);
  EXPECT_EQ(working.zero_initial_mode, 1);
  EXPECT_TRUE(working.id.empty());
  EXPECT_EQ(working.keys.size(), 27u);
  EXPECT_EQ(working.keys["H"], (ShuangPinKey{"H", "h", "ang", ""}));
  EXPECT_EQ(working.keys["K"], (ShuangPinKey{"K", "k", "", ""}));
  EXPECT_EQ(working.parts, model.parts);
}

TEST(SchemeBuilderTest, EveryShippedSchemeIsACompleteTemplate) {
  for (const char* name : {"自然码双拼", "小鹤双拼", "微软双拼", "智能ABC双拼", "拼音加加双拼"}) {
    SCOPED_TRACE(name);
    ShuangPinScheme working = BareKeyboard();
    const ShuangPinScheme model = Shipped(name);
    TakeTemplate(working, model);
    EXPECT_EQ(CheckScheme(working, "新方案", SchemeTable()), "");
    EXPECT_EQ(working.zero_initial_mode, model.zero_initial_mode);
    // The template's keys give the codes of the scheme itself.
    const Strings rules = GenerateRules(working);
    EXPECT_EQ(RuleFor(rules, "zhong"),
              "xform/^zhong$/" + model.parts.at("zh") + model.parts.at("ong") + "/");
    EXPECT_EQ(RuleFor(rules, "xue"), "xform/^xue$/X" + model.parts.at("ue") + "/");
  }
  // 自然码 shows uan and van on R; the builder keeps only uan, so er may join it.
  ShuangPinScheme working = BareKeyboard();
  TakeTemplate(working, Shipped("自然码双拼"));
  EXPECT_EQ(working.keys["R"], (ShuangPinKey{"R", "r", "uan", ""}));
  EXPECT_EQ(working.keys["P"], (ShuangPinKey{"P", "p", "un", ""}));
  EXPECT_TRUE(Has(OfferedKeys(working, "er"), "R"));
}

TEST(SchemeBuilderTest, ChecksNameWhatIsMissing) {
  SchemeTable table;
  table["自然码双拼"].id = "ziranma_shuangpin";
  struct Case {
    const char* what;
    std::function<void(ShuangPinScheme&)> change;
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"complete", [](ShuangPinScheme&) {}, "我的双拼", ""},
      {"complete with er", [](ShuangPinScheme& s) { AssignPart(s, "er", "R"); }, "我的双拼", ""},
      {"no key for sh", [](ShuangPinScheme& s) { AssignPart(s, "sh", ""); }, "我的双拼",
       "部分音节尚未设置"},
      {"sh on O, which types no initial",
       [](ShuangPinScheme& s) {
         AssignPart(s, "sh", "");
         s.keys["O"].s = "sh";
       },
       "我的双拼", "部分音节尚未设置"},
      {"first missing final in list order",
       [](ShuangPinScheme& s) {
         AssignPart(s, "uai", "");
         AssignPart(s, "an", "");
       },
       "我的双拼", "部分音节尚未设置: an"},
      {"neither ue nor ve",
       [](ShuangPinScheme& s) {
         AssignPart(s, "ue", "");
         AssignPart(s, "ve", "");
       },
       "我的双拼", "部分音节尚未设置: ue"},
      {"empty name", [](ShuangPinScheme&) {}, "", "方案名不能为空且不能跟其他方案名冲突"},
      {"name of a built-in scheme", [](ShuangPinScheme&) {}, "自然码双拼",
       "方案名不能为空且不能跟其他方案名冲突"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShuangPinScheme scheme = Assigned(0, false);
    AssignPart(scheme, "ve", "T");
    c.change(scheme);
    EXPECT_EQ(CheckScheme(scheme, c.name, table), c.message);
  }
}

TEST(SchemeBuilderTest, UeAndVeMayShareTheKeyOfTheOther) {
  SchemeTable table;
  for (const char* given : {"ue", "ve"}) {
    SCOPED_TRACE(given);
    ShuangPinScheme scheme = Assigned(0, false);
    AssignPart(scheme, "ue", "");
    AssignPart(scheme, given, "T");
    ASSERT_EQ(CheckScheme(scheme, "新方案", table), "");
    EXPECT_EQ(scheme.parts["ue"], "T");
    EXPECT_EQ(scheme.parts["ve"], "T");
    const Strings rules = GenerateRules(scheme);
    const std::pair<const char*, const char*> expected[] = {
        {"jue", "JT"}, {"que", "QT"}, {"xue", "XT"}, {"yue", "YT"}, {"lve", "LT"}, {"nve", "NT"}};
    for (const auto& [syllable, code] : expected) {
      EXPECT_EQ(RuleFor(rules, syllable), std::string("xform/^") + syllable + "$/" + code + "/");
    }
  }
}

TEST(SchemeBuilderTest, RulesSpellEverySyllableWithTwoKeys) {
  ShuangPinScheme scheme = Assigned(0, false);
  ASSERT_EQ(CheckScheme(scheme, "新方案", SchemeTable()), "");  // gives ve the key of ue
  const Strings rules = GenerateRules(scheme);
  // 412 syllables (er has no key) and the lower-casing rule.
  ASSERT_EQ(rules.size(), 413u);
  EXPECT_EQ(rules.back(), "xlit/ABCDEFGHIJKLMNOPQRSTUVWXYZ/abcdefghijklmnopqrstuvwxyz/");
  EXPECT_EQ(RuleFor(rules, "er"), "");
  EXPECT_EQ(GenerateRules(Assigned(0, true)).size(), 414u);

  const std::pair<const char*, const char*> expected[] = {
      {"zhang", "xform/^zhang$/VH/"},   {"bang", "xform/^bang$/BH/"},  {"ang", "xform/^ang$/AH/"},
      {"a", "xform/^a$/AA/"},           {"o", "xform/^o$/OO/"},        {"chi", "xform/^chi$/II/"},
      {"shuang", "xform/^shuang$/UD/"}, {"lv", "xform/^lv$/LV/"},      {"yo", "xform/^yo$/YO/"},
      {"ju", "xform/^ju$/JU/"},         {"xiong", "xform/^xiong$/XS/"}};
  for (const auto& [syllable, rule] : expected) EXPECT_EQ(RuleFor(rules, syllable), rule);
  // Each rule's code is two keys.
  for (size_t i = 0; i + 1 < rules.size(); ++i) {
    const std::string& rule = rules[i];
    size_t end = rule.rfind('/');
    size_t start = rule.rfind('/', end - 1);
    EXPECT_EQ(end - start - 1, 2u) << rule;
  }
}

TEST(SchemeBuilderTest, TheZeroInitialModeDecidesDeriveOrXform) {
  const Strings mode0 = GenerateRules(Assigned(0, true));
  const Strings mode1 = GenerateRules(Assigned(1, true));
  // Mode 0: two-letter syllables without an initial stay typable as spelled.
  for (const char* syllable : {"ai", "an", "ao", "ei", "en", "ou", "er"}) {
    EXPECT_EQ(RuleFor(mode0, syllable).rfind("derive/", 0), 0u) << syllable;
  }
  EXPECT_EQ(RuleFor(mode0, "ai"), "derive/^ai$/AL/");
  EXPECT_EQ(RuleFor(mode0, "er"), "derive/^er$/ER/");
  EXPECT_EQ(RuleFor(mode0, "eng"), "xform/^eng$/EG/");
  // Mode 1: O first, always xform.
  const std::pair<const char*, const char*> mode1_rules[] = {
      {"ai", "xform/^ai$/OL/"}, {"a", "xform/^a$/OA/"}, {"ang", "xform/^ang$/OH/"},
      {"er", "xform/^er$/OR/"}, {"o", "xform/^o$/OO/"}, {"ou", "xform/^ou$/OB/"}};
  for (const auto& [syllable, rule] : mode1_rules) EXPECT_EQ(RuleFor(mode1, syllable), rule);
  EXPECT_EQ(std::count_if(mode1.begin(), mode1.end(),
                          [](const std::string& r) { return r.rfind("derive/", 0) == 0; }),
            0);
  EXPECT_EQ(std::count_if(mode0.begin(), mode0.end(),
                          [](const std::string& r) { return r.rfind("derive/", 0) == 0; }),
            7);
}

TEST(SchemeBuilderTest, GeneratedRulesReadBackIntoTheSameKeyboard) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ShuangPinScheme built = Assigned(mode, true);
    AssignPart(built, "ve", "T");
    AssignPart(built, "ing", ";");
    config::Config rules = config::Config::Scratch();
    const Strings list = GenerateRules(built);
    for (size_t i = 0; i < list.size(); ++i) {
      rules.SetString("user_defined_sp7/__append/@" + std::to_string(i), list[i]);
    }
    ShuangPinScheme read;
    read.id = "user_defined_sp7";
    ReadSchemeKeys(read, rules);
    EXPECT_EQ(read.zero_initial_mode, mode);
    ExpectSameKeyboard(built, read);
    EXPECT_TRUE(UsesSemicolon(read));
  }
}

TEST(SchemeBuilderTest, IdsAreTheFirstFreeNumberUpTo119) {
  SchemeTable table;
  table["自然码双拼"].id = "ziranma_shuangpin";
  EXPECT_EQ(NextUserSchemeId(table), "user_defined_sp1");
  table["a"].id = "user_defined_sp1";
  table["b"].id = "user_defined_sp2";
  EXPECT_EQ(NextUserSchemeId(table), "user_defined_sp3");
  table.erase("a");
  EXPECT_EQ(NextUserSchemeId(table), "user_defined_sp1");
  for (int n = 1; n <= 119; ++n)
    table["n" + std::to_string(n)].id = "user_defined_sp" + std::to_string(n);
  EXPECT_EQ(NextUserSchemeId(table), "");
}

}  // namespace
}  // namespace spelling
