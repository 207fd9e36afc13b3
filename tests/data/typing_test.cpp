// What each setting does to typing, on the shipped data: customisations written as the
// settings windows write them, one deployment per set of them, then keys typed into a real
// engine session with the switches of the row set, checking the candidates in order or
// the commit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/data/engine_fixture.h"

namespace data_test {
namespace {

// The user's phrase file as the custom phrase dialog writes it: CR LF line ends, a line
// break of a phrase as backslash-n, a negative position for a phrase switched off; and
// lines of a hand-edited file that the engine must skip.
const char kUserPhrases[] =
    "# Rime table\r\n# coding: utf-8\r\n#@/db_name  custom_phrase_user.txt\r\n"
    "#@/db_type\ttabledb\r\n# no comment\r\n\r\n"
    "甲一\tnh\t3\r\n"
    "乙二\tnh\t1\r\n"
    "第一行\\n第二行\tdhh\t1\r\n"
    "丙三\tzhongguo\t2\r\n"
    "丁四\tkhlg\t2\r\n"
    "关掉的\tdhh\t-2\r\n"
    "大写\tDxX\t1\r\n"
    // Lines the phrase reader skips: a position out of range or not a number, too few fields,
    // text that is not UTF-8, a comment.
    "十二\tbad\t12\r\n"
    "零\tbad\t0\r\n"
    "非数\tbad\tx\r\n"
    "两段\tbad\r\n"
    "\xff\xfe\tbad\t1\r\n"
    "; 注释\tbad\t1\r\n";

struct Row {
  const char* setting;
  const char* schema;
  const char* keys;
  // Switches set in the session before typing.
  std::vector<std::pair<const char*, bool>> options;
  // The first candidates of the current page, in order; "text|comment" also checks the
  // comment.
  std::vector<std::string> first;
  // The text committed by the keys ("" for none); nullptr leaves it unchecked.
  const char* commit = "";
  // Candidates that must not be among the first 30.
  std::vector<std::string> absent = {};
  // Candidates that must be among the first 30.
  std::vector<std::string> present = {};
};

struct Setup {
  const char* name;
  // Writes the customisations into the user folder before the deployment.
  std::function<void()> customise;
  std::vector<Row> rows;
};

void ChooseBindings(const std::vector<std::string>& names) {
  Settings settings("default");
  std::vector<std::string> references;
  for (const auto& name : names) {
    references.push_back("key_bindings:/" + name);
    settings.SetBool("user_key_bindings/" + name, true);
  }
  settings.SetPatchList("key_binder/bindings", references);
  ASSERT_TRUE(settings.Save());
}

// Both user dictionaries off, so that committed words do not change the order of later rows.
void NoLearning() {
  Settings wubi("wubi");
  wubi.SetBool("translator/enable_user_dict", false);
  ASSERT_TRUE(wubi.Save());
  Settings pinyin("vexo_pinyin.schema");
  pinyin.SetBool("translator/enable_user_dict", false);
  ASSERT_TRUE(pinyin.Save());
}

std::vector<Setup> Setups() {
  const std::pair<const char*, bool> tips = {"zh_tips", true};
  const std::pair<const char*, bool> simp_off = {"zh_simp", false};
  const std::pair<const char*, bool> trad_on = {"zh_trad", true};
  const std::pair<const char*, bool> sys_off = {"sys_phrase", false};
  const std::pair<const char*, bool> user_off = {"user_phrase", false};
  const std::pair<const char*, bool> rare_on = {"extended_charset", true};
  return {
      {"shipped",
       [] {},
       {
           // Phrase positions: the shipped file says 谢谢 1, ★ 2, ☆ 3.
           {"phrase positions", "vexo_pinyin", "xx", {}, {"谢谢", "★", "☆"}},
           {"phrase positions", "vexo_wubi", "xx", {}, {"谢谢", "★", "☆"}},
           // A user phrase comes before a predefined one of the same position.
           {"user phrase positions", "vexo_pinyin", "nh", {}, {"乙二", "你好", "甲一"}},
           {"user phrase positions", "vexo_wubi", "nh", {}, {"乙二", "你好", "甲一"}},
           // Position 2 puts a phrase after the first dictionary word.
           {"phrase after a word", "vexo_pinyin", "zhongguo", {}, {"中国", "丙三"}},
           {"phrase after a word", "vexo_wubi", "khlg", {}, {"中国", "丁四"}},
           {"phrase line break", "vexo_pinyin", "dhh", {}, {"第一行\n第二行"}, "", {"关掉的"}},
           {"phrase line break", "vexo_wubi", "dhh", {}, {"第一行\n第二行"}, "", {"关掉的"}},
           {"abbreviation in capitals", "vexo_pinyin", "dxx", {}, {"大写"}},
           // Phrases are shown as written, also in traditional output.
           {"phrase as written", "vexo_wubi", "xx", {simp_off, trad_on}, {"谢谢", "★", "☆"}},
           {"malformed phrase lines",
            "vexo_pinyin",
            "bad",
            {},
            {},
            "",
            {"十二", "零", "非数", "两段", "\xff\xfe", "; 注释"}},
           // The switches of predefined (sys_phrase) and user phrases (user_phrase).
           {"sys_phrase off", "vexo_pinyin", "mcsrf", {sys_off}, {}, "", {"墨川输入法"}},
           {"sys_phrase off", "vexo_wubi", "xx", {sys_off}, {}, "", {"★", "☆"}},
           {"sys_phrase off keeps user phrases", "vexo_wubi", "nh", {sys_off}, {"乙二"}},
           {"user_phrase off", "vexo_pinyin", "dhh", {user_off}, {}, "", {"第一行\n第二行"}},
           {"user_phrase off", "vexo_wubi", "nh", {user_off}, {"你好"}, "", {"乙二", "甲一"}},
           // Rare characters only with extended_charset.
           {"extended_charset off", "vexo_pinyin", "seng", {}, {"僧"}, "", {"䒏", "𡬙"}},
           {"extended_charset on", "vexo_pinyin", "seng", {rare_on}, {"僧"}, "", {}, {"䒏", "𡬙"}},
           // Hints of the other character form, in both output modes of both schemas.
           {"zh_tips simplified", "vexo_pinyin", "zhongguo", {tips}, {"中国|中國"}},
           {"zh_tips traditional",
            "vexo_pinyin",
            "zhongguo",
            {tips, simp_off, trad_on},
            {"中國|中国"}},
           {"zh_tips simplified", "vexo_wubi", "khlg", {tips}, {"中国|中國"}},
           {"zh_tips traditional", "vexo_wubi", "khlg", {tips, simp_off, trad_on}, {"中國|中国"}},
           {"no tips by default", "vexo_pinyin", "zhongguo", {}, {"中国|"}},
           // Simplified output by default, traditional on request.
           {"simplified", "vexo_pinyin", "guojia", {}, {"国家"}},
           {"traditional", "vexo_pinyin", "guojia", {simp_off, trad_on}, {"國家"}},
           // A unique four-code word is committed at once.
           {"traditional", "vexo_wubi", "lgpe", {simp_off, trad_on}, {}, "國家"},
           // The pinyin lookup of the wubi schema in simplified characters.
           {"lookup simplified", "vexo_wubi", "zguo", {}, {"过", "国"}, "", {"過", "國"}},
           // Without the semicolon binding the apostrophe separates syllables.
           {"apostrophe separates", "vexo_pinyin", "xi'an", {}, {"西安"}},
           // No mixing by default: pinyin in the wubi schema finds no pinyin word.
           {"no wubi_pinyin", "vexo_wubi", "nihao", {}, {}, nullptr, {"你好"}},
       }},
      {"bindings",
       [] {
         NoLearning();
         ChooseBindings({"toggle_ascii_punct", "paging_with_comma_period", "paging_with_tab",
                         "select_with_semicolon_apostrophe", "confirm_with_minus_equal",
                         "confirm_with_brackets"});
       },
       {
           // Keys the speller takes never reach the semicolon binding.
           {"apostrophe separates", "vexo_pinyin", "xi'an", {}, {"西安"}},
           {"semicolon selects the second", "vexo_pinyin", "wq;", {}, {}, "武器"},
           {"semicolon selects the second", "vexo_wubi", "wq;", {}, {}, "低"},
           {"apostrophe selects the third", "vexo_wubi", "wq'", {}, {}, "像"},
           // The apostrophe that ends a pinyin lookup in the wubi schema.
           {"lookup suffix", "vexo_wubi", "zhao'", {}, {"好"}},
           // Tab and Shift+Tab page, also as X11 front ends send Shift+Tab.
           {"paging_with_tab", "vexo_pinyin", "shi{Tab}", {}, {"式", "试", "石"}},
           {"paging_with_tab",
            "vexo_pinyin",
            "shi{Tab}{Shift+ISO_Left_Tab}",
            {},
            {"是", "时", "事"}},
           {"paging_with_tab", "vexo_pinyin", "shi{Tab}{Shift+Tab}", {}, {"是", "时", "事"}},
           {"paging_with_tab", "vexo_wubi", "wq{Tab}{Shift+ISO_Left_Tab}", {}, {"你", "低", "像"}},
           {"paging_with_comma_period", "vexo_pinyin", "shi.", {}, {"式", "试", "石"}},
           // The first or the last character of the highlighted word.
           {"confirm_with_brackets", "vexo_pinyin", "zhongguo[", {}, {}, "中"},
           {"confirm_with_brackets", "vexo_pinyin", "zhongguo]", {}, {}, "国"},
           {"confirm_with_minus_equal", "vexo_pinyin", "zhongguo-", {}, {}, "中"},
           {"confirm_with_minus_equal", "vexo_pinyin", "zhongguo=", {}, {}, "国"},
           {"confirm_with_brackets", "vexo_wubi", "khlg[", {}, {}, "中"},
           {"confirm_with_minus_equal", "vexo_wubi", "khlg=", {}, {}, "国"},
           {"confirm on the second page", "vexo_pinyin", "zhongguo.]", {}, {}, "谷"},
       }},
      {"double pinyin with the semicolon binding",
       [] {
         NoLearning();
         ChooseBindings({"select_with_semicolon_apostrophe"});
         Settings pinyin("pinyin");
         ApplyPinyinScheme(pinyin, "weiruan_shuangpin", "weiruan_shuangpin");
         ASSERT_TRUE(pinyin.Save());
       },
       {
           // Semicolon is the final "ing" of this scheme: x; is xing.
           {"semicolon final", "vexo_pinyin", "x;", {}, {"行", "性", "型"}},
       }},
      {"mixing and phrases switched off",
       [] {
         Settings settings("default");
         settings.SetBool("mode/wubi_pinyin", true);
         settings.SetInt("switches/@6/reset", 0);
         settings.SetInt("switches/@7/reset", 0);
         ASSERT_TRUE(settings.Save());
       },
       {
           {"wubi_pinyin", "vexo_wubi", "nihao", {}, {"你好"}},
           {"wubi_pinyin", "vexo_wubi", "wqvb", {}, {"你好"}},
           {"wubi_pinyin", "vexo_wubi", "zhongguo", {}, {"中国"}},
           // The wubi word of the code first, pinyin words before wubi completions.
           {"wubi_pinyin", "vexo_wubi", "ai", {}, {"东", "爱", "唉"}},
           {"wubi_pinyin traditional", "vexo_wubi", "nihao", {simp_off, trad_on}, {"你好"}},
           {"wubi_pinyin traditional", "vexo_wubi", "guojia", {simp_off, trad_on}, {"國家"}},
           {"phrases reset off", "vexo_pinyin", "xx", {}, {}, "", {"★", "☆"}},
           {"phrases reset off", "vexo_wubi", "mcsrf", {}, {}, "", {"墨川输入法"}},
           {"phrases reset off", "vexo_pinyin", "dhh", {}, {}, "", {"第一行\n第二行"}},
           {"phrases reset off", "vexo_wubi", "nh", {}, {}, "", {"乙二", "甲一"}},
       }},
  };
}

std::string Describe(const std::vector<std::string>& list) {
  std::string text;
  for (const auto& item : list) text += "[" + item + "] ";
  return text;
}

TEST(TypingTest, EachSettingDoesWhatItsLabelSays) {
  for (const auto& setup : Setups()) {
    SCOPED_TRACE(setup.name);
    UserFolder folder;
    testing_support::WriteFile(folder.path() / "custom_phrase_user.txt", kUserPhrases);
    setup.customise();
    ASSERT_TRUE(folder.Deploy());
    for (const auto& row : setup.rows) {
      SCOPED_TRACE(std::string(row.setting) + ": " + row.schema + " " + row.keys);
      Session session(folder, row.schema);
      ASSERT_TRUE(session.selected());
      for (const auto& [option, value] : row.options) session.SetOption(option, value);
      session.Type(row.keys);
      std::string committed = session.TakeCommit();
      if (row.commit) {
        EXPECT_EQ(committed, row.commit);
      }
      auto texts = session.PageCandidates();
      auto comments = session.PageComments();
      if (texts.size() < row.first.size()) {
        ADD_FAILURE() << "too few candidates: " << Describe(texts);
        continue;
      }
      for (size_t i = 0; i < row.first.size(); ++i) {
        std::string actual = texts[i];
        if (row.first[i].find('|') != std::string::npos) actual += "|" + comments[i];
        EXPECT_EQ(actual, row.first[i]) << "candidate " << i + 1 << " of " << Describe(texts);
      }
      auto all = session.Candidates(30);
      for (const auto& text : row.absent) EXPECT_FALSE(Contains(all, text)) << text;
      for (const auto& text : row.present) EXPECT_TRUE(Contains(all, text)) << text;
    }
  }
}

}  // namespace
}  // namespace data_test
