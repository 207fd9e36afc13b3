// Settings of the default configuration, written as the settings windows write them, reach
// both schemas at the next deployment: switch resets, page size, switch keys, key
// bindings and punctuation pairing.
#include <gtest/gtest.h>

#include "tests/data/engine_fixture.h"

namespace data_test {
namespace {

// The two schemas every test checks after deployment.
const char* const kSchemas[] = {"vexo_pinyin", "vexo_wubi"};

// The key-binding controls in the order of their ids.
const char* const kBindingNames[] = {
    "toggle_ascii_punct",    "toggle_full_shape",        "paging_with_minus_equal",
    "paging_with_brackets",  "paging_with_comma_period", "paging_with_tab",
    "select_with_shift_lr",  "select_with_ctrl_lr",      "select_with_semicolon_apostrophe",
    "toggle_schema",         "toggle_schema_slash",      "confirm_with_minus_equal",
    "confirm_with_brackets", "confirm_with_comma_period"};

// Collects the accept key of every binding in the deployed list, using "" for a binding without
// one.
std::vector<std::string> BindingKeys(Compiled& schema) {
  std::vector<std::string> keys;
  size_t size = schema.ListSize("key_binder/bindings");
  for (size_t i = 0; i < size; ++i) {
    keys.push_back(
        schema.String("key_binder/bindings/@" + std::to_string(i) + "/accept").value_or(""));
  }
  return keys;
}

TEST(DefaultSettingsTest, SwitchResetsPageSizeAndSwitchKeysReachBothSchemas) {
  UserFolder folder;
  {
    Settings settings("default");
    // Reset values for switch indices 0–2, 4 and 6–8, plus the page size; @3 and @5 are left as
    // shipped.
    const std::pair<const char*, int> ints[] = {{"switches/@0/reset", 1}, {"switches/@1/reset", 1},
                                                {"switches/@2/reset", 1}, {"switches/@4/reset", 1},
                                                {"switches/@6/reset", 0}, {"switches/@7/reset", 0},
                                                {"switches/@8/reset", 1}, {"menu/page_size", 7}};
    // The values are collected in settings and stored by Save below.
    for (const auto& [key, value] : ints) settings.SetInt(key, value);
    // 左右Ctrl switch and commit the code; the Shift keys no longer switch.
    settings.SetString("ascii_composer/switch_key/Control_L", "commit_code");
    settings.SetString("ascii_composer/switch_key/Control_R", "commit_code");
    settings.SetString("ascii_composer/switch_key/Shift_L", "noop");
    settings.SetString("ascii_composer/switch_key/Shift_R", "noop");
    settings.SetBool("translator/enable_correction", true);
    ASSERT_TRUE(settings.Save());
  }
  ASSERT_TRUE(folder.Deploy());

  struct OptionCase {
    const char* option;
    bool on;
  };
  // Expected option states of a fresh session after the resets above.
  const OptionCase options[] = {{"ascii_mode", true},   {"full_shape", true},
                                {"ascii_punct", true},  {"zh_trad", true},
                                {"zh_simp", false},     {"sys_phrase", false},
                                {"user_phrase", false}, {"shuangpin_quanpin", true}};
  for (const char* schema : kSchemas) {
    SCOPED_TRACE(schema);
    Session session(folder, schema);
    ASSERT_TRUE(session.selected());
    for (const auto& o : options) EXPECT_EQ(session.Option(o.option), o.on) << o.option;
    // Shift no longer switches; the left Ctrl key does.
    session.Type("{Shift_L}{Release+Shift_L}");
    EXPECT_TRUE(session.Option("ascii_mode"));
    session.Type("{Control_L}{Release+Control_L}");
    EXPECT_FALSE(session.Option("ascii_mode"));
  }
  Session pinyin(folder, "vexo_pinyin");
  pinyin.SetOption("ascii_mode", false);
  pinyin.Type("guojia");
  // The page size of 7 reaches the menu, and 國家, a traditional form, appears with zh_trad on.
  EXPECT_EQ(pinyin.PageCandidates().size(), 7u);
  EXPECT_TRUE(Contains(pinyin.PageCandidates(), "國家"));
  pinyin.Clear();
  // English punctuation: the engine leaves the key to the application (in half-width
  // mode; full-width mode would still widen it).
  pinyin.SetOption("full_shape", false);
  // Press returns false when the engine does not handle the key, and nothing is committed.
  EXPECT_FALSE(pinyin.Press('('));
  EXPECT_EQ(pinyin.TakeCommit(), "");
  Compiled schema("vexo_pinyin.schema");
  // enable_correction was customised in default, yet it appears in the compiled pinyin schema.
  EXPECT_EQ(schema.Bool("translator/enable_correction"), true);
}

TEST(DefaultSettingsTest, ChosenKeyBindingNodesArePatchedIn) {
  UserFolder folder;
  {
    Settings settings("default");
    std::vector<std::string> references;
    // Every binding is chosen: its flag is set and a key_bindings: reference to it is added.
    for (const char* name : kBindingNames) {
      references.push_back(std::string("key_bindings:/") + name);
      settings.SetBool(std::string("user_key_bindings/") + name, true);
    }
    // The references are written as a __patch list under key_binder/bindings.
    settings.SetPatchList("key_binder/bindings", references);
    ASSERT_TRUE(settings.Save());
  }
  ASSERT_TRUE(folder.Deploy());
  for (const char* schema_id : kSchemas) {
    SCOPED_TRACE(schema_id);
    Compiled schema(std::string(schema_id) + ".schema");
    auto keys = BindingKeys(schema);
    // Keys that the chosen bindings must have added to each schema's list.
    for (const char* key :
         {"Control+period", "Shift+space", "minus", "equal", "bracketleft", "bracketright", "comma",
          "period", "Tab", "Shift+Tab", "Shift_L", "Shift_R", "Control_L", "Control_R", "semicolon",
          "apostrophe", "Control+grave", "Control+slash"}) {
      EXPECT_TRUE(Contains(keys, key)) << key;
    }
  }
  Session session(folder, "vexo_pinyin");
  session.Type("shi");
  // Page 0 before Tab and page 1 after it shows paging_with_tab took effect; Control+grave then
  // switches to the other schema.
  ASSERT_EQ(session.PageNumber(), 0);
  session.Type("{Tab}");
  EXPECT_EQ(session.PageNumber(), 1);
  session.Clear();
  session.Type("{Control+grave}");
  EXPECT_EQ(session.SchemaId(), "vexo_wubi");
}

TEST(DefaultSettingsTest, LayoutDefaultBindingsWithoutACustomisation) {
  UserFolder folder;
  ASSERT_TRUE(folder.Deploy());
  // With nothing saved, settings reads the shipped user_key_bindings flags.
  Settings settings("default");
  Compiled schema("vexo_pinyin.schema");
  auto keys = BindingKeys(schema);
  // The shipped bindings and the shipped "user_key_bindings" flags agree, so the window
  // shows what the engine does.
  const std::pair<const char*, const char*> shipped[] = {
      {"toggle_ascii_punct", "Control+period"},
      {"toggle_full_shape", "Shift+space"},
      {"paging_with_minus_equal", "minus"},
      {"paging_with_brackets", "bracketleft"},
      {"paging_with_comma_period", "comma"},
      {"paging_with_tab", "Tab"},
      {"select_with_shift_lr", "Shift_L"},
      {"select_with_ctrl_lr", "Control_L"},
      {"select_with_semicolon_apostrophe", "semicolon"},
      {"toggle_schema", "Control+grave"},
      {"toggle_schema_slash", "Control+slash"}};
  // For each shipped binding, its flag is on exactly when its key is in the deployed list.
  for (const auto& [name, key] : shipped) {
    SCOPED_TRACE(name);
    Bool chosen = False;
    ASSERT_TRUE(Api()->config_get_bool(
        settings.config(), (std::string("user_key_bindings/") + name).c_str(), &chosen));
    EXPECT_EQ(chosen != False, Contains(keys, key));
  }
  Session session(folder, "vexo_pinyin");
  session.Type("shi{Tab}");
  // With the shipped bindings, Tab leaves the page at 0.
  EXPECT_EQ(session.PageNumber(), 0);
}

TEST(DefaultSettingsTest, NoChosenBindingNeedsAnEmptyListNotAnEmptyItem) {
  // With no binding chosen, "key_binder/bindings" must be customised with an empty list:
  // the levers module drops a key customised with an empty item, which brings the shipped
  // bindings back.
  struct Case {
    const char* name;
    bool as_list;
    bool control_period_toggles;
  };
  // Each case sets whether the item is made a list, and whether the shipped bindings, tested
  // through Control+period, come back.
  const Case cases[] = {{"empty list", true, false}, {"empty item", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserFolder folder;
    {
      Settings settings("default");
      // Zero-initialised here, then given a fresh empty value by config_init.
      RimeConfig empty = {nullptr};
      Api()->config_init(&empty);
      if (c.as_list) {
        // The empty key makes the item's root an empty list; without it the item stays an empty
        // value.
        ASSERT_TRUE(Api()->config_create_list(&empty, ""));
      }
      settings.SetItem("key_binder/bindings", &empty);
      Api()->config_close(&empty);
      ASSERT_TRUE(settings.Save());
    }
    ASSERT_TRUE(folder.Deploy());
    Compiled schema("vexo_pinyin.schema");
    // A non-empty deployed list means the shipped bindings came back.
    EXPECT_EQ(schema.ListSize("key_binder/bindings") > 0, c.control_period_toggles);
    Session session(folder, "vexo_pinyin");
    session.Type("{Control+period}");
    // Control+period toggles ascii_punct only when its shipped binding is present.
    EXPECT_EQ(session.Option("ascii_punct"), c.control_period_toggles);
  }
}

TEST(DefaultSettingsTest, PunctuationPairingPatchTypesBothMarks) {
  UserFolder folder;
  {
    // The window saves its default settings first; the pairing patch lands on top.
    Settings settings("default");
    // The flag itself also reaches the compiled default, as the check at the end shows.
    settings.SetInt("tempvar/select_punc_pair", 1);
    ASSERT_TRUE(settings.Save());
  }
  for (const auto& [key, text] :
       {std::pair{"punctuator/full_shape", "__include: punctuation:/full_shape_pair"},
        std::pair{"punctuator/half_shape", "__include: punctuation:/half_shape_pair"}}) {
    // A second writer, with the generator name rime_patch, on the same default customisation; each
    // Save adds one include while keeping the earlier setting.
    Settings patch("default", "rime_patch");
    ASSERT_TRUE(patch.SetYaml(key, text));
    ASSERT_TRUE(patch.Save());
  }
  ASSERT_TRUE(folder.Deploy());
  struct Case {
    const char* keys;
    const char* commit;
  };
  // In half-width mode an opening mark commits together with its closing mark; a comma has no
  // pair.
  const Case cases[] = {{"(", "（）"}, {"[", "【】"}, {"\"", "“”"}, {"<", "《》"}, {",", "，"}};
  for (const char* schema : kSchemas) {
    Session session(folder, schema);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(schema) + " " + c.keys);
      session.Type(c.keys);
      EXPECT_EQ(session.TakeCommit(), c.commit);
    }
    // Full-width mode uses the full-width pairing table.
    session.SetOption("full_shape", true);
    session.Type("{");
    EXPECT_EQ(session.TakeCommit(), "『』");
    session.Type("~");
    EXPECT_EQ(session.TakeCommit(), "～");
  }
  Compiled config("default");
  EXPECT_EQ(config.Int("tempvar/select_punc_pair"), 1);
}

}  // namespace
}  // namespace data_test
