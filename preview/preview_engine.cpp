/*
 * Runs the engine side of the preview protocol. ServePreviewEngine reads request lines from one
 * descriptor, decodes them and hands each one to a single PreviewEngine, then writes one encoded
 * reply per line to the other descriptor. On open, PreviewEngine copies the user folder into the
 * scratch folder, writes the pending customisation files there and drives the engine through
 * config::Engine(). It does not redeploy everything on each update: it records which compiled
 * files were built from changed sources (stale_ and stale_config_files_) and compiles them only
 * when the current schema needs them. Typed actions are kept while a composition is open, so a
 * restarted session can be brought back to the same input.
 */
#include "preview/preview_engine.h"

#include <rime_api.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/engine.h"
#include "config/engine_errors.h"
#include "config/rime_config.h"
#include "deployment/deployer.h"
#include "preview/protocol.h"
#include "preview/scratch_folder.h"

namespace fs = std::filesystem;

namespace preview {
namespace {

using Clock = std::chrono::steady_clock;

// WriteFiles accepts only names ending in this suffix as pending files. The five-byte ".yaml" tail
// is what its resource_id strips.
constexpr const char kCustomSuffix[] = ".custom.yaml";
// Files of the user's folder that dialogs of the settings window write directly; the copy
// takes them again at every update.
constexpr const char* kFollowedUserFiles[] = {"custom_phrase_user.txt"};
constexpr const char kSchemaSuffix[] = ".schema.yaml";

// Elapsed milliseconds on the steady clock, as a fraction; used for deploy_ms and ready_ms.
double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One input action, kept while a composition is open so that it can be typed again into a
// new session after a redeployment.
struct Action {
  // Only the fields of the action's own op matter: code and mask for kKey, text for kKeys, index
  // for kSelect. Perform reads nothing else.
  Request::Op op;
  int code = 0;
  int mask = 0;
  std::string text;
  int index = 0;
};

// Holds all the state of one preview. One instance serves the whole process, and open_ guards
// every request except kOpen.
class PreviewEngine {
 public:
  // The session is destroyed before finalize. Finalize runs only when Open got as far as
  // initialize.
  ~PreviewEngine() {
    if (RimeApi* api = config::Engine(); api && session_) api->destroy_session(session_);
    if (initialized_) config::Engine()->finalize();
  }

  // Every request gets exactly one Snapshot carrying its id and op. A state capture is added
  // whenever the preview is open and a session exists, even after a failed request, so the window
  // always sees the current composition. ready_ms is set only for open and apply, and it times the
  // whole handling, including any compilation.
  Snapshot Handle(const Request& q) {
    const Clock::time_point start = Clock::now();
    Snapshot s;
    // Before a successful open, every other request is answered as failed, quit included;
    // ServePreviewEngine still ends on quit.
    if (q.op != Request::Op::kOpen && !open_) {
      s.ok = false;
      s.error = "the preview is not open";
    } else {
      switch (q.op) {
        case Request::Op::kOpen:
          Open(q, &s);
          break;
        case Request::Op::kApply:
          Apply(q, &s);
          break;
        case Request::Op::kSchema:
          SelectSchema(q.text, &s);
          break;
        case Request::Op::kKey:
        case Request::Op::kKeys:
        case Request::Op::kSelect:
          Input({q.op, q.code, q.mask, q.text, q.index}, &s);
          break;
        case Request::Op::kClear:
          // Dropping the recorded actions keeps a later session restart from typing the cleared
          // input again.
          config::Engine()->clear_composition(session_);
          actions_.clear();
          break;
        case Request::Op::kQuit:
          break;
      }
    }
    if (open_ && session_) Capture(&s);
    s.id = q.id;
    s.op = q.op;
    if (q.op == Request::Op::kOpen || q.op == Request::Op::kApply) {
      s.ready_ms = MillisecondsSince(start);
    }
    return s;
  }

 private:
  void Open(const Request& q, Snapshot* s) {
    // open_ is set only after the engine is initialised, so any failure below leaves the preview
    // closed and later requests refused.
    if (open_) return Fail(s, "the preview is already open");
    if (q.scratch_dir.empty() || q.shared_dir.empty()) return Fail(s, "missing folders");
    scratch_ = q.scratch_dir;
    user_ = q.user_dir;
    shared_ = q.shared_dir;
    std::error_code ec;
    // symlink_status makes a symbolic link fail the directory test even when it points at a
    // directory. An error in either check also fails the open.
    if (!fs::is_directory(fs::symlink_status(scratch_, ec)) || !fs::is_empty(scratch_, ec)) {
      return Fail(s, "the scratch folder is not an empty folder: " + scratch_.string());
    }
    std::string error;
    // A missing or unnamed user folder is not an error; the scratch folder then starts empty.
    if (!user_.empty() && fs::exists(user_, ec) && !CopyUserFolder(user_, scratch_, &error)) {
      return Fail(s, error);
    }
    if (!config::SetupEngine(scratch_.string(), shared_.string())) {
      return Fail(s, "the engine could not be set up");
    }
    std::set<std::string> changed;
    // Pending files are written before deploying, so the first compilation already uses them. On a
    // bad name, WriteFiles has already filled in the reply.
    if (!WriteFiles(q.files, &changed, s)) return;
    SyncFollowedFiles();
    // build/default.yaml is taken as the sign that the copied folder holds compiled data.
    const bool deployed_before = fs::exists(scratch_ / "build" / "default.yaml", ec);
    // Without keep_deployed, or without compiled data, everything is compiled once. Otherwise only
    // the outputs built from the written files are marked stale, and the Ensure below compiles the
    // ones the start schema needs.
    if (!q.keep_deployed || !deployed_before) {
      FullDeployment(s);
    } else if (!changed.empty()) {
      MarkStale(changed);
    }
    config::Engine()->initialize(nullptr);
    initialized_ = true;
    open_ = true;
    schema_ = StartSchema();
    Ensure(schema_, s);
    StartSession();
  }

  void Apply(const Request& q, Snapshot* s) {
    std::set<std::string> changed;
    if (!WriteFiles(q.files, &changed, s)) return;
    // A followed file that changed forces a session restart even when nothing is stale. In that
    // case Ensure compiles nothing and only the session is recreated.
    const bool followed = SyncFollowedFiles();
    if (!changed.empty()) MarkStale(changed);
    // The session holds the compiled files open; it goes before they are rewritten.
    if (NeedsCompiling(schema_) || followed) {
      StopSession();
      Ensure(schema_, s);
      StartSession();
    }
  }

  void SelectSchema(const std::string& id, Snapshot* s) {
    // An id outside the listed schemas is refused, and the current schema stays.
    if (!KnownSchema(id)) return Fail(s, "no schema " + id);
    // Set first, because StartSession selects schema_ in the new session.
    schema_ = id;
    if (NeedsCompiling(id)) {
      StopSession();
      Ensure(id, s);
      StartSession();
    } else {
      config::Engine()->select_schema(session_, id.c_str());
    }
    // The action record is dropped after the switch; on the compiling path, StartSession has
    // already typed it into the new session.
    actions_.clear();
  }

  void Input(const Action& action, Snapshot* s) {
    // Example: typing "n" then "i" during a composition records two actions. Selecting a candidate
    // that commits ends the composition, and the record is emptied. A key the engine did not take
    // is never recorded, so a restart does not replay it.
    const bool taken = Perform(action);
    s->taken = taken;
    // A refused selection fails the request, whereas a refused key only reports taken as false.
    if (action.op == Request::Op::kSelect && !taken) s->ok = false;
    if (Composing()) {
      if (taken) actions_.push_back(action);
    } else {
      actions_.clear();
    }
  }

  bool Perform(const Action& action) {
    RimeApi* api = config::Engine();
    switch (action.op) {
      case Request::Op::kKey:
        return api->process_key(session_, action.code, action.mask);
      case Request::Op::kKeys:
        return api->simulate_key_sequence(session_, action.text.c_str());
      case Request::Op::kSelect:
        // A negative index is refused before it reaches the engine, which takes an unsigned index.
        return action.index >= 0 &&
               api->select_candidate_on_current_page(session_, static_cast<size_t>(action.index));
      // Only the three ops above reach this point from Input or from a replay; any other op is
      // never performed.
      default:
        return false;
    }
  }

  bool Composing() {
    RimeApi* api = config::Engine();
    RIME_STRUCT(RimeStatus, status);
    // When the status cannot be read, the session counts as not composing, which makes Input drop
    // the action record. The status is freed only after a successful read.
    if (!api->get_status(session_, &status)) return false;
    const bool composing = status.is_composing;
    api->free_status(&status);
    return composing;
  }

  static void Fail(Snapshot* s, const std::string& error) {
    s->ok = false;
    s->error = error;
  }

  // Writes the customisation files that changed; `changed` gets their resource ids
  // ("pinyin.custom"), the names the compiled files record their sources by.
  bool WriteFiles(const std::vector<CustomFile>& files, std::set<std::string>* changed,
                  Snapshot* s) {
    for (const CustomFile& file : files) {
      const std::string& name = file.name;
      // All names are checked before any file is written, so a rejected request leaves the scratch
      // folder as it was.
      if (!IsPlainFileName(name) || !name.ends_with(kCustomSuffix)) {
        Fail(s, "not a customisation file name: " + name);
        return false;
      }
    }
    // Example: "pinyin.custom.yaml" gives "pinyin.custom".
    auto resource_id = [](const std::string& name) {
      return name.substr(0, name.size() - 5);  // without ".yaml"
    };
    std::set<std::string> now;
    for (const CustomFile& file : files) {
      now.insert(file.name);
      if (WriteChangedFile(scratch_ / file.name, file.text))
        changed->insert(resource_id(file.name));
    }
    // Every request carries the whole pending set: a file that is no longer pending is the
    // user's own again.
    for (const std::string& name : pending_) {
      // Example: pending_ holds a and b, and the request lists only a. Then b is synced from the
      // user's folder into the scratch folder, and it counts as changed when SyncFile reports a
      // change.
      if (!now.count(name) && SyncFile(UserFile(name), scratch_ / name)) {
        changed->insert(resource_id(name));
      }
    }
    // Replaced only after both passes, so the next request is compared against this request's set.
    pending_ = std::move(now);
    return true;
  }

  // A file of the user's folder; none when there is no user folder.
  fs::path UserFile(const std::string& name) const {
    return user_.empty() ? fs::path() : user_ / name;
  }

  bool SyncFollowedFiles() {
    bool any = false;
    for (const char* name : kFollowedUserFiles) {
      // The call comes before ||, so each followed file is synced even after an earlier one
      // reported a change.
      any = SyncFile(UserFile(name), scratch_ / name) || any;
    }
    return any;
  }

  void FullDeployment(Snapshot* s) {
    const Clock::time_point start = Clock::now();
    config::EngineErrorLog errors;
    deployment::CompileAll();
    Record(s, start, errors.lines());
    // A full compilation covers every schema, so the stale schema ids are dropped.
    stale_.clear();
  }

  // Notes a compilation in the reply. The schema list is read again afterwards.
  void Record(Snapshot* s, Clock::time_point start, const std::vector<std::string>& errors) {
    // The compiled schema list may differ now, so the cache is dropped and Schemas reads it again
    // on its next use.
    schemas_.reset();
    s->deployed = true;
    // Added, not set: one request can compile twice (a full deployment in Open, then Ensure), and
    // both times count.
    s->deploy_ms += MillisecondsSince(start);
    s->deploy_errors.insert(s->deploy_errors.end(), errors.begin(), errors.end());
  }

  // Finds the compiled files built from a changed source. Configurations are compiled
  // again at once, at the next Ensure; schemas when they are next used (with their
  // dependencies), since a schema's compilation may rebuild its spelling index.
  void MarkStale(const std::set<std::string>& changed) {
    std::error_code ec;
    // A missing build folder sets ec and yields no entries, so nothing is marked.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_ / "build", ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".yaml")) continue;
      const bool schema = name.ends_with(kSchemaSuffix);
      const std::string_view suffix = schema ? std::string_view(kSchemaSuffix) : ".yaml";
      // Example: "pinyin.schema.yaml" gives schema id "pinyin"; "default.yaml" gives "default",
      // which is stored again as "default.yaml" for deploy_config_file.
      const std::string id = name.substr(0, name.size() - suffix.size());
      if (!BuiltFrom(id, schema, changed)) continue;
      if (schema) {
        // Schemas wait until NeedsCompiling finds them in use; configurations are kept as file
        // names.
        stale_.insert(id);
      } else {
        stale_config_files_.insert(id + ".yaml");
      }
    }
  }

  // Opens the compiled file through the engine and scans the keys of its __build_info/timestamps
  // map for one in `changed`, stopping at the first match. A file that cannot be opened counts as
  // not built from them.
  bool BuiltFrom(const std::string& id, bool schema, const std::set<std::string>& changed) {
    RimeApi* api = config::Engine();
    RimeConfig compiled = {nullptr};
    if (!(schema ? api->schema_open(id.c_str(), &compiled)
                 : api->config_open(id.c_str(), &compiled))) {
      return false;
    }
    bool found = false;
    RimeConfigIterator it;
    if (api->config_begin_map(&it, &compiled, "__build_info/timestamps")) {
      while (!found && api->config_next(&it)) found = changed.count(it.key) > 0;
      api->config_end(&it);
    }
    api->config_close(&compiled);
    return found;
  }

  // Read from the compiled schema, so the list is the one from the last compilation. A schema that
  // cannot be opened has no dependencies.
  std::vector<std::string> Dependencies(const std::string& schema) {
    RimeApi* api = config::Engine();
    std::vector<std::string> out;
    RimeConfig compiled = {nullptr};
    if (!api->schema_open(schema.c_str(), &compiled)) return out;
    config::ConfigRef ref(&compiled);
    out = ref.GetStringList("schema/dependencies");
    api->config_close(&compiled);
    return out;
  }

  bool NeedsCompiling(const std::string& schema) {
    // Any stale configuration makes every schema need compiling, because configurations are
    // compiled only inside Ensure.
    if (!stale_config_files_.empty() || stale_.count(schema)) return true;
    for (const std::string& d : Dependencies(schema)) {
      if (stale_.count(d)) return true;
    }
    return false;
  }

  // Compiles what is stale of the configurations and of `schema` with its dependencies.
  void Ensure(const std::string& schema, Snapshot* s) {
    // When nothing is stale, nothing is recorded, so `deployed` stays false in the reply.
    if (!NeedsCompiling(schema)) return;
    const Clock::time_point start = Clock::now();
    RimeApi* api = config::Engine();
    config::EngineErrorLog errors;
    // Configurations go first, then the dependencies in their listed order, then the schema
    // itself; ids that are already current are skipped.
    for (const std::string& file : stale_config_files_) {
      api->deploy_config_file(file.c_str(), deployment::kConfigVersionKey);
    }
    stale_config_files_.clear();
    // The dependencies are read from the schema's compiled file before that file is recompiled.
    std::vector<std::string> order = Dependencies(schema);
    order.push_back(schema);
    for (const std::string& id : order) {
      if (!stale_.count(id)) continue;
      const fs::path source = SchemaSource(id);
      api->deploy_schema(source.c_str());
      // Erased once compiled, so a later Ensure for another schema sharing this dependency does
      // not compile it again.
      stale_.erase(id);
    }
    Record(s, start, errors.lines());
  }

  fs::path SchemaSource(const std::string& id) const {
    std::error_code ec;
    fs::path own = scratch_ / (id + kSchemaSuffix);
    // The scratch folder's own source wins over the shared one; an error from exists counts as
    // absent.
    return fs::exists(own, ec) ? own : shared_ / (id + kSchemaSuffix);
  }

  // The schema the input method starts in: that of the wubi mode when "mode/wubi" is set,
  // else that of the pinyin mode; the first listed schema when neither is known.
  std::string StartSchema() {
    // Example: with mode/wubi true and schema/wubi naming a listed schema, that id is the start.
    // An id not in the list falls back to the first listed schema, or to an empty id when no
    // schema is listed.
    config::Config defaults = config::Config::Open("default");
    bool wubi = false;
    defaults.GetBool("mode/wubi", &wubi);
    std::string id;
    defaults.GetString(wubi ? "schema/wubi" : "schema/pinyin", &id);
    if (KnownSchema(id)) return id;
    const auto& schemas = Schemas();
    return schemas.empty() ? std::string() : schemas.front().first;
  }

  // The ids and names of the listed schemas. They come from the compiled files, so they are
  // read once per compilation rather than for every reply (the engine opens every listed
  // schema to name it).
  const std::vector<std::pair<std::string, std::string>>& Schemas() {
    if (schemas_) return *schemas_;
    // The cache is filled before the query, so a failed query leaves an empty list cached until
    // the next Record.
    schemas_.emplace();
    RimeApi* api = config::Engine();
    RimeSchemaList list = {0, nullptr};
    if (!api->get_schema_list(&list)) return *schemas_;
    for (size_t i = 0; i < list.size; ++i) {
      // Null ids and names become empty strings.
      schemas_->emplace_back(list.list[i].schema_id ? list.list[i].schema_id : "",
                             list.list[i].name ? list.list[i].name : "");
    }
    api->free_schema_list(&list);
    return *schemas_;
  }

  bool KnownSchema(const std::string& id) {
    // An empty id is refused without loading the list.
    if (id.empty()) return false;
    for (const auto& schema : Schemas()) {
      if (schema.first == id) return true;
    }
    return false;
  }

  void StopSession() {
    if (session_) config::Engine()->destroy_session(session_);
    // Zeroed so that Handle, the destructor and a later StopSession skip the destroyed session.
    session_ = 0;
  }

  // A new session on the current schema, with the open composition typed again.
  void StartSession() {
    RimeApi* api = config::Engine();
    session_ = api->create_session();
    // When no session can be made, session_ stays 0 and the action record is kept; Handle then
    // captures nothing.
    if (!session_) return;
    char current[128] = {0};
    // The schema is selected only when the current one cannot be read or differs from schema_.
    if (!schema_.empty() &&
        (!api->get_current_schema(session_, current, sizeof current) || schema_ != current)) {
      api->select_schema(session_, schema_.c_str());
    }
    // Moved out so the replay can rebuild actions_ with only the actions the new session takes;
    // actions the new settings refuse are dropped.
    std::vector<Action> actions = std::move(actions_);
    actions_.clear();
    for (const Action& action : actions) {
      if (Perform(action)) actions_.push_back(action);
    }
    RIME_STRUCT(RimeCommit, commit);
    // Any commit produced by the replay is fetched and freed here, which keeps it out of the
    // reply's commit.
    if (api->get_commit(session_, &commit)) api->free_commit(&commit);
  }

  // Fills the reply from the engine's commit, context and status. Each part is skipped when the
  // engine cannot supply it, and null strings leave the defaults in place. candidates hold only
  // the current page, and schemas come from the cache.
  void Capture(Snapshot* s) {
    RimeApi* api = config::Engine();
    RIME_STRUCT(RimeCommit, commit);
    if (api->get_commit(session_, &commit)) {
      if (commit.text) s->commit = commit.text;
      api->free_commit(&commit);
    }
    RIME_STRUCT(RimeContext, context);
    if (api->get_context(session_, &context)) {
      if (context.composition.preedit) s->preedit = context.composition.preedit;
      s->cursor = context.composition.cursor_pos;
      s->page = context.menu.page_no;
      s->last_page = context.menu.is_last_page;
      s->highlighted = context.menu.highlighted_candidate_index;
      for (int i = 0; i < context.menu.num_candidates; ++i) {
        const RimeCandidate& c = context.menu.candidates[i];
        s->candidates.push_back({c.text ? c.text : "", c.comment ? c.comment : ""});
      }
      api->free_context(&context);
    }
    RIME_STRUCT(RimeStatus, status);
    if (api->get_status(session_, &status)) {
      if (status.schema_id) s->schema_id = status.schema_id;
      if (status.schema_name) s->schema_name = status.schema_name;
      s->ascii_mode = status.is_ascii_mode;
      api->free_status(&status);
    }
    s->schemas = Schemas();
  }

  bool open_ = false;
  bool initialized_ = false;
  fs::path user_, scratch_, shared_;
  RimeSessionId session_ = 0;
  std::string schema_;
  std::set<std::string> stale_;
  std::set<std::string> stale_config_files_;
  std::vector<Action> actions_;
  std::optional<std::vector<std::pair<std::string, std::string>>> schemas_;
  std::set<std::string> pending_;  // names of the customisation files written as pending
};

// Loops until every byte is written and retries on EINTR. An error or a zero-byte write returns
// false, which ends serving with exit code 1.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int ServePreviewEngine(int in_fd, int out_fd) {
  // Only replies go to the channel: anything a library prints on standard output goes to
  // standard error instead.
  const int replies = dup(out_fd);
  // replies duplicates the channel before standard output is redirected, so it still reaches the
  // window after the dup2 below.
  if (replies < 0) return 1;
  if (out_fd == STDOUT_FILENO) dup2(STDERR_FILENO, STDOUT_FILENO);

  PreviewEngine engine;
  LineBuffer lines;
  // The number of dropped lines already answered; the buffer's own count only grows.
  std::size_t dropped = 0;
  char buffer[65536];
  for (;;) {
    // End of input or a read error ends the loop with exit code 0; EINTR is retried.
    ssize_t n = read(in_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lines.Append(buffer, static_cast<std::size_t>(n));
    while (std::optional<std::string> line = lines.Next()) {
      std::string error;
      std::optional<Request> request = DecodeRequest(*line, &error);
      // A line that does not decode is still answered, with id 0 and the default op, because its
      // id is unknown.
      Snapshot reply;
      if (request) {
        reply = engine.Handle(*request);
      } else {
        reply.ok = false;
        reply.error = error;
      }
      if (!WriteAll(replies, EncodeSnapshot(reply))) return 1;
      // quit is answered before returning; the engine's destructor then finalises.
      if (request && request->op == Request::Op::kQuit) return 0;
    }
    // Sends one error reply for each line the buffer dropped since the last pass. These replies go
    // after the replies to the complete lines of this pass.
    for (; dropped < lines.dropped(); ++dropped) {
      Snapshot reply;
      reply.ok = false;
      reply.error = "line too long";
      if (!WriteAll(replies, EncodeSnapshot(reply))) return 1;
    }
  }
  return 0;
}

}  // namespace preview
