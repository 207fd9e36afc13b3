/*
 * Keeps the user's imported word lists. ImportedTextList holds the cells twice, as loaded and as
 * edited. ImportWordList converts a file on a worker through the engine additions and then adds
 * its name, and ConfirmRemoveCell drops one. ImportedTextApply, on confirmation, writes the cell
 * list and the imports schema, then either compiles or deletes the compiled table, bracketed by
 * the service client's maintenance calls. When compiling fails, the cell configuration is written
 * back to the loaded list.
 */
#include "dictionaries/imported_text.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "config/engine_additions.h"
#include "config/rime_config.h"
#include "deployment/compile_imports.h"
#include "dictionaries/user_dicts.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "service_link/vexo_client.h"

namespace fs = std::filesystem;

namespace dictionaries {
namespace {

using platform::MbButtons;
using platform::MbIcon;

constexpr char kCellListKey[] = "cells";
// This file is copied from the user folder into the imports folder before each compile.
constexpr char kCellConfigFile[] = "pinyin_imports.cell.yaml";

// Whether YAML reads `text`, written as a plain scalar list item, back as the same text.
bool IsPlainScalar(const std::string& text) {
  // An empty plain list item would read as null, so empty text is quoted.
  if (text.empty()) return false;
  // A leading indicator character, space or tab changes the meaning; for example "#cell" would
  // start a comment.
  if (std::string_view("-?:,[]{}#&*!|>'\"%@` \t").find(text.front()) != std::string_view::npos) {
    return false;
  }
  // A trailing space would be dropped, and a trailing ':' would turn the item into a mapping key.
  if (text.back() == ' ' || text.back() == ':' || text.back() == '\t') return false;
  // ": " would start a mapping and " #" a comment.
  if (text.find(": ") != std::string::npos || text.find(" #") != std::string::npos ||
      text.find('\t') != std::string::npos) {
    return false;
  }
  return true;
}

// Only '"' and '\\' are escaped. For example, `"x` fails the leading-character test and comes back
// as `"\"x"`.
std::string YamlScalar(const std::string& text) {
  if (IsPlainScalar(text)) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// Replaces the list "cells" of the user configuration with `cells`.
bool WriteCellList(const std::vector<std::string>& cells) {
  // A configuration that cannot be opened gives false, which ImportedTextApply turns into -1.
  config::Config cell_config = config::Config::OpenUser(kCellConfigId);
  if (!cell_config.ok()) return false;
  // The list is made anew; the items are then set by index paths such as "cells/@0" and
  // "cells/@1".
  cell_config.CreateList(kCellListKey);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cell_config.SetString(std::string(kCellListKey) + "/@" + std::to_string(i), cells[i]);
  }
  cell_config.Close();
  return true;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first. Only A to Z are folded, so "Abc" equals "aBC", while other bytes
  // must match exactly.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

}  // namespace

fs::path ImportsDir(const fs::path& user_dir) { return user_dir / config::kImportsFolder; }
fs::path ImportsTable(const fs::path& user_dir) {
  return user_dir / "build" / deployment::kImportsTableFile;
}
fs::path ImportsSchemaFile(const fs::path& user_dir) {
  return ImportsDir(user_dir) / deployment::kImportsSchemaFile;
}

std::string ImportsSchemaText(const std::vector<std::string>& cells) {
  std::string text =
      "# Rime schema\n"
      "schema:\n"
      "  schema_id: pinyin_imports\n"
      "\n"
      "translator:\n"
      "  dictionary: pinyin_imports\n"
      "  packs:\n";
  // Each cell becomes one entry under translator/packs, in list order.
  for (const auto& cell : cells) text += "    - " + YamlScalar(cell) + "\n";
  return text;
}

std::string PlaceholderDictText(const std::string& pinyin_schema_id) {
  return "# Rime dict\n"
         "---\n"
         "name: pinyin_imports\n"
         "version: '1.0'\n"
         "sort: original\n"
         "use_preset_vocabulary: false\n"
         "use_preset_syllabary: true\n"
         "syllabary: " +
         pinyin_schema_id + config::kSyllabaryFileSuffix +
         "\n"
         "...\n"
         "\n"
         "a\ta\t1";
}

void PrepareImportsWorkspace(const fs::path& user_dir, const std::string& pinyin_schema_id) {
  std::error_code ec;
  fs::create_directories(ImportsDir(user_dir), ec);
  const fs::path placeholder = ImportsDir(user_dir) / "pinyin_imports.dict.yaml";
  // An existing placeholder is never rewritten, so its syllabary line keeps the schema id from
  // when it was first written. Filesystem errors are ignored.
  if (!fs::exists(placeholder, ec)) {
    platform::WriteFileAtomically(placeholder, PlaceholderDictText(pinyin_schema_id));
  }
}

// For example, "/x/My Words.txt" gives "My Words".
std::string CellNameOf(const std::string& path) { return fs::path(path).stem().string(); }

void ImportedTextList::Load(const fs::path& user_dir) {
  loaded_.clear();
  std::error_code ec;
  // Without the compiled table the list loads empty, even when the configuration still names
  // cells.
  if (fs::exists(ImportsTable(user_dir), ec)) {
    config::Config cell_config = config::Config::OpenUser(kCellConfigId);
    if (cell_config.ok()) loaded_ = cell_config.GetStringList(kCellListKey);
  }
  // The edited list starts as a copy, so changed() is false until an edit.
  current_ = loaded_;
  changed_ = false;
}

bool ImportedTextList::Contains(const std::string& name) const {
  return std::any_of(current_.begin(), current_.end(),
                     [&](const std::string& cell) { return EqualsIgnoringCase(cell, name); });
}

void ImportedTextList::Add(const std::string& name) {
  current_.push_back(name);
  changed_ = true;
}

void ImportedTextList::RemoveAt(std::size_t index) {
  // An index out of range changes nothing and does not mark the list changed.
  if (index >= current_.size()) return;
  current_.erase(current_.begin() + static_cast<std::ptrdiff_t>(index));
  changed_ = true;
}

WorkOutcome RunOnWorker(std::function<int(std::string* error)> work) {
  WorkOutcome outcome;
  // The thread is joined at once, so the caller blocks. Capturing outcome by reference is valid
  // because the join comes before it is returned.
  std::thread worker([&] { outcome.result = work(&outcome.error); });
  worker.join();
  return outcome;
}

bool ImportWordList(ImportedTextList& list, const std::string& path,
                    const std::string& pinyin_schema_id, const BusyRunner& run_busy, void* owner) {
  const std::string name = CellNameOf(path);
  // The check covers the edited list, including additions not yet applied.
  if (list.Contains(name)) {
    platform::ShowMessage(kMsgSameName, "", MbIcon::kNone, MbButtons::kOk, owner);
    return false;
  }
  // Any exception gives -1; only a std::exception supplies an error text. A result of 0 from the
  // import also counts as failure.
  const WorkOutcome outcome = run_busy([&](std::string* error) {
    try {
      return config::LeversAdditions()->import_text_dict(name.c_str(), path.c_str(),
                                                         pinyin_schema_id.c_str());
    } catch (const std::exception& e) {
      *error = e.what();
    } catch (...) {
    }
    return -1;
  });
  if (outcome.result < 1) {
    platform::ShowMessage(FailureText(kVerbImport, outcome.error), "", MbIcon::kError,
                          MbButtons::kOk, owner);
    return false;
  }
  // Only the in-memory list grows; nothing is written until ImportedTextApply.
  list.Add(name);
  return true;
}

bool ConfirmRemoveCell(ImportedTextList& list, std::size_t index, void* owner) {
  if (platform::ShowMessage(kMsgConfirmDeleteCell, "", MbIcon::kWarning, MbButtons::kYesNo,
                            owner) != platform::MbResult::kYes) {
    return false;
  }
  list.RemoveAt(index);
  return true;
}

bool RunCompileCommand(const fs::path& program) {
  const auto pid = platform::StartProcess({program.string(), "compile_imports"});
  // No process id, or any exit code other than 0, gives false.
  return pid && platform::WaitProcess(*pid) == 0;
}

int ImportedTextApply(const ImportedTextList& list, const fs::path& user_dir,
                      const BusyRunner& run_busy, const std::function<bool()>& compile,
                      void* owner) {
  // changed() is also true when the two lists differ in size.
  if (!list.changed()) return 1;
  if (!WriteCellList(list.current())) return -1;
  // The cell list and the schema are written before compiling, whether or not the compile
  // succeeds.
  platform::WriteFileAtomically(ImportsSchemaFile(user_dir), ImportsSchemaText(list.current()));

  vexo::Client client;
  // Each Connect is tried on its own; when it fails, the work goes on without the maintenance
  // call.
  if (client.Connect()) client.StartMaintenance();
  bool ok;
  if (!list.current().empty()) {
    const WorkOutcome outcome = run_busy([&](std::string*) {
      std::error_code ec;
      // Copy errors are ignored; the compile still runs.
      fs::copy_file(user_dir / kCellConfigFile, ImportsDir(user_dir) / kCellConfigFile,
                    fs::copy_options::overwrite_existing, ec);
      return compile() ? 1 : 0;
    });
    ok = outcome.result == 1;
  } else {
    std::error_code ec;
    // With no cells left, removing the table makes a later Load return an empty list.
    fs::remove(ImportsTable(user_dir), ec);
    ok = true;
  }
  if (client.Connect()) client.EndMaintenance();
  client.Close();

  if (!ok) {
    // Only the cell configuration is restored to the loaded list; the function still returns 0
    // after reporting the failure.
    if (!WriteCellList(list.loaded())) return -1;
    platform::ShowMessage(kMsgMergeFailed, "", MbIcon::kError, MbButtons::kOk, owner);
  }
  return 0;
}

}  // namespace dictionaries
