/*
 * Drives a preview engine run as a child process, talking to it over a socket channel. Start makes
 * a scratch folder, launches the engine and sends an open request, and the other calls each send
 * one numbered request. Poll reads replies without blocking and decodes them into Snapshots,
 * keeping two counters: unanswered_ counts sent requests not yet answered, and updates_in_flight_
 * counts open or apply requests still pending. While an update is pending, Apply holds back its
 * files, and Poll sends the latest set once the count reaches zero. Lost tears everything down
 * when the channel ends, while Close first lets the engine end by itself.
 */
#include "preview/preview_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/paths.h"
#include "preview/scratch_folder.h"

namespace preview {
namespace {

// How long a closing engine may take to end by itself.
constexpr int kQuitGraceMs = 300;

}  // namespace

bool PreviewClient::Start(const Setup& setup) {
  // A second Start drops the previous engine and its scratch folder first.
  Close();
  error_.clear();
  RemoveAbandonedScratchFolders(platform::TempDir());
  std::optional<std::filesystem::path> scratch = MakeScratchFolder();
  if (!scratch) {
    error_ = "no scratch folder could be made in " + platform::TempDir().string();
    return false;
  }
  scratch_ = *scratch;
  child_ = platform::StartProcessWithChannel({setup.program.string(), kTryToken, kServeOption});
  if (!child_) {
    error_ = "the preview engine could not be started: " + setup.program.string();
    RemoveScratchFolder(scratch_);
    scratch_.clear();
    return false;
  }
  Request open;
  open.op = Request::Op::kOpen;
  open.user_dir = setup.user_dir;
  open.scratch_dir = scratch_.string();
  open.shared_dir = setup.shared_dir;
  open.keep_deployed = setup.keep_deployed;
  open.files = setup.files;
  if (!Send(std::move(open))) return false;
  // The open request counts as an update, so an Apply made before its reply is queued rather than
  // sent alongside it.
  ++updates_in_flight_;
  return true;
}

bool PreviewClient::Send(Request request) {
  if (!child_) return false;
  // Ids rise with each request; replies with id 0 answer no request and are not counted against
  // unanswered_.
  request.id = next_id_++;
  if (!platform::SendAll(child_->channel, EncodeRequest(request))) {
    error_ = "the preview engine stopped";
    return false;
  }
  ++unanswered_;
  return true;
}

void PreviewClient::Apply(std::vector<CustomFile> files) {
  if (!child_) return;
  if (updating()) {
    // A newer queue replaces the older one, so only the latest files are sent; three Apply calls
    // during one update send just the third set.
    queued_files_ = std::move(files);
    return;
  }
  SendApply(std::move(files));
}

void PreviewClient::SendApply(std::vector<CustomFile> files) {
  Request apply;
  apply.op = Request::Op::kApply;
  apply.files = std::move(files);
  // Counted only when the request actually went out.
  if (Send(std::move(apply))) ++updates_in_flight_;
}

void PreviewClient::Key(int code, int mask) {
  Request q;
  q.op = Request::Op::kKey;
  q.code = code;
  q.mask = mask;
  Send(std::move(q));
}

void PreviewClient::Keys(const std::string& keys) {
  Request q;
  q.op = Request::Op::kKeys;
  q.text = keys;
  Send(std::move(q));
}

void PreviewClient::Select(int index) {
  Request q;
  q.op = Request::Op::kSelect;
  q.index = index;
  Send(std::move(q));
}

void PreviewClient::Clear() {
  Request q;
  q.op = Request::Op::kClear;
  Send(std::move(q));
}

void PreviewClient::SelectSchema(const std::string& id) {
  Request q;
  q.op = Request::Op::kSchema;
  q.text = id;
  Send(std::move(q));
}

void PreviewClient::Lost(std::vector<Snapshot>* out) {
  Snapshot gone;
  gone.ok = false;
  gone.error = error_.empty() ? "the preview engine stopped" : error_;
  out->push_back(std::move(gone));
  platform::KillProcess(child_->pid);
  close(child_->channel);
  child_.reset();
  updates_in_flight_ = 0;
  unanswered_ = 0;
  queued_files_.reset();
  RemoveScratchFolder(scratch_);
  scratch_.clear();
}

std::vector<Snapshot> PreviewClient::Poll() {
  std::vector<Snapshot> out;
  if (!child_) return out;
  char buffer[65536];
  bool ended = false;
  for (;;) {
    ssize_t n = recv(child_->channel, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      lines_.Append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A zero return means the engine closed its end; any error other than EAGAIN or EWOULDBLOCK
    // also ends it, while those two only mean nothing more is waiting now.
    ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  // lines_ keeps a partial line across calls until the rest arrives.
  while (std::optional<std::string> line = lines_.Next()) {
    std::string error;
    std::optional<Snapshot> reply = DecodeSnapshot(*line, &error);
    if (!reply) {
      reply.emplace();
      reply->ok = false;
      reply->error = "unreadable reply: " + error;
    }
    if (reply->id != 0 && unanswered_ > 0) --unanswered_;
    if (reply->op == Request::Op::kOpen || reply->op == Request::Op::kApply) {
      if (updates_in_flight_ > 0) --updates_in_flight_;
    }
    out.push_back(std::move(*reply));
  }
  // Lost runs after decoding, so replies that arrived before the end come before the failure
  // snapshot.
  if (ended) {
    Lost(&out);
  } else if (updates_in_flight_ == 0 && queued_files_) {
    std::vector<CustomFile> files = std::move(*queued_files_);
    queued_files_.reset();
    SendApply(std::move(files));
  }
  return out;
}

std::vector<Snapshot> PreviewClient::WaitFor(Request::Op op, int timeout_ms) {
  std::vector<Snapshot> out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (child_) {
    for (Snapshot& s : Poll()) {
      // Stops on the wanted reply or on a failure tied to no request (id 0).
      const bool found = s.op == op || (!s.ok && s.id == 0);
      out.push_back(std::move(s));
      if (found) return out;
    }
    // Poll may have called Lost, leaving no child.
    if (!child_) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{child_->channel, POLLIN, 0};
    // Waits for data for at most the time left, e.g. 600 ms when 400 of 1000 have passed; the loop
    // then polls again and rechecks the deadline.
    poll(&p, 1, static_cast<int>(left));
  }
  return out;
}

void PreviewClient::Close() {
  if (child_) {
    // The engine ends when its input ends, after the request it is working on.
    shutdown(child_->channel, SHUT_WR);
    // The engine gets kQuitGraceMs to end after its input closes, and is killed otherwise.
    if (!platform::WaitProcessFor(child_->pid, kQuitGraceMs)) platform::KillProcess(child_->pid);
    close(child_->channel);
    child_.reset();
  }
  updates_in_flight_ = 0;
  unanswered_ = 0;
  queued_files_.reset();
  // A fresh buffer keeps a partial line from the old engine from joining the next engine's output.
  lines_ = LineBuffer();
  if (!scratch_.empty()) {
    RemoveScratchFolder(scratch_);
    scratch_.clear();
  }
}

}  // namespace preview
