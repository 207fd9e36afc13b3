// The symbol catalogue: the escape pass, the grid, the key index, search, and files that are
// not what they should be.
#include "symbols/symbol_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

using symbols::SymbolCatalogue;
using symbols::SymbolEntry;

// Converts UTF-16 keys and titles to UTF-8 so they can be joined into strings and printed in
// failure messages.
std::string U8(const std::u16string& text) { return symbols::Utf16ToUtf8(text); }

// "k" or "." (placeholder) for each entry of a category, e.g. "a....b".
std::string Cells(const SymbolCatalogue& catalogue, int category) {
  std::string out;
  // Entries is looked up by title, so the category index goes through GetCategoryTitle first;
  // where two categories share a title, both indices therefore read the later one's cells.
  for (const SymbolEntry& e : catalogue.Entries(catalogue.GetCategoryTitle(category))) {
    out += e.placeholder() ? "." : U8(e.key);
  }
  return out;
}

// A catalogue whose one category "c" holds these members.
std::string OneCategory(const std::string& members) {
  // Categories are read only from the root member "符号"; without it the load still succeeds but is
  // empty, as NoSymbolsMemberIsAnEmptyCatalogue shows.
  return R"({"符号": {"c": {)" + members + "}}}";
}

// The indices are written as JSON strings because numeric indices make the load fail
// (IndexIsANumber), and every value is "v" so a search for "v" finds each symbol.
std::string At(const char* key, int x, int y) {
  return std::string("\"") + key + R"(": {"value": "v", "xIndex": ")" + std::to_string(x) +
         R"(", "yIndex": ")" + std::to_string(y) + "\"}";
}

struct GridCase {
  const char* name;
  std::string members;
  std::string cells;
};

class GridTest : public testing::TestWithParam<GridCase> {};

TEST_P(GridTest, EachSymbolSitsInItsCell) {
  SymbolCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadBytes(OneCategory(GetParam().members)));
  EXPECT_EQ(Cells(catalogue, 0), GetParam().cells);
}

// Rows are 12 cells wide and cells count from the first symbol: in the first case b at x 5 leaves
// four gaps, and c at (0,1) is cell 12, six past b, giving "a....b......c"; a symbol at or before
// the previous cell gets no gap, and the lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GridTest,
    testing::Values(
        GridCase{"GapsInARowAndAcrossRows",
                 At("a", 0, 0) + "," + At("b", 5, 0) + "," + At("c", 0, 1), "a....b......c"},
        GridCase{"FirstSymbolTakesTheFirstCell", At("a", 3, 2) + "," + At("b", 5, 2), "a.b"},
        GridCase{"ReverseOrderGetsNoGap", At("a", 5, 1) + "," + At("b", 0, 0), "ab"},
        GridCase{"NeighboursGetNoGap", At("a", 11, 0) + "," + At("b", 0, 1), "ab"},
        GridCase{"MissingAndNonNumericIndicesAreZero",
                 R"("a": {"xIndex": "x"}, "b": {"xIndex": "2", "yIndex": ""})", "a.b"},
        GridCase{"EmptyKeysAreSkipped",
                 At("a", 0, 0) + R"(, "": {"xIndex": "1"}, )" + At("b", 2, 0), "a.b"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CatalogueTest, EscapesReadLikeTheCharactersTheyName) {
  SymbolCatalogue escaped, plain;
  // The surrogate pair must join into one character, so the escaped file and the plain one give
  // equal entries.
  ASSERT_TRUE(escaped.LoadBytes(
      R"({"\u7B26\u53F7": {"\u6570": {"k": {"name": "\u5706", "value": "\uD83D\uDE00"}}}})"));
  ASSERT_TRUE(plain.LoadBytes(R"({"符号": {"数": {"k": {"name": "圆", "value": "😀"}}}})"));
  ASSERT_EQ(escaped.GetCategoryCount(), 1);
  EXPECT_EQ(escaped.GetCategoryTitle(0), u"数");
  EXPECT_EQ(escaped.FindByKey(u"k"), plain.FindByKey(u"k"));
  EXPECT_EQ(escaped.FindByKey(u"k").value, u"😀");
}

TEST(CatalogueTest, ReadsEveryMemberAndTheCategoryIndex) {
  SymbolCatalogue catalogue;
  // The root member "other" and the field "unknown" are ignored; the last SymbolEntry field is the
  // category index, 1 for "乙", the second category.
  ASSERT_TRUE(catalogue.LoadBytes(R"({"other": 1, "符号": {
      "甲": {"a": {"value": "A"}},
      "乙": {"b": {"name": "N", "value": "V", "xIndex": "1", "yIndex": "2", "pinYin": "p",
                   "numKey": "3", "unknown": 5}}}})"));
  SymbolEntry b = catalogue.FindByKey(u"b");
  EXPECT_EQ(b, (SymbolEntry{u"b", u"N", u"V", 1, 2, u"p", u"3", 1}));
  // A position code holds the category above the low 16 bits and the cell within them, so 1 << 16
  // is cell 0 of "乙", where b sits although its indices are (1,2).
  EXPECT_EQ(catalogue.GetEntryByPosition(1u << 16), b);
  EXPECT_EQ(catalogue.GetEntryByPosition(0).key, u"a");
  // Cell 1 lies past a's only cell, category 2 does not exist and 0xFFFF is category 0's last cell
  // code; each gives a placeholder rather than a failure, as does an unknown key below.
  for (std::uint32_t code : {1u, 2u << 16, 0xFFFFu}) {
    EXPECT_TRUE(catalogue.GetEntryByPosition(code).placeholder()) << code;
  }
  EXPECT_TRUE(catalogue.FindByKey(u"missing").placeholder());
}

TEST(CatalogueTest, LaterDuplicatesWinInTheIndexAndKeepTheirCategories) {
  SymbolCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadBytes(R"({"符号": {
      "t": {"k": {"value": "first"}},
      "u": {"k": {"value": "second"}},
      "t": {"x": {"value": "third"}}}})"));
  // The index keeps the later "k", from "u", even though the third category reuses the title "t".
  EXPECT_EQ(catalogue.FindByKey(u"k").value, u"second");
  ASSERT_EQ(catalogue.GetCategoryCount(), 3) << "both titles stay in the list";
  EXPECT_EQ(Cells(catalogue, 0), "x") << "the later category of a title replaces the earlier";
  EXPECT_EQ(Cells(catalogue, 1), "k");
}

TEST(CatalogueTest, SearchFindsNamesAndValuesInKeyOrderCaseSensitively) {
  SymbolCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadBytes(R"({"符号": {
      "c1": {"z": {"name": "Omega", "value": "Ω"}, "m": {"name": "圆", "value": "○"}},
      "c2": {"b": {"name": "空心圆", "value": "◯"}, "a": {"name": "other", "value": "圆"}}}})"));
  // Collecting keys in result order makes one string show both which entries matched and in what
  // order.
  auto keys = [&](std::u16string query) {
    std::string out;
    for (const SymbolEntry* e : catalogue.Search(query)) out += U8(e->key);
    return out;
  };
  EXPECT_EQ(keys(u"圆"), "abm") << "value of a, names of b and m, in key order";
  EXPECT_EQ(keys(u"O"), "z");
  EXPECT_EQ(keys(u"o"), "a") << "lower case does not find Omega";
  EXPECT_EQ(keys(u"nothing"), "");
  // An empty query matches nothing rather than everything.
  EXPECT_EQ(keys(u""), "");
}

struct BadCase {
  const char* name;
  std::string bytes;
};

class MalformedTest : public testing::TestWithParam<BadCase> {};

TEST_P(MalformedTest, GivesAnEmptyCatalogueAndAReason) {
  SymbolCatalogue catalogue;
  // Loading a good catalogue first shows that a failed load empties the catalogue instead of
  // keeping the earlier contents.
  ASSERT_TRUE(catalogue.LoadBytes(OneCategory(At("a", 0, 0))));
  std::string error;
  EXPECT_FALSE(catalogue.LoadBytes(GetParam().bytes, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(catalogue.GetCategoryCount(), 0);
  EXPECT_EQ(catalogue.size(), 0u);
  EXPECT_TRUE(catalogue.Search(u"v").empty());
}

// Builds a pinYin value of `depth` nested empty arrays; at 200000 levels the load must fail with a
// reason.
std::string Nested(int depth) {
  return OneCategory(R"("a": {"pinYin": )" + std::string(depth, '[') + std::string(depth, ']') +
                     "}");
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTest,
    testing::Values(BadCase{"ShortEscape", OneCategory(R"("a": {"value": "\u12"})")},
                    BadCase{"NonHexEscape", OneCategory(R"("a": {"value": "\uZZZZ"})")},
                    BadCase{"EscapeAtTheEnd", OneCategory(At("a", 0, 0)) + "\\u"},
                    BadCase{"EscapedQuoteBreaksTheString",
                            OneCategory(R"("a": {"value": "\u0022"})")},
                    BadCase{"NotUtf8", "{\"\xff\": 1}"}, BadCase{"NotJson", "{\"符号\": "},
                    BadCase{"RootIsAList", "[1]"}, BadCase{"SymbolsAreAList", R"({"符号": []})"},
                    BadCase{"CategoryIsAString", R"({"符号": {"c": "x"}})"},
                    BadCase{"SymbolIsANumber", OneCategory(R"("a": 1)")},
                    BadCase{"NameIsANumber", OneCategory(R"("a": {"name": 5})")},
                    BadCase{"IndexIsANumber", OneCategory(R"("a": {"xIndex": 3})")},
                    BadCase{"DeepNesting", Nested(200000)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CatalogueTest, NoSymbolsMemberIsAnEmptyCatalogue) {
  SymbolCatalogue catalogue;
  EXPECT_TRUE(catalogue.LoadBytes(R"({"other": {"c": {"a": {}}}})"));
  EXPECT_EQ(catalogue.GetCategoryCount(), 0);
}

TEST(CatalogueTest, TheGridStopsWhereCellCodesEnd) {
  // Each symbol a million rows below the last: the grid would need billions of cells.
  std::string members = At("a", 0, 0);
  for (int i = 1; i < 50; ++i) {
    // Rows of a million and more put cells at 12000000 and beyond, far past what the 16-bit cell
    // part of a position code can reach.
    members += "," + At(("s" + std::to_string(i)).c_str(), 0, i * 1000000);
  }
  SymbolCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadBytes(OneCategory(At("z", 0, 0) + "," + At("y", 5, 5000))));
  // y at (5,5000) takes cell 5000 * 12 + 5 = 60005, so the grid holds 60006 entries, still within
  // 65536 cell codes.
  EXPECT_EQ(catalogue.Entries(u"c").size(), 60006u) << "z, 5000 * 12 + 4 placeholders, y";
  // Loading again replaces the earlier catalogue, so only the new members count below.
  ASSERT_TRUE(catalogue.LoadBytes(OneCategory(members)));
  EXPECT_EQ(catalogue.Entries(u"c").size(), 1u) << "cells past the grid are left out";
  // size counts indexed symbols, not grid cells, so symbols left out of the grid are still
  // searchable.
  EXPECT_EQ(catalogue.size(), 50u) << "search still finds them";
  EXPECT_EQ(catalogue.Search(u"v").size(), 50u);
}

TEST(CatalogueFileTest, MissingHugeAndGoodFiles) {
  testing_support::TempDir dir;
  SymbolCatalogue catalogue;
  // A missing file makes Load return false.
  EXPECT_FALSE(catalogue.Load(dir.path() / "missing.dat"));

  auto huge = dir.path() / "huge.dat";
  testing_support::WriteFile(huge, OneCategory(At("a", 0, 0)));
  // resize_file pads with zero bytes to one past the limit; Load must refuse it and log both the
  // file name and that the catalogue is empty.
  std::filesystem::resize_file(huge, symbols::kMaxCatalogueBytes + 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(catalogue.Load(huge));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("huge.dat"), std::string::npos) << log;
  EXPECT_NE(log.find("catalogue is empty"), std::string::npos) << log;

  auto good = dir.path() / "good.dat";
  testing_support::WriteFile(good, OneCategory(At("a", 0, 0)));
  // The same object loads normally after the two failed loads.
  EXPECT_TRUE(catalogue.Load(good));
  EXPECT_EQ(catalogue.size(), 1u);
}

// The catalogue the program ships: every symbol has a name and a value, and search finds it
// by its name.
TEST(ShippedCatalogueTest, EverySymbolIsNamedAndFound) {
  SymbolCatalogue catalogue;
  ASSERT_TRUE(catalogue.Load(std::filesystem::path(TOVIR_SOURCE_DIR) / "data" / "symbols.dat"));
  EXPECT_GE(catalogue.GetCategoryCount(), 15);
  EXPECT_GE(catalogue.size(), 800u);
  for (const auto& [key, entry] : catalogue.index()) {
    ASSERT_FALSE(entry.name.empty()) << U8(key);
    ASSERT_FALSE(entry.value.empty()) << U8(key);
    ASSERT_EQ(key.find(u','), std::u16string::npos) << "keys are joined with commas";
    auto found = catalogue.Search(entry.name);
    // Search returns pointers into the index, so each entry is checked by address, not by equal
    // content.
    EXPECT_NE(std::find(found.begin(), found.end(), &entry), found.end()) << U8(key);
  }
  for (int c = 0; c < catalogue.GetCategoryCount(); ++c) {
    auto entries = catalogue.Entries(catalogue.GetCategoryTitle(c));
    ASSERT_FALSE(entries.empty());
    // Each category's first cell holds a real symbol, since the first symbol always takes cell 0.
    EXPECT_FALSE(entries.front().placeholder());
  }
}

}  // namespace
