// The recently used symbols and the symbols window's last position, kept in the engine's
// user configuration "symbol_history": "history" holds the keys joined with ",", "lastx"
// and "lasty" the window's top-left corner when it was last closed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "symbols/symbol_catalogue.h"

namespace symbols {

// Length of the recently used list.
inline constexpr std::size_t kRecentCount = 16;
// The stored history text is read up to this many bytes.
inline constexpr std::size_t kHistoryTextLimit = 1023;

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct SavedHistory {
  std::vector<SymbolEntry> recent;      // most recent first
  std::optional<ScreenPoint> position;  // only when both coordinates were stored
};

// The entries named by the keys of `text` (split at commas, empty parts skipped), in order;
// keys missing from the catalogue are dropped. Neither shortened nor cleared of repeats.
std::vector<SymbolEntry> ParseHistory(const std::string& text, const SymbolCatalogue& catalogue);
// The keys of the first kRecentCount entries joined with ",".
std::string JoinHistory(const std::vector<SymbolEntry>& recent);

// Moves `entry` to the front: the entry with its key leaves the list, the last one goes when
// the list is full, and the entry goes first.
void AddUsedSymbol(std::vector<SymbolEntry>& recent, const SymbolEntry& entry);

// Reads "symbol_history" through the engine; an empty list and no position when the engine
// is not set up in this process or the configuration cannot be opened.
SavedHistory LoadHistory(const SymbolCatalogue& catalogue);
// Stores the list, and the position when `window_size` is not empty (non-zero width and
// height). False when the engine or the configuration is not there (nothing is stored).
bool SaveHistory(const std::vector<SymbolEntry>& recent, ScreenPoint position,
                 ScreenPoint window_size);

}  // namespace symbols
