/*
 * Keeps the fuzzy pinyin selection as a bit mask. The mask is read from the stored per-pair
 * booleans, remembered in one function-local static that every caller in the process shares, and
 * written back when a confirmed mask differs from the remembered one. Writing back sets both the
 * booleans and the ordered rule list.
 */
#include "spelling/fuzzy_pinyin.h"

#include <algorithm>

namespace spelling {

namespace {

constexpr char kStateKey[] = "user_mohuyin_settings/";
constexpr char kRulesKey[] = "mohuyin_rules/__append";
constexpr char kRuleSetPrefix[] = "pinyin_rules:/";

}  // namespace

std::uint32_t PairBit(int id) {
  if (id < kFirstPairId || id > kLastPairId) return 0;
  // Example: id 103 gives 1 << 2 = 4, and id 129 gives bit 28, so a mask of real pairs can never
  // equal kMaskUnread.
  return std::uint32_t{1} << (id - kFirstPairId);
}

std::uint32_t& RememberedFuzzyMask() {
  static std::uint32_t mask = kMaskUnread;
  return mask;
}

std::uint32_t ReadFuzzyMask(const config::ConfigRef& pinyin, const std::vector<FuzzyPair>& pairs) {
  std::uint32_t mask = 0;
  for (const FuzzyPair& pair : pairs) {
    bool on = false;
    // An invalid config leaves on false, so that pair counts as off.
    if (pinyin.valid()) pinyin.GetBool(kStateKey + pair.name, &on);
    if (on) mask |= PairBit(pair.id);
  }
  return mask;
}

std::uint32_t OpeningFuzzyMask(const config::ConfigRef& pinyin,
                               const std::vector<FuzzyPair>& pairs) {
  std::uint32_t& remembered = RememberedFuzzyMask();
  // Only the first opening reads; later openings return the remembered mask even if the stored
  // settings have changed since.
  if (remembered == kMaskUnread) remembered = ReadFuzzyMask(pinyin, pairs);
  return remembered;
}

bool ConfirmFuzzyPairs(config::CustomSettings& pinyin, const std::vector<FuzzyPair>& pairs,
                       std::uint32_t checked) {
  std::uint32_t& remembered = RememberedFuzzyMask();
  // An unchanged selection writes nothing, which lets the caller report that nothing changed.
  if (checked == remembered) return false;
  remembered = checked;

  std::vector<const FuzzyPair*> ordered;
  for (const FuzzyPair& pair : pairs) ordered.push_back(&pair);
  // Sorting by id gives the __patch list its ascending order whatever order pairs came in;
  // stable_sort keeps the given order among equal ids.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const FuzzyPair* a, const FuzzyPair* b) { return a->id < b->id; });

  config::Config rules = config::Config::Scratch();
  for (const FuzzyPair* pair : ordered) {
    const bool on = (checked & PairBit(pair->id)) != 0;
    // @next appends to the __patch list; a pair that is off adds no entry, but its state key is
    // still written as false.
    if (on) rules.SetString("__patch/@next", kRuleSetPrefix + pair->name);
    pinyin.CustomizeBool(kStateKey + pair->name, on);
  }
  // With no pair on, the rules built above stay empty, so the append node becomes an empty item.
  pinyin.CustomizeItem(kRulesKey, rules);
  return true;
}

}  // namespace spelling
