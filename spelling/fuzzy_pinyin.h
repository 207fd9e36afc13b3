// Fuzzy pinyin: which pairs of sounds the engine takes for one another (z=zh, an=ang, ...).
//
// A pair is a check box of the fuzzy pinyin dialog with an id from 101 to 129; its control
// name is the key its state is stored under ("user_mohuyin_settings/<name>") and the name of
// its rule set in the shared configuration "pinyin_rules". The chosen pairs reach the
// engine through "mohuyin_rules/__append" of the pinyin customisation, a map whose
// "__patch" list names the rule set of each chosen pair in ascending order of id; the
// pinyin schema appends that node to its spelling algebra at the next deployment.
//
// A pair mask has bit (id - 101) set for each pair that is on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/rime_config.h"

namespace spelling {

inline constexpr int kFirstPairId = 101;
inline constexpr int kLastPairId = 129;
// Commands from ids up to this one count as a change of the selection.
inline constexpr int kLastPairCommandId = 130;

// The remembered mask before the stored state has been read.
inline constexpr std::uint32_t kMaskUnread = 0xFFFFFFFFu;

struct FuzzyPair {
  int id;            // 101 to 129
  std::string name;  // the control name, e.g. "z_zh_bufen"
};

// The bit of the pair with this id; 0 for an id outside 101 to 129.
std::uint32_t PairBit(int id);

// The process's remembered mask: the selection confirmed last, shared by every opening of
// the dialog in this process. It starts as kMaskUnread.
std::uint32_t& RememberedFuzzyMask();

// The mask of the pairs whose "user_mohuyin_settings/<name>" is true in `pinyin`; a key that
// is missing or not a boolean counts as off.
std::uint32_t ReadFuzzyMask(const config::ConfigRef& pinyin, const std::vector<FuzzyPair>& pairs);

// The selection an opening of the dialog shows: read from `pinyin` (and remembered) when
// nothing is remembered yet, else the remembered mask without reading anything.
std::uint32_t OpeningFuzzyMask(const config::ConfigRef& pinyin,
                               const std::vector<FuzzyPair>& pairs);

// Confirms the selection `checked` (a pair mask over `pairs`). When it equals the remembered
// mask nothing is written and the result is false. Otherwise the mask is remembered, every
// pair's "user_mohuyin_settings/<name>" is customised in `pinyin` and
// "mohuyin_rules/__append" becomes {__patch: ["pinyin_rules:/<name>", ...]} over the pairs
// that are on, in ascending order of id (an empty item when none is on); the result is true.
bool ConfirmFuzzyPairs(config::CustomSettings& pinyin, const std::vector<FuzzyPair>& pairs,
                       std::uint32_t checked);

}  // namespace spelling
