// The conversation between the settings window and its preview engine, a child process
// that types with the pending settings: one JSON object per line in each direction, every
// request answered by exactly one reply, in order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace preview {

// A line longer than this is refused (the customisation files are small; the phrase file
// travels by name, not by content).
inline constexpr std::size_t kMaxLineBytes = 8u << 20;

// A customisation file as the window would save it now: its file name in the user data
// folder ("pinyin.custom.yaml") and its text.
struct CustomFile {
  std::string name;
  std::string text;
  bool operator==(const CustomFile&) const = default;
};

struct Request {
  enum class Op { kOpen, kApply, kKey, kKeys, kSelect, kClear, kSchema, kQuit };
  Op op = Op::kClear;
  long id = 0;
  // kOpen: the user's folder (copied, never written), the scratch folder to work in, the
  // engine's shared data; with `keep_deployed` the copy's compiled data is used as it is
  // (a deployment runs only when there is none).
  std::string user_dir, scratch_dir, shared_dir;
  bool keep_deployed = false;
  // kOpen, kApply: the pending customisation files.
  std::vector<CustomFile> files;
  // kKey: a key as the engine takes it (X keysym and modifier mask).
  int code = 0;
  int mask = 0;
  // kKeys: keys in the engine's key-sequence notation; kSchema: a schema id.
  std::string text;
  // kSelect: a candidate of the current page.
  int index = 0;
};

const char* OpName(Request::Op op);
std::string EncodeRequest(const Request& request);  // one line with its '\n'
// Nothing, with the reason in `error`, for a line that is not a well-formed request.
std::optional<Request> DecodeRequest(std::string_view line, std::string* error);

struct Candidate {
  std::string text;
  std::string comment;
};

// What the preview shows after a request.
struct Snapshot {
  long id = 0;
  Request::Op op = Request::Op::kClear;
  bool ok = true;
  std::string error;   // why the request failed
  bool taken = false;  // kKey: the engine took the key
  std::string schema_id, schema_name;
  std::vector<std::pair<std::string, std::string>> schemas;  // id and name of each schema
  std::string preedit;
  int cursor = 0;                     // byte offset into preedit
  std::vector<Candidate> candidates;  // the current page
  int page = 0;
  bool last_page = true;
  int highlighted = 0;
  std::string commit;  // text committed by this request
  bool ascii_mode = false;
  // kOpen, kApply: whether something was compiled, how long the compilation took and how
  // long until the session was ready again, and the engine's error lines.
  bool deployed = false;
  double deploy_ms = 0;
  double ready_ms = 0;
  std::vector<std::string> deploy_errors;
};

std::string EncodeSnapshot(const Snapshot& snapshot);  // one line with its '\n'
std::optional<Snapshot> DecodeSnapshot(std::string_view line, std::string* error);

// Cuts a byte stream into lines of at most kMaxLineBytes; a longer line is dropped whole
// and counted.
class LineBuffer {
 public:
  void Append(const char* data, std::size_t size);
  std::optional<std::string> Next();
  std::size_t dropped() const { return dropped_; }

 private:
  std::string buffer_;
  bool skipping_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace preview
