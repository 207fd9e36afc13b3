// The user's imported word lists ("cells") on the dictionary page: the list shown in
// lv_py_txtimport, importing a text file into a cell, and applying the list on
// confirmation by compiling the combined table in a child process ("compile_imports").
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace dictionaries {

inline constexpr const char kCellConfigId[] = "pinyin_imports.cell";
inline constexpr const char kMsgSameName[] = "相同名字词库已经存在！";
inline constexpr const char kMsgConfirmDeleteCell[] = "是否删除此词库？";
inline constexpr const char kMsgMergeFailed[] = "合并导入文本失败！";

// Files of the imports workspace under the user data directory U.
std::filesystem::path ImportsDir(const std::filesystem::path& user_dir);         // U/imports
std::filesystem::path ImportsTable(const std::filesystem::path& user_dir);       // U/build/...
std::filesystem::path ImportsSchemaFile(const std::filesystem::path& user_dir);  // U/imports/...

// The text of U/imports/pinyin_imports.schema.yaml for these cells. A name that YAML would
// read as something else than the same text is written quoted.
std::string ImportsSchemaText(const std::vector<std::string>& cells);
// The text of the placeholder dictionary U/imports/pinyin_imports.dict.yaml.
std::string PlaceholderDictText(const std::string& pinyin_schema_id);
// At every opening of the settings window: makes U/imports and writes the placeholder
// dictionary when it is missing.
void PrepareImportsWorkspace(const std::filesystem::path& user_dir,
                             const std::string& pinyin_schema_id);

// The cell name of a word list: its file name without folder and extension.
std::string CellNameOf(const std::string& path);

// The list of cells (CPyImportedTextAdapter's data): as loaded and as edited.
class ImportedTextList {
 public:
  // Empty unless the compiled table exists; then the cells of the user configuration
  // "pinyin_imports.cell". The engine must be set up on `user_dir`.
  void Load(const std::filesystem::path& user_dir);

  const std::vector<std::string>& loaded() const { return loaded_; }
  const std::vector<std::string>& current() const { return current_; }
  bool changed() const { return changed_ || loaded_.size() != current_.size(); }
  // Whether the current list holds `name`, ignoring the case of ASCII letters.
  bool Contains(const std::string& name) const;
  void Add(const std::string& name);
  void RemoveAt(std::size_t index);

 private:
  std::vector<std::string> loaded_;
  std::vector<std::string> current_;
  bool changed_ = false;
};

// What a worker reported: the result (below 1 a failure) and an error text.
struct WorkOutcome {
  int result = -1;
  std::string error;
};
// Runs a piece of work on a worker thread while the user waits (the window's waiting
// dialog) and returns what it reported.
using BusyRunner = std::function<WorkOutcome(std::function<int(std::string* error)> work)>;
// A runner without a window: a thread, joined.
WorkOutcome RunOnWorker(std::function<int(std::string* error)> work);

// Imports the word list at `path` into the list as a new cell (the "导入文本" button after the
// file was chosen): refuses a name the list holds, converts on a worker, reports a failure.
// Returns whether a cell was added.
bool ImportWordList(ImportedTextList& list, const std::string& path,
                    const std::string& pinyin_schema_id, const BusyRunner& run_busy, void* owner);

// Asks, then removes the row `index` ("删除"). Returns whether it was removed.
bool ConfirmRemoveCell(ImportedTextList& list, std::size_t index, void* owner);

// Runs `program` (this program's executable) with "compile_imports" as a child process
// and waits for it; whether it ended with 0.
bool RunCompileCommand(const std::filesystem::path& program = platform::ExecutablePath());

// On confirmation of the settings window: 1 nothing changed, -1 the cell configuration
// cannot be opened, 0 otherwise. `compile` runs the compile command.
int ImportedTextApply(const ImportedTextList& list, const std::filesystem::path& user_dir,
                      const BusyRunner& run_busy, const std::function<bool()>& compile,
                      void* owner);

}  // namespace dictionaries
