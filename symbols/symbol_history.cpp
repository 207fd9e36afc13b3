/*
 * Stores the recently used symbols and the window position in the engine's user configuration.
 * ParseHistory and JoinHistory convert between the comma-joined key text and catalogue entries.
 * LoadHistory and SaveHistory open the configuration, read or write "history", "lastx" and
 * "lasty", then close it. AddUsedSymbol updates the in-memory list between the two calls.
 */
#include "symbols/symbol_history.h"

#include <algorithm>

#include "config/engine.h"
#include "config/rime_config.h"

namespace symbols {
namespace {

constexpr char kConfigId[] = "symbol_history";

}  // namespace

std::vector<SymbolEntry> ParseHistory(const std::string& text, const SymbolCatalogue& catalogue) {
  std::vector<SymbolEntry> out;
  std::size_t start = 0;
  // The `<=` runs one last pass after the final comma so the text after it is read; an empty text
  // gets one empty pass and gives an empty list.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) {
      // Keys are stored as UTF-8, the system's code page here.
      if (auto key = Utf8ToUtf16(std::string_view(text).substr(start, comma - start))) {
        SymbolEntry entry = catalogue.FindByKey(*key);
        if (!entry.placeholder()) out.push_back(std::move(entry));
      }
    }
    start = comma + 1;
  }
  return out;
}

std::string JoinHistory(const std::vector<SymbolEntry>& recent) {
  std::string text;
  for (std::size_t i = 0; i < recent.size() && i < kRecentCount; ++i) {
    if (i) text += ',';
    text += Utf16ToUtf8(recent[i].key);
  }
  return text;
}

void AddUsedSymbol(std::vector<SymbolEntry>& recent, const SymbolEntry& entry) {
  auto same = std::find_if(recent.begin(), recent.end(),
                           [&](const SymbolEntry& e) { return e.key == entry.key; });
  // Erasing before the size check frees a slot, so a key already listed moves to the front without
  // dropping the last entry: a full list of 16 with the key fifth goes to 15, then back to 16.
  if (same != recent.end()) recent.erase(same);
  // At most one entry is dropped, so a longer list from ParseHistory stays long here until
  // JoinHistory trims it on save.
  if (recent.size() >= kRecentCount) recent.pop_back();
  recent.insert(recent.begin(), entry);
}

SavedHistory LoadHistory(const SymbolCatalogue& catalogue) {
  SavedHistory saved;
  if (!config::EngineIsSetUp() || !config::Engine()) return saved;
  config::Config history = config::Config::OpenUser(kConfigId);
  if (!history.ok()) return saved;
  std::string text;
  history.GetString("history", &text);
  if (text.size() > kHistoryTextLimit) text.resize(kHistoryTextLimit);
  ScreenPoint position;
  if (history.GetInt("lastx", &position.x) && history.GetInt("lasty", &position.y)) {
    saved.position = position;
  }
  history.Close();
  saved.recent = ParseHistory(text, catalogue);
  return saved;
}

bool SaveHistory(const std::vector<SymbolEntry>& recent, ScreenPoint position,
                 ScreenPoint window_size) {
  if (!config::EngineIsSetUp() || !config::Engine()) return false;
  config::Config history = config::Config::OpenUser(kConfigId);
  if (!history.ok()) return false;
  if (window_size.x != 0 && window_size.y != 0) {
    history.SetInt("lastx", position.x);
    history.SetInt("lasty", position.y);
  }
  history.SetString("history", JoinHistory(recent));
  history.Close();
  return true;
}

}  // namespace symbols
