/*
 * Adds two word-list operations to the engine's levers table, plus a cell dictionary builder.
 * ImportTextDict parses a text word list and keeps the words whose syllables the schema's compiled
 * main table knows. It then writes the cell file and the schema's syllabary into the imports
 * folder of the user data directory. DeployCellDict reads the cells that a deployed schema lists
 * as packs, maps their syllables through the syllabary file named in the dictionary header, and
 * compiles one table. EngineConfig wraps the engine's config handle for these reads, and every
 * engine call goes through rime_get_api.
 */
#include "config/engine_additions.h"

#include <rime/dict/table.h>
#include <rime/dict/user_db.h>
#include <rime/dict/vocabulary.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "config/word_list.h"
#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace config {
namespace {

// These are the messages of the exceptions ImportTextDict throws; kMsgNoWords takes the
// skipped-line count as %zu.
constexpr char kMsgNoEngine[] = "输入法引擎尚未初始化";
constexpr char kMsgBadName[] = "词库名称无效";
constexpr char kMsgNoFile[] = "无法读取文件";
constexpr char kMsgTooLarge[] = "文件过大（不能超过 64 MB）";
constexpr char kMsgNoSchema[] = "拼音方案尚未部署，请先部署后再导入";
constexpr char kMsgNoWords[] = "文件中没有可导入的词条（共 %zu 行格式不符或拼音无法识别）";
constexpr char kMsgWriteFailed[] = "无法写入词库文件";

// A deployed configuration opened through the engine's C interface, closed on scope exit.
class EngineConfig {
 public:
  EngineConfig() = default;
  ~EngineConfig() {
    // Only a handle that an open or load reported as successful is closed.
    if (open_) rime_get_api()->config_close(&config_);
  }
  EngineConfig(const EngineConfig&) = delete;
  EngineConfig& operator=(const EngineConfig&) = delete;

  bool OpenSchema(const std::string& schema_id) {
    return open_ = rime_get_api()->schema_open(schema_id.c_str(), &config_);
  }
  bool LoadString(const std::string& yaml) {
    return open_ = rime_get_api()->config_load_string(&config_, yaml.c_str());
  }
  std::string String(const char* key) const {
    const char* value = rime_get_api()->config_get_cstring(const_cast<RimeConfig*>(&config_), key);
    return value ? value : "";
  }
  bool Flag(const char* key) const {
    ::Bool value = False;
    // The return of config_get_bool is not checked; value starts at False.
    rime_get_api()->config_get_bool(const_cast<RimeConfig*>(&config_), key, &value);
    return value;
  }
  std::vector<std::string> Strings(const char* key) const {
    std::vector<std::string> list;
    auto* config = const_cast<RimeConfig*>(&config_);
    const size_t size = rime_get_api()->config_list_size(config, key);
    for (size_t i = 0; i < size; ++i) {
      // List items are addressed as key/@0, key/@1 and so on. An item with no string value is
      // skipped, so the result can be shorter than the list.
      const std::string item = std::string(key) + "/@" + std::to_string(i);
      if (const char* value = rime_get_api()->config_get_cstring(config, item.c_str())) {
        list.emplace_back(value);
      }
    }
    return list;
  }

 private:
  RimeConfig config_ = {nullptr};
  bool open_ = false;
};

fs::path UserDataDir() {
  const char* dir = rime_get_api()->get_user_data_dir();
  return dir ? fs::path(dir) : fs::path();
}

// A cell name becomes a file name in the workspace and a list item in a schema: it must
// be one path component without control characters.
bool IsCellName(const std::string& name) {
  // A name of "." or ".." would name a directory rather than a file.
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (unsigned char c : name) {
    // Bytes 0x80 and above pass, so UTF-8 names are allowed.
    if (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) return false;
  }
  return true;
}

std::string ReadFile(const fs::path& path, std::uintmax_t limit, bool* too_large) {
  *too_large = false;
  std::error_code ec;
  // A missing file, a non-regular file and an unreadable size all throw kMsgNoFile; only the size
  // limit is reported through too_large.
  if (!fs::is_regular_file(path, ec)) throw std::runtime_error(kMsgNoFile);
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw std::runtime_error(kMsgNoFile);
  if (size > limit) {
    *too_large = true;
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(kMsgNoFile);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrinks between sizing and reading is cut to what was read.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The syllabary of the main dictionary of a deployed schema, from the compiled table the
// input method loads: the user's "build" first, then the shared data's prebuilt one.
std::optional<rime::Syllabary> MainSyllabary(const std::string& schema_id) {
  EngineConfig schema;
  if (!schema.OpenSchema(schema_id)) return std::nullopt;
  const std::string dict = schema.String("translator/dictionary");
  if (dict.empty()) return std::nullopt;
  // Example: translator/dictionary "pinyin" gives pinyin.table.bin, looked for in each build
  // folder.
  const fs::path file = dict + ".table.bin";
  std::vector<fs::path> candidates = {UserDataDir() / "build" / file};
  if (const char* shared = rime_get_api()->get_shared_data_dir()) {
    candidates.push_back(fs::path(shared) / "build" / file);
  }
  for (const fs::path& path : candidates) {
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    rime::Table table(path.string());
    rime::Syllabary syllabary;
    // A table that is present but fails to load, or has an empty syllabary, moves the search on to
    // the next candidate.
    if (table.Load() && table.GetSyllabary(&syllabary) && !syllabary.empty()) return syllabary;
  }
  return std::nullopt;
}

int ClearUserDict(const char* dict_name) {
  // Returns -1 on any failure, 0 when the dictionary has no database yet, and otherwise the number
  // of records erased.
  if (!dict_name || !*dict_name) return -1;
  auto* component = rime::UserDb::Require("userdb");
  if (!component) return -1;
  std::unique_ptr<rime::Db> db(component->Create(dict_name));
  if (!db) return -1;
  if (!db->Exists()) return 0;
  if (!db->Open()) return -1;
  // The user's words; the metadata (name, tick, user id) stays so that the dictionary
  // keeps syncing as the same one.
  std::vector<std::string> keys;
  if (auto all = db->QueryAll()) {
    std::string key, value;
    while (all->GetNextRecord(&key, &value)) keys.push_back(key);
  }
  int removed = 0;
  for (const auto& key : keys) {
    if (db->Erase(key)) ++removed;
  }
  db->Close();
  return removed;
}

int ImportTextDict(const char* cell_name, const char* text_file, const char* schema_id) {
  // The engine must report a user data directory; this is checked before any file is read.
  if (UserDataDir().empty()) {
    throw std::runtime_error(kMsgNoEngine);
  }
  const std::string name = cell_name ? cell_name : "";
  if (!IsCellName(name)) throw std::runtime_error(kMsgBadName);
  // Every failure is thrown as runtime_error carrying a user-facing message.
  if (!text_file || !schema_id || !*schema_id) throw std::runtime_error(kMsgNoFile);

  bool too_large = false;
  const std::string bytes = ReadFile(text_file, kMaxWordListBytes, &too_large);
  if (too_large) throw std::runtime_error(kMsgTooLarge);
  const DecodedText decoded = DecodeWordListBytes(bytes);
  if (!decoded.ok()) throw std::runtime_error(decoded.error);
  ParsedWordList parsed = ParseWordList(decoded.text);

  // This is checked after parsing, so a malformed file is reported before an undeployed schema.
  const auto syllabary = MainSyllabary(schema_id);
  if (!syllabary) throw std::runtime_error(kMsgNoSchema);

  std::string cell = "# 墨川输入法 imported words: " + name + "\n";
  size_t kept = 0;
  for (const WordListEntry& entry : parsed.entries) {
    bool known = true;
    // Every syllable must be in the syllabary; one unknown syllable skips the whole entry and adds
    // to parsed.skipped. An entry with no syllables counts as known.
    for (const auto& s : entry.syllables) known = known && syllabary->count(s) > 0;
    if (!known) {
      ++parsed.skipped;
      continue;
    }
    cell += entry.text;
    cell += '\t';
    cell += JoinSyllables(entry.syllables);
    cell += '\t';
    // A word without a weight leaves the third field empty, which DeployCellDict reads as weight
    // 1.
    if (entry.weight) cell += std::to_string(*entry.weight);
    cell += '\n';
    ++kept;
  }
  if (kept == 0) {
    char message[256];
    // The count covers the lines dropped by the parser and by the syllabary check together.
    std::snprintf(message, sizeof message, kMsgNoWords, parsed.skipped);
    throw std::runtime_error(message);
  }

  const fs::path workspace = UserDataDir() / kImportsFolder;
  std::error_code ec;
  fs::create_directories(workspace, ec);
  std::string syllables;
  // One syllable per line, the same form DeployCellDict reads a syllabary file in.
  for (const auto& s : *syllabary) syllables += s + "\n";
  // The syllabary is written before the cell, so a failed cell write still leaves the new
  // syllabary file in place.
  if (!platform::WriteFileAtomically(workspace / (std::string(schema_id) + kSyllabaryFileSuffix),
                                     syllables) ||
      !platform::WriteFileAtomically(workspace / (name + kCellFileSuffix), cell)) {
    throw std::runtime_error(kMsgWriteFailed);
  }
  return static_cast<int>(kept);
}

// The YAML header of a dictionary source: the lines between "---" and "...".
std::string DictHeader(const fs::path& path) {
  std::ifstream in(path);
  std::string header, line;
  bool started = false;
  while (std::getline(in, line)) {
    // The carriage return is dropped so that CRLF files match "---" and "...".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "---") {
      started = true;
      continue;
    }
    // Lines before "---" are ignored. A file without "---", or a missing file, gives an empty
    // header.
    if (line == "...") break;
    if (started) header += line + "\n";
  }
  return header;
}

// The packs listed by the deployed schema whose translator uses `dict_name`.
std::optional<std::vector<std::string>> PacksOf(const fs::path& user_dir,
                                                const std::string& dict_name) {
  std::error_code ec;
  // Schemas are taken in directory order, and the first one whose dictionary is dict_name decides.
  // An unreadable build folder ends the loop with nothing.
  for (const auto& item : fs::directory_iterator(user_dir / "build", ec)) {
    const std::string file = item.path().filename().string();
    constexpr std::string_view kSuffix = ".schema.yaml";
    if (!file.ends_with(kSuffix)) continue;
    EngineConfig schema;
    if (!schema.OpenSchema(file.substr(0, file.size() - kSuffix.size()))) continue;
    if (schema.String("translator/dictionary") == dict_name) {
      return schema.Strings("translator/packs");
    }
  }
  return std::nullopt;
}

bool DeployCellDict(const std::string& dict_name) {
  const fs::path user_dir = UserDataDir();
  if (user_dir.empty() || dict_name.empty()) return false;
  const auto packs = PacksOf(user_dir, dict_name);
  if (!packs) return false;

  EngineConfig settings;
  if (!settings.LoadString(DictHeader(user_dir / (dict_name + ".dict.yaml")))) return false;
  // Only dictionaries that set use_preset_syllabary are built here, because the codes come from
  // that fixed syllabary.
  if (!settings.Flag("use_preset_syllabary")) return false;
  // The syllabary path is taken relative to the user data directory.
  std::ifstream syllabary_file(user_dir / settings.String("syllabary"));
  if (!syllabary_file) return false;
  rime::Syllabary syllabary;
  for (std::string line; std::getline(syllabary_file, line);) {
    if (!line.empty()) syllabary.insert(line);
  }
  std::unordered_map<std::string, rime::SyllableId> ids;
  rime::SyllableId next_id = 0;
  // Ids follow the syllabary's iteration order, the same order it has when it is passed to
  // table.Build below.
  for (const auto& s : syllabary) ids[s] = next_id++;

  // One entry per word and pinyin; the highest weight wins when several cells have it.
  std::unordered_map<std::string, std::shared_ptr<rime::DictEntry>> entries;
  for (const std::string& pack : *packs) {
    // A single bad pack name or an unreadable cell file aborts the whole build.
    if (!IsCellName(pack)) return false;
    std::ifstream in(user_dir / (pack + kCellFileSuffix));
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
      // Entries have two tabs; the header line (a name has no control characters) has none.
      const auto tab1 = line.find('\t');
      const auto tab2 = tab1 == line.npos ? line.npos : line.find('\t', tab1 + 1);
      // Lines with fewer than two tabs are skipped; everything after the second tab is read as the
      // weight.
      if (tab2 == line.npos) continue;
      rime::Code code;
      std::istringstream syllables(line.substr(tab1 + 1, tab2 - tab1 - 1));
      bool known = true;
      for (std::string s; syllables >> s;) {
        const auto it = ids.find(s);
        if (it == ids.end()) {
          known = false;
          break;
        }
        code.push_back(it->second);
      }
      // One unknown syllable or an empty pinyin field drops the line.
      if (!known || code.empty()) continue;
      const std::string weight_text = line.substr(tab2 + 1);
      // atof gives 0 for non-numeric text, which becomes DBL_EPSILON below, the lowest weight.
      const double weight = weight_text.empty() ? 1.0 : std::atof(weight_text.c_str());
      // The key is the word, a tab and the pinyin, so the same word with other pinyin is a
      // separate entry.
      const std::string key = line.substr(0, tab2);
      auto& entry = entries[key];
      // Weights are stored as natural logarithms: 100 becomes about 4.6 and 1 becomes 0, while
      // zero or negative weights become log(DBL_EPSILON), about -36.
      const double log_weight = std::log(weight > 0 ? weight : DBL_EPSILON);
      if (entry) {
        // A duplicate only raises the weight; the first line's text and code stay.
        entry->weight = std::max(entry->weight, log_weight);
        continue;
      }
      entry = std::make_shared<rime::DictEntry>();
      entry->text = line.substr(0, tab1);
      entry->code = std::move(code);
      entry->weight = log_weight;
    }
  }

  rime::Vocabulary vocabulary;
  // LocateEntries groups the entries by their code, and SortHomophones then orders each group.
  for (auto& [key, entry] : entries) vocabulary.LocateEntries(entry->code)->push_back(entry);
  vocabulary.SortHomophones();

  const fs::path build = user_dir / "build";
  std::error_code ec;
  fs::create_directories(build, ec);
  const fs::path target = build / (dict_name + ".table.bin");
  // The old table is removed before building, and a failed build or save removes the partial file
  // too.
  fs::remove(target, ec);
  rime::Table table(target.string());
  if (!table.Build(syllabary, vocabulary, entries.size()) || !table.Save()) {
    fs::remove(target, ec);
    return false;
  }
  return true;
}

const RimeLeversAdditions kAdditions = {ClearUserDict, ImportTextDict};

}  // namespace

// kAdditions is a namespace-scope constant, so the pointer stays valid for the process's life.
const RimeLeversAdditions* LeversAdditions() { return &kAdditions; }

}  // namespace config

extern "C" Bool RimeDeployCellDict(const char* dict_name) {
  try {
    // A null name is treated as empty and fails, and any std::exception thrown while building
    // becomes False.
    return config::DeployCellDict(dict_name ? dict_name : "") ? True : False;
  } catch (const std::exception&) {
    return False;
  }
}
