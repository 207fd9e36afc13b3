// Settings of the wubi configuration and of the pinyin schema, written as the settings
// window writes them, change the schemas at the next deployment.
#include <gtest/gtest.h>

#include "tests/data/engine_fixture.h"

namespace data_test {
namespace {

struct WubiCase {
  const char* name;
  bool customise;  // false: the shipped settings
  bool auto_select;
  int max_code_length;
  bool user_dict;
  // What typing gives.
  const char* unique_code_commit;  // "aaan" has one candidate, 工艺
  const char* fifth_code_commit;   // "wqvbw": a fifth code after 你好
};

TEST(WubiSettingsTest, CodeLengthAutoCommitAndUserDictionary) {
  const WubiCase cases[] = {
      {"shipped", false, true, 4, true, "工艺", "你好"},
      {"customised", true, false, 0, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserFolder folder;
    if (c.customise) {
      Settings wubi("wubi");
      wubi.SetBool("speller/auto_select", c.auto_select);
      wubi.SetInt("speller/max_code_length", c.max_code_length);
      wubi.SetBool("translator/enable_user_dict", c.user_dict);
      ASSERT_TRUE(wubi.Save());
      Settings pinyin_schema("vexo_pinyin.schema");
      pinyin_schema.SetBool("translator/enable_user_dict", c.user_dict);
      ASSERT_TRUE(pinyin_schema.Save());
    }
    ASSERT_TRUE(folder.Deploy());
    {
      Session session(folder, "vexo_wubi");
      session.Type("aaan");
      EXPECT_EQ(session.TakeCommit(), c.unique_code_commit);
      session.Clear();
      session.Type("wqvbw");
      EXPECT_EQ(session.TakeCommit(), c.fifth_code_commit);
    }
    Compiled wubi_schema("vexo_wubi.schema");
    EXPECT_EQ(wubi_schema.Bool("translator/enable_user_dict"), c.user_dict);
    EXPECT_EQ(wubi_schema.Int("speller/max_code_length"), c.max_code_length);
    Compiled pinyin_schema("vexo_pinyin.schema");
    EXPECT_EQ(pinyin_schema.Bool("translator/enable_user_dict"), c.user_dict);
    // The window reads these keys back from the compiled wubi configuration.
    Settings wubi("wubi");
    Bool auto_select = !c.auto_select;
    EXPECT_TRUE(Api()->config_get_bool(wubi.config(), "speller/auto_select", &auto_select));
    EXPECT_EQ(auto_select != False, c.auto_select);
  }
}

}  // namespace
}  // namespace data_test
