#include "platform/embedded_resource.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace platform {
namespace {

using Key = std::tuple<std::string, std::uint16_t, std::string>;

struct Table {
  std::mutex mutex;
  std::map<Key, std::span<const std::uint8_t>> blocks;
};

// Built on first use, so registrations from static initialisers of any file work.
Table& Resources() {
  static Table* table = new Table;
  return *table;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace

void RegisterResource(std::string_view module, std::uint16_t id, std::string_view type,
                      std::span<const std::uint8_t> bytes) {
  Table& table = Resources();
  std::lock_guard lock(table.mutex);
  table.blocks[Key(std::string(module), id, UpperAscii(type))] = bytes;
}

std::optional<std::span<const std::uint8_t>> FindResource(std::string_view module, std::uint16_t id,
                                                          std::string_view type) {
  Table& table = Resources();
  std::lock_guard lock(table.mutex);
  auto it = table.blocks.find(Key(std::string(module), id, UpperAscii(type)));
  if (it == table.blocks.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform
