/*
 * Reads, writes and edits the custom phrase file and reads the predefined phrase file. Each record
 * line holds a phrase, an abbreviation and a position, separated by tabs. Parsing drops every line
 * that is not a valid record, and writing rebuilds the whole file from a header and the records
 * with CRLF line ends. CustomPhraseList keeps records in memory, with disabled phrases as negative
 * positions and line breaks escaped as backslash-n, and converts them back for editing. A
 * process-wide remembered modification time, guarded by a mutex, lets PhraseFileChanged tell
 * whether the file changed after OpenPhraseFileInEditor opened it.
 */
#include "dictionaries/phrases.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "service_link/vexo_client.h"

namespace fs = std::filesystem;

namespace dictionaries {
namespace {

// Splits on '\n' and strips one trailing '\r', so CRLF and LF files read alike. A final newline
// adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A line skipped before anything else: one starting with ';' or a space.
bool IsIgnoredLine(std::string_view line) {
  return !line.empty() && (line.front() == ';' || line.front() == ' ');
}

// The record of a "phrase<Tab>abbreviation<Tab>position" line, if it is one.
std::optional<PhraseRecord> ParseRecord(std::string_view line) {
  if (line.empty() || IsIgnoredLine(line)) return std::nullopt;
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    // Empty fields are kept: "x\t\t3" gives three fields with an empty abbreviation.
    fields.push_back(line.substr(start, tab == line.npos ? line.npos : tab - start));
    if (tab == line.npos) break;
    start = tab + 1;
  }
  // Fields after the third are ignored.
  if (fields.size() < 3) return std::nullopt;
  // Read like strtol: leading digits count, anything else reads as 0.
  const std::string position_text(fields[2]);
  const long position = std::strtol(position_text.c_str(), nullptr, 10);
  // A position of zero, including text that is not a number, rejects the line, and so does a
  // magnitude above 9. "12" is dropped, while "-3x" reads as -3, a disabled phrase at position 3.
  if (position == 0 || position < -9 || position > 9) return std::nullopt;
  // The file puts the phrase first; the record puts the abbreviation first.
  return PhraseRecord{std::string(fields[1]), std::string(fields[0]), static_cast<int>(position)};
}

std::optional<std::string> ReadText(const fs::path& path) {
  // Binary mode keeps '\r' bytes, and SplitLines strips them.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Trims `chars` at both ends.
std::string Trim(std::string_view text, std::string_view chars) {
  const auto first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(chars);
  return std::string(text.substr(first, last - first + 1));
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains `from` (as "\n" to
  // "\r\n") is not replaced again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::vector<PhraseRecord> ParsePhraseText(std::string_view text) {
  std::vector<PhraseRecord> records;
  for (std::string_view line : SplitLines(text)) {
    if (auto record = ParseRecord(line)) records.push_back(std::move(*record));
  }
  return records;
}

std::vector<PhraseRecord> ParsePredefinedPhraseText(std::string_view text) {
  std::vector<PhraseRecord> records;
  // Lines up to and including the first empty line are a header and are skipped. Lines starting
  // with ';' or a space are skipped before that test, so they never end the header.
  bool in_header = true;
  for (std::string_view line : SplitLines(text)) {
    if (IsIgnoredLine(line)) continue;
    if (in_header) {
      in_header = !line.empty();
      continue;
    }
    if (auto record = ParseRecord(line)) records.push_back(std::move(*record));
  }
  return records;
}

std::vector<PhraseRecord> ReadUserPhrases(const fs::path& user_dir) {
  const auto text = ReadText(user_dir / kUserPhraseFile);
  return text ? ParsePhraseText(*text) : std::vector<PhraseRecord>{};
}

std::vector<PhraseRecord> ReadPredefinedPhrases(const fs::path& user_dir,
                                                const fs::path& shared_dir) {
  std::error_code ec;
  const fs::path user_file = user_dir / kPredefinedPhraseFile;
  // The user directory's copy is used when it exists; an error from exists counts as absent, and
  // the shared copy is read.
  const auto text =
      ReadText(fs::exists(user_file, ec) ? user_file : shared_dir / kPredefinedPhraseFile);
  return text ? ParsePredefinedPhraseText(*text) : std::vector<PhraseRecord>{};
}

std::string PhraseFileText(const std::vector<PhraseRecord>& records) {
  // Each record adds exactly one line after the header, and all the '\n' are turned into "\r\n" at
  // the end.
  std::string text = std::string(kPhraseFileHeader) + "\n";
  for (const auto& r : records) {
    text += r.phrase + "\t" + r.abbreviation + "\t" + std::to_string(r.position) + "\n";
  }
  return ReplaceAll(std::move(text), "\n", "\r\n");
}

bool WriteUserPhrases(const fs::path& user_dir, const std::vector<PhraseRecord>& records) {
  return platform::WriteFileAtomically(user_dir / kUserPhraseFile, PhraseFileText(records));
}

bool EnsureUserPhraseFile(const fs::path& user_dir) {
  std::error_code ec;
  // An existing file is left untouched; otherwise a file with only the header is written.
  if (fs::exists(user_dir / kUserPhraseFile, ec)) return true;
  return WriteUserPhrases(user_dir, {});
}

std::optional<long long> FileWriteTime(const fs::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // The time is in nanoseconds, so two writes within the same second still give different values.
  return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

namespace {

struct RememberedTime {
  std::mutex mutex;
  std::optional<long long> time;
};

RememberedTime& Remembered() {
  // The object is never deleted, so the mutex stays usable even while static objects are destroyed
  // at exit.
  static RememberedTime* remembered = new RememberedTime;  // used until exit
  return *remembered;
}

}  // namespace

void ForgetPhraseFileTime() {
  std::lock_guard lock(Remembered().mutex);
  Remembered().time.reset();
}

std::optional<long long> RememberedPhraseFileTime() {
  std::lock_guard lock(Remembered().mutex);
  return Remembered().time;
}

void OpenPhraseFileInEditor(const fs::path& user_dir) {
  EnsureUserPhraseFile(user_dir);
  const fs::path file = user_dir / kUserPhraseFile;
  {
    std::lock_guard lock(Remembered().mutex);
    // The time is remembered before the editor starts, so a save in the editor gives a different
    // value. A missing file remembers no time.
    Remembered().time = FileWriteTime(file);
  }
  // The desktop may take its time to start an editor; the dialog closes meanwhile.
  std::thread([path = file.string()] { platform::Shell().Open(path); }).detach();
}

bool PhraseFileChanged(const fs::path& user_dir) {
  const auto remembered = RememberedPhraseFileTime();
  // False when no time was remembered. A file deleted since then reads as no time and counts as
  // changed.
  return remembered && FileWriteTime(user_dir / kUserPhraseFile) != remembered;
}

std::string FilterAbbreviation(std::string_view text) {
  std::string letters;
  for (char c : text) {
    // Only ASCII letters are kept; digits, spaces and all non-ASCII bytes are dropped.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters.push_back(c);
  }
  return letters;
}

std::string EscapeLineBreaks(std::string_view phrase) {
  return ReplaceAll(std::string(phrase), "\n", "\\n");
}

std::string UnescapeLineBreaks(std::string_view phrase) {
  return ReplaceAll(std::string(phrase), "\\n", "\n");
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    // For example, "a中😀" counts 1 + 1 + 2 = 4 units.
    if ((c & 0xC0) != 0x80) ++units;  // a sequence's first byte
    if ((c & 0xF8) == 0xF0) ++units;  // four-byte sequences need a surrogate pair
  }
  return units;
}

PhraseCheck CheckPhraseInput(std::string_view abbreviation_text, std::string_view phrase_text,
                             int selected_index) {
  PhraseCheck check;
  PhraseInput input;
  // Only spaces are trimmed from the abbreviation; inner spaces stay.
  input.abbreviation = Trim(abbreviation_text, " ");
  if (input.abbreviation.empty()) {
    check.error = kMsgAbbrEmpty;
    return check;
  }
  // A lone carriage return is a line break too, and a tab would split the phrase's line in
  // the file into other fields (and lose it at the next reading): it becomes a space.
  std::string phrase = ReplaceAll(std::string(phrase_text), "\r\n", "\n");
  std::replace(phrase.begin(), phrase.end(), '\r', '\n');
  std::replace(phrase.begin(), phrase.end(), '\t', ' ');
  // Spaces are trimmed first, then line breaks, so " \nx\n " becomes "x", while breaks inside the
  // phrase stay.
  input.phrase = Trim(Trim(phrase, " "), "\n");
  if (input.phrase.empty()) {
    check.error = kMsgPhraseEmpty;
    return check;
  }
  if (Utf16Length(input.phrase) > kMaxPhraseUnits) {
    check.error = kMsgPhraseTooLong;
    return check;
  }
  // The index is 0-based, so no selection (-1) gives 0 and an error. Anything past 9 falls back to
  // 1.
  input.position = selected_index + 1;
  if (input.position < 1) {
    check.error = kMsgChoosePosition;
    return check;
  }
  if (input.position > 9) input.position = 1;
  check.input = std::move(input);
  return check;
}

void SetPhraseEnabled(PhraseRecord& record, bool enabled) {
  const int magnitude = std::abs(record.position);
  // The magnitude is kept, so toggling never loses the position: 4 becomes -4 and then 4 again.
  record.position = enabled ? magnitude : -magnitude;
}

bool AllPhrasesEnabled(const std::vector<PhraseRecord>& records) {
  return std::none_of(records.begin(), records.end(),
                      [](const PhraseRecord& r) { return r.position < 0; });
}

// The same 0 or 1 goes to the window integer, if any, and to both settings keys.
void StorePredefinedPhraseWish(config::CustomSettings& default_settings, bool wanted, int* wish) {
  const int value = wanted ? 1 : 0;
  if (wish) *wish = value;
  default_settings.CustomizeInt("tempvar/user_need_sys_phrase", value);
  default_settings.CustomizeInt("switches/@6/reset", value);
}

void CustomPhraseList::Load(const fs::path& user_dir, int predefined_wish) {
  records_ = ReadUserPhrases(user_dir);
  predefined_wanted_ = predefined_wish != 0;
}

void CustomPhraseList::Add(const PhraseInput& input) {
  // Line breaks are escaped as backslash-n so the phrase stays on one line in the file.
  records_.push_back({input.abbreviation, EscapeLineBreaks(input.phrase), input.position});
}

PhraseInput CustomPhraseList::EditInput(std::size_t row) const {
  // at() throws std::out_of_range for a bad row, so callers check the range first.
  const PhraseRecord& r = records_.at(row);
  return {r.abbreviation, UnescapeLineBreaks(r.phrase), std::abs(r.position)};
}

void CustomPhraseList::ApplyEdit(std::size_t row, const PhraseInput& input) {
  PhraseRecord& r = records_.at(row);
  // The enabled state comes from the old record, because the editor works only with positive
  // positions.
  const bool enabled = r.position > 0;
  r.abbreviation = input.abbreviation;
  r.phrase = EscapeLineBreaks(input.phrase);
  r.position = enabled ? input.position : -input.position;
}

void CustomPhraseList::Remove(std::size_t row) {
  if (row < records_.size()) records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(row));
}

void CustomPhraseList::SetEnabled(std::size_t row, bool enabled) {
  if (row < records_.size()) SetPhraseEnabled(records_[row], enabled);
}

void CustomPhraseList::SetAllEnabled(bool enabled) {
  for (auto& r : records_) SetPhraseEnabled(r, enabled);
}

void CustomPhraseList::RestoreDefaults() {
  records_.clear();
  predefined_wanted_ = true;
}

bool CustomPhraseList::Confirm(const fs::path& user_dir, config::CustomSettings& default_settings,
                               int* wish) const {
  // The wish is stored before the file is written, so it stays stored even when the write then
  // fails.
  StorePredefinedPhraseWish(default_settings, predefined_wanted_, wish);
  return WriteUserPhrases(user_dir, records_);
}

void RestoreSystemWords(const fs::path& user_dir, void* owner) {
  using platform::MbButtons;
  using platform::MbIcon;
  if (platform::ShowMessage(kMsgConfirmRestoreWords, "", MbIcon::kQuestion, MbButtons::kOkCancel,
                            owner) != platform::MbResult::kOk) {
    return;
  }
  vexo::Client client;
  if (client.Connect()) client.StartMaintenance();
  std::error_code ec;
  // The filter file is removed whether or not the connection succeeded. The error code absorbs
  // failures, and a missing file is no error.
  fs::remove(user_dir / kSystemWordFilterFile, ec);
  if (client.Connect()) client.EndMaintenance();
  client.Close();
  platform::ShowMessage(kMsgWordsRestored, "", MbIcon::kInformation, MbButtons::kOk, owner);
}

}  // namespace dictionaries
