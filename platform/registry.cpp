/*
 * Keeps a registry-like tree of keys and typed values in memory and stores each hive as a text
 * file in the user's config folder. RegistryHive holds the tree, with key and value names matched
 * regardless of ASCII case. Serialize writes it as bracketed key lines followed by name=type:data
 * lines, and Parse reads that text back. Registry maps each Hive to its file, guarded by a lock
 * file beside it. Read takes a shared lock; Edit takes an exclusive one, loads the file, applies a
 * change and rewrites the whole file.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/paths.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Values

RegValue RegValue::Sz(std::string value) {
  RegValue v;
  v.type = RegType::kSz;
  v.text = std::move(value);
  return v;
}

RegValue RegValue::ExpandSz(std::string value) {
  RegValue v;
  v.type = RegType::kExpandSz;
  v.text = std::move(value);
  return v;
}

RegValue RegValue::Dword(std::uint32_t value) {
  RegValue v;
  v.type = RegType::kDword;
  v.dword = value;
  return v;
}

RegValue RegValue::Binary(std::vector<std::uint8_t> value) {
  RegValue v;
  v.type = RegType::kBinary;
  v.binary = std::move(value);
  return v;
}

RegValue RegValue::MultiSz(std::vector<std::string> value) {
  RegValue v;
  v.type = RegType::kMultiSz;
  v.strings = std::move(value);
  return v;
}

// Only the member that matches `type` is compared; a leftover `dword` in a kSz value, for example,
// does not count.
bool RegValue::operator==(const RegValue& other) const {
  if (type != other.type) return false;
  switch (type) {
    case RegType::kSz:
    case RegType::kExpandSz:
      return text == other.text;
    case RegType::kDword:
      return dword == other.dword;
    case RegType::kBinary:
      return binary == other.binary;
    case RegType::kMultiSz:
      return strings == other.strings;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// The tree

struct RegistryHive::Key {
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key();

  // Keeps the spelling the key was first created with; SubKeyNames and Serialize give that
  // spelling back.
  std::string name;
  // A vector, so values are listed and written in the order they were first set; lookups scan it
  // with SameName.
  std::vector<std::pair<std::string, RegValue>> values;
  // Folded keys make "Foo" and "FOO" the same child, and the map lists subkeys alphabetically by
  // folded name.
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // keyed by the folded name
};

// Subtrees are taken apart from a work list rather than by nested destructors, so no tree
// depth reaches the stack.
RegistryHive::Key::~Key() {
  std::vector<std::unique_ptr<Key>> pending;
  auto detach_children = [&pending](Key& key) {
    // Each child is moved out before the map is cleared, so a Key destroyed in this loop has no
    // children and its own destructor does no further work.
    for (auto& [folded, child] : key.subkeys) pending.push_back(std::move(child));
    key.subkeys.clear();
  };
  detach_children(*this);
  while (!pending.empty()) {
    std::unique_ptr<Key> key = std::move(pending.back());
    pending.pop_back();
    detach_children(*key);
  }  // `key` goes here, childless
}

namespace {

// Only ASCII A to Z are lowered; every other byte compares exactly.
std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  // Fold never changes length, so testing size first only skips folding when the answer is already
  // false.
  return a.size() == b.size() && Fold(a) == Fold(b);
}

// The components of a key path, or nothing when it is more than kMaxKeyDepth levels deep.
std::optional<std::vector<std::string_view>> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Empty components are skipped, so a doubled, leading or trailing backslash adds no level. An
  // empty path gives no parts, which FindKey takes as the root.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      // Checked before pushing, so exactly kMaxKeyDepth parts succeed and one more fails.
      if (parts.size() == RegistryHive::kMaxKeyDepth) return std::nullopt;
      parts.push_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

using Key = RegistryHive::Key;

// Key names stand bare between brackets, one key per line of the hive file; a control byte
// in a name would make the whole file unreadable, so such names are refused.
bool UsableKeyPath(std::string_view path) {
  // CreateKey and SetValue call this before creating anything; lookups do not.
  return std::none_of(path.begin(), path.end(),
                      [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

const Key* FindKey(const Key* root, std::string_view path) {
  auto parts = SplitPath(path);
  if (!parts) return nullptr;  // no key is that deep
  const Key* key = root;
  for (auto part : *parts) {
    // Each component is folded before lookup, so the caller's case never matters.
    auto it = key->subkeys.find(Fold(part));
    if (it == key->subkeys.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

// Nullptr when the path is deeper than a key may be.
Key* FindOrCreateKey(Key* root, std::string_view path) {
  auto parts = SplitPath(path);
  if (!parts) return nullptr;
  Key* key = root;
  for (auto part : *parts) {
    // operator[] inserts an empty slot for a new folded name, which is filled at once; an existing
    // key keeps its first spelling.
    auto& slot = key->subkeys[Fold(part)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = std::string(part);
    }
    key = slot.get();
  }
  return key;
}

// Quoted strings escape backslash, quote and control bytes; other bytes stand as they are.
void WriteQuoted(std::ostream& out, std::string_view text) {
  out << '"';
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        out << "\\\\";
        break;
      case '"':
        out << "\\\"";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      default:
        // Other control bytes become \x and two lowercase hex digits, so byte 1 is written as
        // \x01; bytes from 0x80 up pass through unchanged.
        if (c < 0x20 || c == 0x7f) {
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out << buf;
        } else {
          out << static_cast<char>(c);
        }
    }
  }
  out << '"';
}

bool HexDigit(char h, unsigned& value) {
  if (h >= '0' && h <= '9')
    value = static_cast<unsigned>(h - '0');
  else if (h >= 'a' && h <= 'f')
    value = static_cast<unsigned>(h - 'a' + 10);
  else if (h >= 'A' && h <= 'F')
    value = static_cast<unsigned>(h - 'A' + 10);
  else
    return false;
  return true;
}

bool ReadQuoted(std::string_view line, size_t& pos, std::string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < line.size()) {
    char c = line[pos++];
    // An unescaped quote ends the string and leaves `pos` just past it; reaching the end of the
    // line first returns false.
    if (c == '"') return true;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (pos >= line.size()) return false;
    char e = line[pos++];
    switch (e) {
      case '\\':
        out.push_back('\\');
        break;
      case '"':
        out.push_back('"');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'x': {
        unsigned hi, lo;
        if (pos + 2 > line.size() || !HexDigit(line[pos], hi) || !HexDigit(line[pos + 1], lo)) {
          return false;
        }
        pos += 2;
        // Two hex digits make one byte: \x1f gives 1*16 + 15 = 31.
        out.push_back(static_cast<char>(hi << 4 | lo));
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

void WriteValue(std::ostream& out, const std::string& name, const RegValue& value) {
  // The empty name, the key's default value, is written as a bare @; ParseValue maps @ back to the
  // empty name.
  if (name.empty())
    out << '@';
  else
    WriteQuoted(out, name);
  out << '=';
  switch (value.type) {
    case RegType::kSz:
      out << "sz:";
      WriteQuoted(out, value.text);
      break;
    case RegType::kExpandSz:
      out << "expand_sz:";
      WriteQuoted(out, value.text);
      break;
    case RegType::kDword: {
      char buf[9];
      // Always eight hex digits, so 255 is written as 000000ff, which is exactly what ParseValue
      // requires.
      std::snprintf(buf, sizeof buf, "%08x", value.dword);
      out << "dword:" << buf;
      break;
    }
    case RegType::kBinary: {
      out << "hex:";
      for (size_t i = 0; i < value.binary.size(); ++i) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", value.binary[i]);
        // Bytes are comma-separated with no trailing comma: {1, 171} becomes hex:01,ab, and an
        // empty vector writes just hex:.
        out << (i ? "," : "") << buf;
      }
      break;
    }
    case RegType::kMultiSz:
      out << "multi_sz:";
      for (size_t i = 0; i < value.strings.size(); ++i) {
        if (i) out << ',';
        WriteQuoted(out, value.strings[i]);
      }
      break;
  }
  out << '\n';
}

// Writes every key in depth-first order, each with its full path, from a work list: the
// depth of the tree never reaches the stack.
void WriteTree(std::ostream& out, const Key& root) {
  struct Frame {
    const Key* key;
    size_t path_length;  // of `path` with this key's name
  };
  std::string path;
  // Each frame records the length of `path` at its parent, so popping a sibling first cuts `path`
  // back to that length.
  std::vector<Frame> pending{{&root, 0}};
  while (!pending.empty()) {
    Frame frame = pending.back();
    pending.pop_back();
    path.resize(frame.path_length);
    const Key& key = *frame.key;
    if (&key != &root) {
      if (!path.empty()) path += '\\';
      path += key.name;
    }
    // The root gets a section only when it holds values, and then as []. Every other key gets a
    // section even when empty, so empty keys survive a save and load.
    if (!path.empty() || !key.values.empty()) {
      out << '\n' << '[' << path << "]\n";
      for (const auto& [name, value] : key.values) WriteValue(out, name, value);
    }
    // Pushed in reverse so that subkeys come out in their alphabetical order.
    for (auto it = key.subkeys.rbegin(); it != key.subkeys.rend(); ++it) {
      // Reverse push order: with subkeys a and b, the stack pops a first.
      pending.push_back({it->second.get(), path.size()});
    }
  }
}

bool ParseValue(std::string_view line, std::string& name, RegValue& value) {
  size_t pos = 0;
  // A value line is @ or a quoted name, then '=', a type word, a colon and the data.
  if (line.starts_with("@")) {
    name.clear();
    pos = 1;
  } else if (!ReadQuoted(line, pos, name)) {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  size_t colon = line.find(':', pos);
  if (colon == std::string_view::npos) return false;
  std::string_view type = line.substr(pos, colon - pos);
  pos = colon + 1;
  std::string_view rest = line.substr(pos);
  if (type == "sz" || type == "expand_sz") {
    value.type = type == "sz" ? RegType::kSz : RegType::kExpandSz;
    if (!ReadQuoted(line, pos, value.text)) return false;
    // Any text after the closing quote makes the line malformed.
    return pos == line.size();
  }
  if (type == "dword") {
    // Exactly eight hex digits, so the number always fits in 32 bits.
    if (rest.size() != 8) return false;
    std::uint32_t number = 0;
    for (char h : rest) {
      unsigned digit;
      if (!HexDigit(h, digit)) return false;
      number = (number << 4) | digit;
    }
    value.type = RegType::kDword;
    value.dword = number;
    return true;
  }
  if (type == "hex") {
    value.type = RegType::kBinary;
    value.binary.clear();
    size_t i = 0;
    while (i < rest.size()) {
      unsigned hi, lo;
      if (i + 2 > rest.size() || !HexDigit(rest[i], hi) || !HexDigit(rest[i + 1], lo)) return false;
      value.binary.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
      i += 2;
      if (i < rest.size()) {
        // A comma must separate pairs and may not end the line: "01,ab" parses, while "01ab" and
        // "01," do not.
        if (rest[i] != ',' || i + 1 == rest.size()) return false;
        ++i;
      }
    }
    return true;
  }
  if (type == "multi_sz") {
    value.type = RegType::kMultiSz;
    value.strings.clear();
    // An empty list after multi_sz: gives no strings; each item must be quoted, with commas only
    // between items.
    while (pos < line.size()) {
      std::string item;
      if (!ReadQuoted(line, pos, item)) return false;
      value.strings.push_back(std::move(item));
      if (pos < line.size()) {
        if (line[pos] != ',' || pos + 1 == line.size()) return false;
        ++pos;
      }
    }
    return true;
  }
  return false;
}

void SetValueIn(Key* key, std::string_view name, const RegValue& value) {
  for (auto& [existing, stored] : key->values) {
    // An existing name in any case is overwritten in place, keeping its first spelling and
    // position.
    if (SameName(existing, name)) {
      stored = value;
      return;
    }
  }
  key->values.emplace_back(std::string(name), value);
}

}  // namespace

RegistryHive::RegistryHive() : root_(std::make_unique<Key>()) {}
RegistryHive::~RegistryHive() = default;
RegistryHive::RegistryHive(RegistryHive&&) noexcept = default;
RegistryHive& RegistryHive::operator=(RegistryHive&&) noexcept = default;

// An empty path names the root, which always exists.
bool RegistryHive::KeyExists(std::string_view key) const { return FindKey(root_.get(), key); }

bool RegistryHive::CreateKey(std::string_view key) {
  if (!UsableKeyPath(key)) return false;
  return FindOrCreateKey(root_.get(), key) != nullptr;
}

bool RegistryHive::DeleteTree(std::string_view key) {
  auto parts = SplitPath(key);
  // An empty path would name the root, which cannot be deleted.
  if (!parts || parts->empty()) return false;
  Key* parent = root_.get();
  for (size_t i = 0; i + 1 < parts->size(); ++i) {
    auto it = parent->subkeys.find(Fold((*parts)[i]));
    if (it == parent->subkeys.end()) return false;
    parent = it->second.get();
  }
  // Erasing the unique_ptr frees the whole subtree through Key's destructor.
  return parent->subkeys.erase(Fold(parts->back())) > 0;
}

std::optional<RegValue> RegistryHive::GetValue(std::string_view key, std::string_view name) const {
  const Key* k = FindKey(root_.get(), key);
  if (!k) return std::nullopt;
  for (const auto& [existing, value] : k->values) {
    if (SameName(existing, name)) return value;
  }
  return std::nullopt;
}

bool RegistryHive::SetValue(std::string_view key, std::string_view name, const RegValue& value) {
  if (!UsableKeyPath(key)) return false;
  Key* k = FindOrCreateKey(root_.get(), key);
  if (!k) return false;
  SetValueIn(k, name, value);
  return true;
}

bool RegistryHive::DeleteValue(std::string_view key, std::string_view name) {
  // FindKey only returns a const pointer; the key belongs to this non-const hive and is changed
  // through the cast.
  Key* k = const_cast<Key*>(FindKey(root_.get(), key));
  if (!k) return false;
  auto it = std::find_if(k->values.begin(), k->values.end(),
                         [&](const auto& entry) { return SameName(entry.first, name); });
  if (it == k->values.end()) return false;
  k->values.erase(it);
  return true;
}

std::vector<std::string> RegistryHive::SubKeyNames(std::string_view key) const {
  std::vector<std::string> names;
  if (const Key* k = FindKey(root_.get(), key)) {
    for (const auto& [folded, child] : k->subkeys) names.push_back(child->name);
  }
  return names;
}

std::vector<std::pair<std::string, RegValue>> RegistryHive::Values(std::string_view key) const {
  // Returns a copy in stored order; an unknown key gives an empty list, just as a key with no
  // values does.
  if (const Key* k = FindKey(root_.get(), key)) return k->values;
  return {};
}

std::string RegistryHive::Serialize(Hive hive) const {
  std::ostringstream out;
  out << "; TovirInput registry hive " << Registry::HiveName(hive) << "\n";
  WriteTree(out, *root_);
  return out.str();
}

bool RegistryHive::Parse(std::string_view text, std::string* error) {
  // Builds into a separate tree so that `root_` is replaced only after every line parses.
  auto fresh = std::make_unique<Key>();
  Key* current = nullptr;
  size_t line_number = 0;
  size_t start = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(line_number) + ": " + what;
    // On failure the hive is left empty, not as it was before the call.
    root_ = std::make_unique<Key>();
    return false;
  };
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    // Accepts CRLF line ends; lines starting with ; are comments, such as the header Serialize
    // writes.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // The text between the brackets is a key path; a section repeated later adds its values to
      // the same key.
      if (line.back() != ']') return fail("unterminated key name");
      current = FindOrCreateKey(fresh.get(), line.substr(1, line.size() - 2));
      if (!current) return fail("key more than " + std::to_string(kMaxKeyDepth) + " levels deep");
      continue;
    }
    if (!current) return fail("value outside of a key");
    std::string name;
    RegValue value;
    if (!ParseValue(line, name, value)) return fail("malformed value");
    // A duplicate name in any case keeps the later value.
    SetValueIn(current, name, value);
  }
  root_ = std::move(fresh);
  return true;
}

// ---------------------------------------------------------------------------------------
// Files

Registry::Registry(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path Registry::DefaultFolder() {
  auto config = ConfigHome();
  if (config.empty()) return {};
  // With no config folder the empty path is returned, and Read and Edit then do nothing.
  return config / "TovirInput" / "registry";
}

Registry Registry::Default() { return Registry(DefaultFolder()); }

// Also names the hive file: kLocalMachine is stored in HKEY_LOCAL_MACHINE.reg.
const char* Registry::HiveName(Hive hive) {
  switch (hive) {
    case Hive::kCurrentUser:
      return "HKEY_CURRENT_USER";
    case Hive::kLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case Hive::kClassesRoot:
      return "HKEY_CLASSES_ROOT";
  }
  return "";
}

std::filesystem::path Registry::HiveFile(Hive hive) const {
  return folder_ / (std::string(HiveName(hive)) + ".reg");
}

namespace {

enum class LoadResult { kLoaded, kMissing, kMalformed, kUnreadable };

LoadResult LoadHive(const std::filesystem::path& file, RegistryHive& hive, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // A file that fails to open counts as missing unless it exists; if exists() itself fails, it
    // also counts as missing.
    return std::filesystem::exists(file, ec) ? LoadResult::kUnreadable : LoadResult::kMissing;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The whole file is read at once; a malformed one leaves `hive` empty, because that is what
  // Parse does on failure.
  return hive.Parse(text.str(), error) ? LoadResult::kLoaded : LoadResult::kMalformed;
}

std::filesystem::path LockFile(const std::filesystem::path& file) {
  // The lock is a separate file beside the hive, such as HKEY_CURRENT_USER.reg.lock.
  return file.string() + ".lock";
}

}  // namespace

RegistryHive Registry::Read(Hive hive) const {
  RegistryHive result;
  if (folder_.empty()) return result;
  auto file = HiveFile(hive);
  FileLock lock;
  std::error_code ec;
  // Read never creates the folder; when the folder is absent, no lock is taken and the load finds
  // no file.
  if (std::filesystem::is_directory(folder_, ec)) {
    lock.Lock(LockFile(file), FileLock::Mode::kShared, FileLock::Wait::kBlock);
  }
  std::string error;
  // Missing and unreadable files give an empty tree without a message; only a malformed one is
  // reported, and its values are dropped as well.
  if (LoadHive(file, result, &error) == LoadResult::kMalformed) {
    std::cerr << "registry: " << file.string() << " is malformed (" << error
              << "); its values are ignored\n";
  }
  return result;
}

bool Registry::Edit(Hive hive, const std::function<bool(RegistryHive&)>& change) {
  if (folder_.empty()) return false;
  std::error_code ec;
  // Errors here are not checked; the lock step that follows decides whether the edit goes on.
  std::filesystem::create_directories(folder_, ec);
  auto file = HiveFile(hive);
  FileLock lock;
  if (lock.Lock(LockFile(file), FileLock::Mode::kExclusive, FileLock::Wait::kBlock) !=
      FileLock::Result::kLocked) {
    return false;
  }
  RemoveLeftoverTemporaries(file);  // of saves killed before their rename
  RegistryHive tree;
  std::string error;
  // A missing file starts the edit from an empty tree; a malformed or unreadable file is never
  // overwritten.
  switch (LoadHive(file, tree, &error)) {
    case LoadResult::kLoaded:
    case LoadResult::kMissing:
      break;
    case LoadResult::kMalformed:
      std::cerr << "registry: " << file.string() << " is malformed (" << error
                << "); it is left unchanged\n";
      return false;
    case LoadResult::kUnreadable:
      return false;
  }
  // When the change reports failure, such as DeleteValue on an absent name, nothing is written and
  // Edit returns false.
  if (!change(tree)) return false;
  // The hive is rewritten whole from the tree, so comments and layout of the old file are not
  // kept.
  return WriteFileAtomically(file, tree.Serialize(hive));
}

bool Registry::KeyExists(Hive hive, std::string_view key) const {
  // Each such query reads and parses the whole hive file under a shared lock; several values can
  // instead come from one Read.
  return Read(hive).KeyExists(key);
}

std::optional<RegValue> Registry::GetValue(Hive hive, std::string_view key,
                                           std::string_view name) const {
  return Read(hive).GetValue(key, name);
}

std::vector<std::string> Registry::SubKeyNames(Hive hive, std::string_view key) const {
  return Read(hive).SubKeyNames(key);
}

std::vector<std::pair<std::string, RegValue>> Registry::Values(Hive hive,
                                                               std::string_view key) const {
  return Read(hive).Values(key);
}

bool Registry::CreateKey(Hive hive, std::string_view key) {
  // The lambda captures `key` by reference, which holds because Edit calls it before returning.
  return Edit(hive, [&](RegistryHive& tree) { return tree.CreateKey(key); });
}

bool Registry::SetValue(Hive hive, std::string_view key, std::string_view name,
                        const RegValue& value) {
  return Edit(hive, [&](RegistryHive& tree) { return tree.SetValue(key, name, value); });
}

bool Registry::DeleteValue(Hive hive, std::string_view key, std::string_view name) {
  return Edit(hive, [&](RegistryHive& tree) { return tree.DeleteValue(key, name); });
}

bool Registry::DeleteTree(Hive hive, std::string_view key) {
  return Edit(hive, [&](RegistryHive& tree) { return tree.DeleteTree(key); });
}

}  // namespace platform
