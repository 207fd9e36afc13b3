// Choosing a pinyin scheme through the pinyin customisation changes what the pinyin schema
// accepts after a deployment: every built-in double-pinyin scheme, full pinyin and a
// user-defined scheme.
#include <gtest/gtest.h>

#include "tests/data/engine_fixture.h"

namespace data_test {
namespace {

struct Typed {
  const char* keys;
  const char* word;
};

struct SchemeCase {
  const char* id;
  std::vector<Typed> typed;
};

TEST(PinyinSchemeTest, EachSchemeTypesSyllablesWithItsOwnKeys) {
  const SchemeCase cases[] = {
      {"quanpin", {{"nihaoshijie", "你好世界"}, {"ai", "爱"}, {"nh", "你好"}}},
      {"ziranma_shuangpin",
       {{"nihkuijx", "你好世界"},
        {"vsgo", "中国"},
        {"al", "爱"},
        {"ai", "爱"},
        {"ah", "昂"},
        {"ee", "饿"},
        {"lvtu", "旅途"},
        {"xtxi", "学习"}}},
      {"xiaohe_shuangpin",
       {{"nihcuijp", "你好世界"},
        {"vsgo", "中国"},
        {"ad", "爱"},
        {"ah", "昂"},
        {"xtxi", "学习"},
        {"xlxl", "想象"}}},
      {"weiruan_shuangpin",
       {{"nihkuijx", "你好世界"},
        {"vsgo", "中国"},
        {"ol", "爱"},
        {"oh", "昂"},
        {"or", "而"},
        {"x;", "行"},
        {"xtxi", "学习"}}},
      {"zhinengabc_shuangpin",
       {{"nihkvijx", "你好世界"},
        {"asgo", "中国"},
        {"ol", "爱"},
        {"or", "而"},
        {"xmxi", "学习"},
        {"gtxw", "光线"}}},
      {"pinyinjiajia_shuangpin",
       {{"nihdvijm", "你好世界"},
        {"uygo", "中国"},
        {"as", "爱"},
        {"eq", "而"},
        {"xxxi", "学习"},
        {"igaf", "长安"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    UserFolder folder;
    {
      Settings pinyin("pinyin");
      ApplyPinyinScheme(pinyin, c.id, c.id);
      ASSERT_TRUE(pinyin.Save());
    }
    ASSERT_TRUE(folder.Deploy());
    Session session(folder, "vexo_pinyin");
    for (const auto& t : c.typed) {
      SCOPED_TRACE(t.keys);
      session.Clear();
      session.Type(t.keys);
      EXPECT_TRUE(Contains(session.PageCandidates(), t.word));
    }
    Compiled pinyin("pinyin");
    EXPECT_EQ(pinyin.String("user_selected_pinyin_scheme"), c.id);
  }
}

TEST(PinyinSchemeTest, DoublePinyinCodesAreNotFullPinyin) {
  // The same keys mean different syllables under full pinyin and under a double-pinyin
  // scheme; "vsgo" is 中国 only under a scheme with zh on V and ong on S.
  UserFolder folder;
  ASSERT_TRUE(folder.Deploy());
  Session session(folder, "vexo_pinyin");
  session.Type("vsgo");
  EXPECT_FALSE(Contains(session.PageCandidates(), "中国"));
}

TEST(PinyinSchemeTest, UserDefinedSchemeWithSemicolonReachesTheSchema) {
  UserFolder folder;
  {
    Settings rules("pinyin_rules");
    ASSERT_TRUE(rules.SetYaml("user_defined_sp1",
                              "__append:\n"
                              "  - xform/^ni$/NI/\n"
                              "  - xform/^hao$/HC/\n"
                              "  - xform/^xing$/X;/\n"
                              "  - xlit/ABCDEFGHIJKLMNOPQRSTUVWXYZ/abcdefghijklmnopqrstuvwxyz/\n"));
    ASSERT_TRUE(rules.Save());
    Settings pinyin("pinyin");
    ASSERT_TRUE(pinyin.SetYaml("pinyin_schemes/+", "- {key: user_defined_sp1, name: 我的双拼}"));
    // A user scheme that puts a final on the semicolon borrows the speller of 微软双拼.
    ApplyPinyinScheme(pinyin, "user_defined_sp1", "weiruan_shuangpin");
    ASSERT_TRUE(pinyin.Save());
  }
  ASSERT_TRUE(folder.Deploy());
  Session session(folder, "vexo_pinyin");
  for (const Typed& t : {Typed{"nihc", "你好"}, Typed{"x;", "行"}}) {
    SCOPED_TRACE(t.keys);
    session.Clear();
    session.Type(t.keys);
    EXPECT_TRUE(Contains(session.PageCandidates(), t.word));
  }
  Compiled pinyin("pinyin");
  size_t count = pinyin.ListSize("pinyin_schemes");
  ASSERT_GT(count, 6u);
  std::string last = "pinyin_schemes/@" + std::to_string(count - 1);
  EXPECT_EQ(pinyin.String(last + "/key"), "user_defined_sp1");
  EXPECT_EQ(pinyin.String(last + "/name"), "我的双拼");
  EXPECT_EQ(pinyin.String("last_shuangpin_scheme"), "user_defined_sp1");
  Compiled rules("pinyin_rules");
  EXPECT_EQ(rules.ListSize("user_defined_sp1/__append"), 4u);
}

}  // namespace
}  // namespace data_test
