// Fuzzy pairs switched on through "mohuyin_rules/__append" of the pinyin customisation
// reach the pinyin schema's spelling at the next deployment.
#include <gtest/gtest.h>

#include "tests/data/engine_fixture.h"

namespace data_test {
namespace {

struct PairCase {
  const char* name;  // the control name, which names the rule set
  const char* keys;  // a spelling that is only right with the pair on
  const char* word;
};

// In the order of the dialog's control ids.
const PairCase kPairs[] = {
    {"z_zh_bufen", "zongguo", "中国"},   {"l_n_bufen", "lihao", "你好"},
    {"an_ang_bufen", "shanhai", "上海"}, {"ian_iang_bufen", "xianfa", "想法"},
    {"c_ch_bufen", "cuanghu", "窗户"},   {"f_hu_buhun", "hangjian", "房间"},
    {"en_eng_bufen", "penyou", "朋友"},  {"uan_uang_bufen", "guandong", "广东"},
    {"s_sh_bufen", "suiguo", "水果"},    {"r_l_bufen", "rianxi", "联系"},
    {"in_ing_bufen", "xinqi", "星期"},
};

// What the fuzzy pinyin dialog customises for the chosen pairs.
void ChoosePairs(Settings& pinyin, const std::vector<std::string>& chosen) {
  std::vector<std::string> references;
  for (const auto& pair : kPairs) {
    bool on = Contains(chosen, pair.name);
    if (on) references.push_back(std::string("pinyin_rules:/") + pair.name);
    pinyin.SetBool(std::string("user_mohuyin_settings/") + pair.name, on);
  }
  pinyin.SetPatchList("mohuyin_rules/__append", references);
}

std::vector<std::string> AllPairs() {
  std::vector<std::string> names;
  for (const auto& pair : kPairs) names.push_back(pair.name);
  return names;
}

// After a deployment: whether each pair's fuzzy spelling types its word, and the recorded
// state of its check box, are both `on`.
void ExpectEveryPair(UserFolder& folder, bool on) {
  Compiled compiled("pinyin");
  Session session(folder, "vexo_pinyin");
  for (const auto& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    session.Clear();
    session.Type(pair.keys);
    EXPECT_EQ(Contains(session.Candidates(), pair.word), on);
    EXPECT_EQ(compiled.Bool(std::string("user_mohuyin_settings/") + pair.name), on);
  }
}

TEST(FuzzyPinyinTest, EveryPairWidensTheSpellingOnceChosen) {
  UserFolder folder;
  {
    Settings pinyin("pinyin");
    ChoosePairs(pinyin, AllPairs());
    ASSERT_TRUE(pinyin.Save());
  }
  ASSERT_TRUE(folder.Deploy());
  ExpectEveryPair(folder, true);
}

TEST(FuzzyPinyinTest, UncheckingEveryPairLeavesStrictSpelling) {
  UserFolder folder;
  {
    // Pairs chosen, then all unchecked again before the deployment: the dialog
    // customises "mohuyin_rules/__append" with an empty item.
    Settings pinyin("pinyin");
    ChoosePairs(pinyin, AllPairs());
    ChoosePairs(pinyin, {});
    ASSERT_TRUE(pinyin.Save());
  }
  ASSERT_TRUE(folder.Deploy());
  ExpectEveryPair(folder, false);
}

TEST(FuzzyPinyinTest, PairsApplyBeforeADoublePinyinScheme) {
  // z=zh with 小鹤双拼: "zs" (zong) also types 中 (zhong).
  UserFolder folder;
  {
    Settings pinyin("pinyin");
    ChoosePairs(pinyin, {"z_zh_bufen"});
    ApplyPinyinScheme(pinyin, "xiaohe_shuangpin", "xiaohe_shuangpin");
    ASSERT_TRUE(pinyin.Save());
  }
  ASSERT_TRUE(folder.Deploy());
  Session session(folder, "vexo_pinyin");
  session.Type("zsgo");
  EXPECT_TRUE(Contains(session.Candidates(), "中国"));
}

}  // namespace
}  // namespace data_test
