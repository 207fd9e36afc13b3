/*
 * Turns the protocol's requests and replies into single JSON lines with rapidjson and reads them
 * back, and cuts incoming bytes into lines. Encoders write each member through small Writer
 * helpers and end the text with a newline. The writer escapes newlines inside strings, so each
 * message stays on one line. Decoders parse a line into a Document and require a known "op". They
 * then read, through Reader, every member they know, whatever the op: missing members keep their
 * defaults, and the first wrongly typed member fails the whole line. kOps is the one table used in
 * both directions between ops and their names.
 */
#include "preview/protocol.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <functional>

namespace preview {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
using rapidjson::Value;

// The count of 8 matches the enumerators of Request::Op. A value left out would encode as an empty
// name and then fail to decode.
constexpr std::array<std::pair<Request::Op, const char*>, 8> kOps = {{
    {Request::Op::kOpen, "open"},
    {Request::Op::kApply, "apply"},
    {Request::Op::kKey, "key"},
    {Request::Op::kKeys, "keys"},
    {Request::Op::kSelect, "select"},
    {Request::Op::kClear, "clear"},
    {Request::Op::kSchema, "schema"},
    {Request::Op::kQuit, "quit"},
}};

std::optional<Request::Op> OpFromName(std::string_view name) {
  for (const auto& [op, text] : kOps) {
    if (name == text) return op;
  }
  return std::nullopt;
}

void Key(Writer& w, const char* key) { w.Key(key); }
// Writes with an explicit length, so strings holding NUL bytes are kept whole.
void Str(Writer& w, const char* key, const std::string& value) {
  w.Key(key);
  w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}
// Ids travel as 64-bit integers; int fields are widened to long first.
void Int(Writer& w, const char* key, long value) {
  w.Key(key);
  w.Int64(value);
}
void Bool(Writer& w, const char* key, bool value) {
  w.Key(key);
  w.Bool(value);
}

// The trailing newline is the message boundary that LineBuffer cuts at.
std::string Finish(rapidjson::StringBuffer& buffer) {
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// Readers that leave the output alone when the member is missing and fail when it has
// another type.
class Reader {
 public:
  // The reader keeps a reference, so the parsed document must outlive it.
  explicit Reader(const Value& object) : object_(object) {}
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Copied with the stored length, so embedded NUL bytes survive.
  void Get(const char* key, std::string* out) {
    Take(key, out, &Value::IsString,
         [](const Value& v) { return std::string(v.GetString(), v.GetStringLength()); });
  }
  // IsInt64 and IsInt reject non-integers and numbers outside the type's range. An out-of-range or
  // fractional value therefore fails the line rather than being truncated.
  void Get(const char* key, long* out) { Take(key, out, &Value::IsInt64, &Value::GetInt64); }
  void Get(const char* key, int* out) { Take(key, out, &Value::IsInt, &Value::GetInt); }
  void Get(const char* key, bool* out) { Take(key, out, &Value::IsBool, &Value::GetBool); }
  // Any number is accepted for a double, so a whole number such as 12 reads as 12.0.
  void Get(const char* key, double* out) { Take(key, out, &Value::IsNumber, &Value::GetDouble); }
  // A list of objects, each read by `each`.
  template <class F>
  void List(const char* key, F each) {
    const Value* v = Find(key);
    if (!v) return;
    // A non-array member or any non-object element fails the list. The first error inside an
    // element stops the walk and becomes the outer error.
    if (!v->IsArray()) return Fail(key);
    for (const Value& element : v->GetArray()) {
      if (!element.IsObject()) return Fail(key);
      Reader inner(element);
      each(inner);
      if (inner.failed()) {
        error_ = inner.error();
        return;
      }
    }
  }
  void Strings(const char* key, std::vector<std::string>* out) {
    const Value* v = Find(key);
    if (!v) return;
    if (!v->IsArray()) return Fail(key);
    for (const Value& element : v->GetArray()) {
      // Stops at the first non-string element; the elements before it stay in `out`.
      if (!element.IsString()) return Fail(key);
      out->emplace_back(element.GetString(), element.GetStringLength());
    }
  }
  void Fail(const char* key) {
    // Only the first error is kept, so the message names the earliest bad member.
    if (error_.empty()) error_ = std::string("wrong type of \"") + key + "\"";
  }

 private:
  // Reads the member with `as` when `is` accepts its type.
  template <class T, class Is, class As>
  void Take(const char* key, T* out, Is is, As as) {
    const Value* v = Find(key);
    if (!v) return;
    // std::invoke lets member-function pointers and lambdas serve alike as `is` and `as`.
    if (!std::invoke(is, *v)) return Fail(key);
    *out = static_cast<T>(std::invoke(as, *v));
  }
  const Value* Find(const char* key) const {
    auto it = object_.FindMember(key);
    return it == object_.MemberEnd() ? nullptr : &it->value;
  }
  const Value& object_;
  std::string error_;
};

bool Parse(std::string_view line, rapidjson::Document* doc, std::string* error) {
  // The size check comes before parsing, so an oversized line is refused without building a
  // document.
  if (line.size() > kMaxLineBytes) {
    *error = "line too long";
    return false;
  }
  // Parsed with the given length, so the view need not end in a NUL.
  doc->Parse(line.data(), line.size());
  if (doc->HasParseError()) {
    *error = std::string("not JSON: ") + rapidjson::GetParseError_En(doc->GetParseError());
    return false;
  }
  if (!doc->IsObject()) {
    *error = "not a JSON object";
    return false;
  }
  return true;
}

std::optional<Request::Op> ReadOp(Reader& r, std::string* error) {
  std::string name;
  r.Get("op", &name);
  auto op = OpFromName(name);
  // A missing op leaves `name` empty, which matches no entry and gives the unknown-op message; a
  // wrongly typed op reports the type error instead.
  if (!op) *error = r.failed() ? r.error() : "unknown op \"" + name + "\"";
  return op;
}

}  // namespace

const char* OpName(Request::Op op) {
  for (const auto& [known, text] : kOps) {
    if (known == op) return text;
  }
  // Values not listed in kOps get an empty name.
  return "";
}

std::string EncodeRequest(const Request& q) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  Str(w, "op", OpName(q.op));
  Int(w, "id", q.id);
  // Only the members of the op are written; kOpen falls through to write its files the way kApply
  // does.
  switch (q.op) {
    case Request::Op::kOpen:
      Str(w, "user", q.user_dir);
      Str(w, "scratch", q.scratch_dir);
      Str(w, "shared", q.shared_dir);
      Bool(w, "keep_deployed", q.keep_deployed);
      [[fallthrough]];
    case Request::Op::kApply:
      Key(w, "files");
      w.StartArray();
      for (const CustomFile& file : q.files) {
        w.StartObject();
        Str(w, "name", file.name);
        Str(w, "text", file.text);
        w.EndObject();
      }
      w.EndArray();
      break;
    case Request::Op::kKey:
      Int(w, "code", q.code);
      Int(w, "mask", q.mask);
      break;
    case Request::Op::kKeys:
    case Request::Op::kSchema:
      Str(w, "text", q.text);
      break;
    case Request::Op::kSelect:
      Int(w, "index", q.index);
      break;
    case Request::Op::kClear:
    case Request::Op::kQuit:
      break;
  }
  w.EndObject();
  return Finish(buffer);
}

std::optional<Request> DecodeRequest(std::string_view line, std::string* error) {
  rapidjson::Document doc;
  if (!Parse(line, &doc, error)) return std::nullopt;
  Reader r(doc);
  Request q;
  // The op is read first and is the only required member. Every other member is read whatever the
  // op, so extra members are accepted and missing ones keep Request's defaults.
  auto op = ReadOp(r, error);
  if (!op) return std::nullopt;
  q.op = *op;
  r.Get("id", &q.id);
  r.Get("user", &q.user_dir);
  r.Get("scratch", &q.scratch_dir);
  r.Get("shared", &q.shared_dir);
  r.Get("keep_deployed", &q.keep_deployed);
  // Each element becomes a CustomFile; a missing name or text leaves that field empty.
  r.List("files", [&q](Reader& file) {
    CustomFile f;
    file.Get("name", &f.name);
    file.Get("text", &f.text);
    q.files.push_back(std::move(f));
  });
  r.Get("code", &q.code);
  r.Get("mask", &q.mask);
  r.Get("text", &q.text);
  r.Get("index", &q.index);
  // One wrong type anywhere rejects the whole request.
  if (r.failed()) {
    *error = r.error();
    return std::nullopt;
  }
  return q;
}

std::string EncodeSnapshot(const Snapshot& s) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  // Every member is written on every reply, defaults included, so the decoder sees the full state.
  Int(w, "id", s.id);
  Str(w, "op", OpName(s.op));
  Bool(w, "ok", s.ok);
  Str(w, "error", s.error);
  Bool(w, "taken", s.taken);
  Str(w, "schema", s.schema_id);
  Str(w, "schema_name", s.schema_name);
  Key(w, "schemas");
  w.StartArray();
  for (const auto& [id, name] : s.schemas) {
    w.StartObject();
    Str(w, "id", id);
    Str(w, "name", name);
    w.EndObject();
  }
  w.EndArray();
  Str(w, "preedit", s.preedit);
  Int(w, "cursor", s.cursor);
  Key(w, "candidates");
  w.StartArray();
  for (const Candidate& c : s.candidates) {
    w.StartObject();
    Str(w, "text", c.text);
    Str(w, "comment", c.comment);
    w.EndObject();
  }
  w.EndArray();
  Int(w, "page", s.page);
  Bool(w, "last_page", s.last_page);
  Int(w, "highlighted", s.highlighted);
  Str(w, "commit", s.commit);
  Bool(w, "ascii_mode", s.ascii_mode);
  Bool(w, "deployed", s.deployed);
  w.Key("deploy_ms");
  w.Double(s.deploy_ms);
  w.Key("ready_ms");
  w.Double(s.ready_ms);
  Key(w, "deploy_errors");
  w.StartArray();
  for (const std::string& line : s.deploy_errors) {
    w.String(line.data(), static_cast<rapidjson::SizeType>(line.size()));
  }
  w.EndArray();
  w.EndObject();
  return Finish(buffer);
}

std::optional<Snapshot> DecodeSnapshot(std::string_view line, std::string* error) {
  rapidjson::Document doc;
  if (!Parse(line, &doc, error)) return std::nullopt;
  Reader r(doc);
  Snapshot s;
  // Missing members keep Snapshot's defaults: a reply without "ok" reads as a success, and one
  // without "last_page" reads as the last page.
  auto op = ReadOp(r, error);
  if (!op) return std::nullopt;
  s.op = *op;
  r.Get("id", &s.id);
  r.Get("ok", &s.ok);
  r.Get("error", &s.error);
  r.Get("taken", &s.taken);
  r.Get("schema", &s.schema_id);
  r.Get("schema_name", &s.schema_name);
  r.List("schemas", [&s](Reader& item) {
    std::pair<std::string, std::string> schema;
    item.Get("id", &schema.first);
    item.Get("name", &schema.second);
    s.schemas.push_back(std::move(schema));
  });
  r.Get("preedit", &s.preedit);
  r.Get("cursor", &s.cursor);
  r.List("candidates", [&s](Reader& item) {
    Candidate c;
    item.Get("text", &c.text);
    item.Get("comment", &c.comment);
    s.candidates.push_back(std::move(c));
  });
  r.Get("page", &s.page);
  r.Get("last_page", &s.last_page);
  r.Get("highlighted", &s.highlighted);
  r.Get("commit", &s.commit);
  r.Get("ascii_mode", &s.ascii_mode);
  r.Get("deployed", &s.deployed);
  r.Get("deploy_ms", &s.deploy_ms);
  r.Get("ready_ms", &s.ready_ms);
  r.Strings("deploy_errors", &s.deploy_errors);
  if (r.failed()) {
    *error = r.error();
    return std::nullopt;
  }
  return s;
}

void LineBuffer::Append(const char* data, std::size_t size) { buffer_.append(data, size); }

// Returns the next complete line without its newline, or nothing until one has arrived.
std::optional<std::string> LineBuffer::Next() {
  for (;;) {
    std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
      // Example: with no newline yet and more than kMaxLineBytes held, the bytes are discarded and
      // the line is counted once. skipping_ then makes the next newline end that line without
      // returning it, however its pieces arrive later.
      if (buffer_.size() > kMaxLineBytes) {
        // Too long already: drop what came and everything up to the line's end.
        if (!skipping_) ++dropped_;
        skipping_ = true;
        buffer_.clear();
      }
      return std::nullopt;
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    // The rest of a line already counted as dropped is discarded without counting it again.
    if (skipping_) {
      skipping_ = false;
      continue;
    }
    // A complete line can also exceed the limit when its newline arrived before Next saw the
    // buffer over the limit. Such a line is counted and skipped here.
    if (line.size() > kMaxLineBytes) {
      ++dropped_;
      continue;
    }
    return line;
  }
}

}  // namespace preview
