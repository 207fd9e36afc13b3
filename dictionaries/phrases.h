// Custom phrases (the user's phrase file, edited by the custom phrase dialogs), the
// predefined phrases that ship with the input method, and the restore of removed system
// words.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/rime_config.h"

namespace dictionaries {

inline constexpr const char kUserPhraseFile[] = "custom_phrase_user.txt";
inline constexpr const char kPredefinedPhraseFile[] = "custom_phrase.txt";
inline constexpr const char kSystemWordFilterFile[] = "purifier.txt";
// The header of the user's phrase file; an empty line follows it.
inline constexpr const char kPhraseFileHeader[] =
    "# Rime table\n# coding: utf-8\n#@/db_name  custom_phrase_user.txt\n#@/db_type\ttabledb\n"
    "# no comment\n";

inline constexpr const char kMsgAbbrEmpty[] = "缩写不能为空";
inline constexpr const char kMsgPhraseEmpty[] = "短语不能为空";
inline constexpr const char kMsgPhraseTooLong[] = "短语长度超过限制";
inline constexpr const char kMsgChoosePosition[] = "请选择候选位置";
inline constexpr std::size_t kMaxPhraseUnits = 1000;  // UTF-16 units
inline constexpr const char kMsgConfirmRestoreWords[] = "将恢复已删除的系统词，确定继续吗？";
inline constexpr const char kMsgWordsRestored[] = "系统词库恢复成功";

// One phrase: `phrase` keeps line breaks as the two characters backslash and n; the
// position is 1 to 9, negative when the phrase is switched off.
struct PhraseRecord {
  std::string abbreviation;
  std::string phrase;
  int position = 1;
  bool operator==(const PhraseRecord&) const = default;
};

// The records of the user's phrase file text: lines that are empty or start with ';' or a
// space, lines with fewer than three tab-separated fields and lines whose position is 0
// or outside -9..9 are skipped.
std::vector<PhraseRecord> ParsePhraseText(std::string_view text);
// The same for the predefined phrase file, whose header runs to the first empty line.
std::vector<PhraseRecord> ParsePredefinedPhraseText(std::string_view text);

// U/custom_phrase_user.txt; a missing file gives no records.
std::vector<PhraseRecord> ReadUserPhrases(const std::filesystem::path& user_dir);
// U/custom_phrase.txt when it exists, else the one in the shared data folder.
std::vector<PhraseRecord> ReadPredefinedPhrases(const std::filesystem::path& user_dir,
                                                const std::filesystem::path& shared_dir);

// The file text: the header, an empty line, one "phrase<Tab>abbreviation<Tab>position" line
// per record; every line ends with CR LF.
std::string PhraseFileText(const std::vector<PhraseRecord>& records);
bool WriteUserPhrases(const std::filesystem::path& user_dir,
                      const std::vector<PhraseRecord>& records);
// Writes the header and the empty line when the file does not exist yet.
bool EnsureUserPhraseFile(const std::filesystem::path& user_dir);
// The file's last-write time in nanoseconds since the epoch; nothing when it is missing.
std::optional<long long> FileWriteTime(const std::filesystem::path& path);

// Editing the phrase file in the user's own editor ("直接编辑配置文件"): the file's write time
// is remembered for the process, and the settings window looks every 500 ms whether it
// changed. The dialog forgets the time each time it opens.
void ForgetPhraseFileTime();
std::optional<long long> RememberedPhraseFileTime();
// Writes the header when the file is missing, remembers its write time and opens it with
// the desktop (platform::Shell) on a detached thread.
void OpenPhraseFileInEditor(const std::filesystem::path& user_dir);
// Whether a time is remembered and the file's write time is another one now.
bool PhraseFileChanged(const std::filesystem::path& user_dir);

// Keeps only the ASCII letters of what was typed as an abbreviation.
std::string FilterAbbreviation(std::string_view text);
// Line breaks to backslash-n and back.
std::string EscapeLineBreaks(std::string_view phrase);
std::string UnescapeLineBreaks(std::string_view phrase);
// Length of UTF-8 text in UTF-16 units.
std::size_t Utf16Length(std::string_view text);

// What the edit dialog accepts, or the message that refuses it. `selected_index` is the
// position box's index (-1 when nothing is selected).
struct PhraseInput {
  std::string abbreviation;
  std::string phrase;  // with real line breaks
  int position = 1;
};
struct PhraseCheck {
  std::optional<PhraseInput> input;
  std::string error;
};
PhraseCheck CheckPhraseInput(std::string_view abbreviation_text, std::string_view phrase_text,
                             int selected_index);

// A row's check box: on makes the position positive, off negative.
void SetPhraseEnabled(PhraseRecord& record, bool enabled);
// Whether every phrase is switched on (the header check box).
bool AllPhrasesEnabled(const std::vector<PhraseRecord>& records);

// The list of the custom phrase dialog (CUserPhraseAdapter's data) and what its controls
// do to it; nothing reaches the file or the configuration before Confirm().
class CustomPhraseList {
 public:
  // The phrase file's records and the window's predefined-phrase wish.
  void Load(const std::filesystem::path& user_dir, int predefined_wish);

  const std::vector<PhraseRecord>& records() const { return records_; }
  bool predefined_wanted() const { return predefined_wanted_; }
  void set_predefined_wanted(bool wanted) { predefined_wanted_ = wanted; }

  // The edit dialog's add: the phrase's line breaks are stored as backslash-n.
  void Add(const PhraseInput& input);
  // The edit dialog in edit mode: what it opens with, and the row after a result of 1
  // (the position keeps the row's sign).
  PhraseInput EditInput(std::size_t row) const;
  void ApplyEdit(std::size_t row, const PhraseInput& input);
  void Remove(std::size_t row);
  void SetEnabled(std::size_t row, bool enabled);
  void SetAllEnabled(bool enabled);
  // "恢复默认": every row goes and the predefined phrases are wanted again.
  void RestoreDefaults();

  // Stores the wish (see StorePredefinedPhraseWish) and writes the phrase file.
  bool Confirm(const std::filesystem::path& user_dir, config::CustomSettings& default_settings,
               int* wish) const;

 private:
  std::vector<PhraseRecord> records_;
  bool predefined_wanted_ = true;
};

// Stores the predefined-phrase wish: "tempvar/user_need_sys_phrase" and "switches/@6/reset"
// of the default configuration's customisation, and the window's integer.
void StorePredefinedPhraseWish(config::CustomSettings& default_settings, bool wanted, int* wish);

// "恢复系统词": asks, then removes U/purifier.txt with the service told before and after.
void RestoreSystemWords(const std::filesystem::path& user_dir, void* owner);

}  // namespace dictionaries
