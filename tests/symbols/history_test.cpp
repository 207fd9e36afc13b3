// The recently used symbols: the list's rules and its storage in the engine's user
// configuration "symbol_history".
#include "symbols/symbol_history.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/test_env.h"

namespace {

using symbols::SymbolCatalogue;
using symbols::SymbolEntry;

// Symbols "k0" to "k19" in one category.
SymbolCatalogue TwentySymbols() {
  // The members carry no indices, which default to 0; these tests use only the keys and the index.
  std::string members;
  for (int i = 0; i < 20; ++i) {
    if (i) members += ",";
    members += "\"k" + std::to_string(i) + R"(": {"value": "v)" + std::to_string(i) + "\"}";
  }
  SymbolCatalogue catalogue;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros compile only in functions returning
  // void.
  EXPECT_TRUE(catalogue.LoadBytes(R"({"符号": {"c": {)" + members + "}}}"));
  return catalogue;
}

// JoinHistory writes the keys newest first, separated by commas.
std::string Keys(const std::vector<SymbolEntry>& list) { return symbols::JoinHistory(list); }

TEST(RecentListTest, KeepsTheSixteenMostRecentWithoutRepeats) {
  SymbolCatalogue catalogue = TwentySymbols();
  std::vector<SymbolEntry> recent;
  // Seventeen additions overflow the limit of sixteen, so k0, the oldest, drops out.
  for (int i = 0; i < 17; ++i) {
    std::string key = "k" + std::to_string(i);
    symbols::AddUsedSymbol(recent, catalogue.FindByKey(*symbols::Utf8ToUtf16(key)));
  }
  ASSERT_EQ(recent.size(), 16u);
  EXPECT_EQ(Keys(recent), "k16,k15,k14,k13,k12,k11,k10,k9,k8,k7,k6,k5,k4,k3,k2,k1");
  // Adding a key already in the list moves it to the front instead of adding a copy, so the size
  // stays 16.
  symbols::AddUsedSymbol(recent, catalogue.FindByKey(u"k8"));
  EXPECT_EQ(recent.size(), 16u);
  EXPECT_EQ(Keys(recent), "k8,k16,k15,k14,k13,k12,k11,k10,k9,k7,k6,k5,k4,k3,k2,k1");
}

struct ParseCase {
  const char* name;
  std::string stored;
  std::string loaded;
};

class ParseHistoryTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseHistoryTest, LoadsTheKeysTheCatalogueHas) {
  SymbolCatalogue catalogue = TwentySymbols();
  EXPECT_EQ(Keys(symbols::ParseHistory(GetParam().stored, catalogue)), GetParam().loaded);
}

// ParseHistory skips empty parts, keys the catalogue lacks and parts that are not UTF-8, yet keeps
// repeats, unlike AddUsedSymbol.
INSTANTIATE_TEST_SUITE_P(Texts, ParseHistoryTest,
                         testing::Values(ParseCase{"EmptyParts", "k1,,k2,", "k1,k2"},
                                         ParseCase{"LeadingCommas", ",,k3", "k3"},
                                         ParseCase{"UnknownKeysDropped", "k1,gone,k2", "k1,k2"},
                                         ParseCase{"RepeatsKept", "k1,k1", "k1,k1"},
                                         ParseCase{"Empty", "", ""},
                                         ParseCase{"NotUtf8", "k1,\xff,k2", "k1,k2"}),
                         [](const auto& p) { return std::string(p.param.name); });

class StoredHistoryTest : public testing::Test {
 protected:
  // NoFileGivesAnEmptyList relies on this reset leaving no symbol_history.yaml from an earlier
  // test.
  void SetUp() override { testing_support::EngineSandbox::Get().Reset(); }
  std::filesystem::path File() const {
    return testing_support::EngineSandbox::Get().user_dir() / "symbol_history.yaml";
  }
};

TEST_F(StoredHistoryTest, SavesAndLoadsTheListAndThePosition) {
  SymbolCatalogue catalogue = TwentySymbols();
  auto recent = symbols::ParseHistory("k3,k1,k2", catalogue);
  // The second argument is the window's position and the third its size; the negative y shows that
  // coordinates off the screen survive the round trip.
  ASSERT_TRUE(symbols::SaveHistory(recent, {120, -40}, {600, 471}));
  auto saved = symbols::LoadHistory(catalogue);
  EXPECT_EQ(Keys(saved.recent), "k3,k1,k2");
  ASSERT_TRUE(saved.position.has_value());
  EXPECT_EQ(*saved.position, (symbols::ScreenPoint{120, -40}));
}

TEST_F(StoredHistoryTest, AnEmptyWindowRectangleKeepsTheStoredPosition) {
  SymbolCatalogue catalogue = TwentySymbols();
  ASSERT_TRUE(symbols::SaveHistory({}, {10, 20}, {600, 471}));
  // A zero size stores the new list but leaves the earlier position {10, 20} in place.
  ASSERT_TRUE(symbols::SaveHistory(symbols::ParseHistory("k5", catalogue), {0, 0}, {0, 0}));
  auto saved = symbols::LoadHistory(catalogue);
  EXPECT_EQ(Keys(saved.recent), "k5");
  EXPECT_EQ(saved.position, (symbols::ScreenPoint{10, 20}));
}

TEST_F(StoredHistoryTest, StoredFileWithEmptyPartsAndNoPosition) {
  // Only lastx is stored, so no position is loaded, while the history still loads with its empty
  // parts dropped.
  testing_support::WriteFile(File(), "history: \"k1,,k2,\"\nlastx: 5\n");
  auto saved = symbols::LoadHistory(TwentySymbols());
  EXPECT_EQ(Keys(saved.recent), "k1,k2");
  EXPECT_FALSE(saved.position.has_value()) << "a position counts only with both coordinates";
}

TEST_F(StoredHistoryTest, NoFileGivesAnEmptyList) {
  // With no stored file the list is empty and no position is given.
  auto saved = symbols::LoadHistory(TwentySymbols());
  EXPECT_TRUE(saved.recent.empty());
  EXPECT_FALSE(saved.position.has_value());
}

}  // namespace
