/*
 * Runs the preview box: key events on its line are turned into engine keys, sent through
 * PreviewClient to the child engine, and answered by snapshots that redraw the preedit,
 * candidates, page, mode and schema list. A QSocketNotifier on the client's descriptor calls
 * OnReadable, which handles every snapshot waiting. Key presses wait in unanswered_ in the order
 * they were sent. When an answer says the engine did not take a key, the saved press is replayed
 * into the line, and replaying_ keeps the filter from sending it back. Keys are forwarded only
 * while the client runs, that is after Start and before StopPreview.
 */
#include "preview/try_dlg.h"

#include <poll.h>
#include <rime/key_table.h>  // the engine's keysyms and modifier masks

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <iterator>

#include "ui_toolkit/resources.h"

namespace preview {
namespace {

// Status texts.
constexpr char kPreparing[] = "正在准备预览…";
// Chosen by ShowStatus for an opened engine from Options::deployed_state and the snapshot's
// deployed flag.
constexpr char kReadyPending[] = "已就绪：用的是当前的设置，包括尚未确定的。";
constexpr char kReadyDeployed[] = "已就绪：用的是已部署的设置。";
constexpr char kReadyNeverDeployed[] = "已就绪：尚未部署过，用的是部署后将有的设置。";
constexpr char kUpdating[] = "正在按改动后的设置更新…";
// %1 is the time until the engine was ready, in seconds with two decimals.
constexpr char kUpdated[] = "已按改动后的设置更新（用时 %1 秒）。";
constexpr char kDeployErrors[] = "部署时出现错误：";
constexpr char kNotStarted[] = "预览无法启动：";
constexpr char kStopped[] = "预览已停止：";
constexpr char kHintDeployed[] = "在下面打字，看看已部署的设置用起来怎样。";
// %1 is the one-based page number.
constexpr char kPage[] = "第 %1 页";

// Keys whose keysym is not their character; a modifier key with the mask bit it sets.
struct NamedKey {
  int qt_key;
  int keysym;
  // The mask bit of the modifier this key is, zero for other keys. EngineKeyOf clears it from the
  // key's own mask and lets the key's release through.
  int own_modifier = 0;
};
// Searched before the event text, so keys such as Space and Tab get these keysyms rather than
// their characters; Return and Enter share one.
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Shift, XK_Shift_L, kShiftMask},
    {Qt::Key_Control, XK_Control_L, kControlMask},
    {Qt::Key_Alt, XK_Alt_L, kAltMask},
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_Return},
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_PageUp, XK_Page_Up},
    {Qt::Key_PageDown, XK_Page_Down},
    {Qt::Key_End, XK_End},
    {Qt::Key_Space, XK_space},
};

// Uses the explicit length, so embedded NUL bytes are kept.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

}  // namespace

std::optional<EngineKey> EngineKeyOf(const QKeyEvent& event) {
  const bool release = event.type() == QEvent::KeyRelease;
  int own_modifier = 0;
  int code = 0;
  // Looked up by Qt key code; anything not found falls through to the text and letter checks.
  const auto named = std::ranges::find(kNamedKeys, event.key(), &NamedKey::qt_key);
  if (named != std::end(kNamedKeys)) {
    code = named->keysym;
    own_modifier = named->own_modifier;
  } else {
    // Printable ASCII: the keysym is the character.
    const QString text = event.text();
    // 0x21 to 0x7e is printable ASCII without the space, for example 'a' gives 0x61. Ctrl+A
    // carries the text "\x01", which fails this test, so the letter branch gives 'a' and the
    // Control bit comes from the modifiers.
    if (text.size() == 1 && text[0].unicode() >= 0x21 && text[0].unicode() <= 0x7e) {
      code = text[0].unicode();
    } else if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
      // With Control the text is a control character: the letter's lower-case keysym.
      code = 'a' + (event.key() - Qt::Key_A);
    }
  }
  if (code == 0) return std::nullopt;
  // Only modifiers' releases matter to the engine (a Shift tapped alone switches Chinese
  // and English).
  if (release && !own_modifier) return std::nullopt;
  // The X server tells left from right.
  if (own_modifier && event.nativeVirtualKey() >= XK_Shift_L &&
      event.nativeVirtualKey() <= XK_Hyper_R) {
    // For example, Right Shift reports XK_Shift_R natively, which replaces the table's XK_Shift_L.
    // The range check accepts only modifier keysyms.
    code = static_cast<int>(event.nativeVirtualKey());
  }
  int mask = 0;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) mask |= kShiftMask;
  if (modifiers & Qt::ControlModifier) mask |= kControlMask;
  if (modifiers & Qt::AltModifier) mask |= kAltMask;
  // A modifier key carries none of its own bit, so a Shift press has mask 0 and a Shift release
  // only the release bit.
  mask &= ~own_modifier;
  if (release) mask |= kReleaseMask;
  return EngineKey{code, mask};
}

CTryDlg::CTryDlg(Options options, QWidget* owner)
    : ui_toolkit::Dialog("dlg_try", owner), options_(std::move(options)) {
  // When the layout failed to load, no controls are looked up and every control pointer stays
  // null.
  if (!loaded()) return;
  setModal(false);
  edit_ = Control<QLineEdit>("edit_try");
  preedit_ = Control<QLabel>("txt_try_preedit");
  candidates_ = Control<QLabel>("txt_try_candidates");
  page_ = Control<QLabel>("txt_try_page");
  status_ = Control<QLabel>("txt_try_status");
  mode_ = Control<QLabel>("txt_try_mode");
  schemas_ = Control<QComboBox>("combo_try_schema");
  if (options_.deployed_state) Control<QLabel>("txt_try_hint")->setText(kHintDeployed);
  // Routes the line's key events through eventFilter to the engine.
  edit_->installEventFilter(this);
  candidates_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // Each candidate's link target is its zero-based index on the page (see Show), so a click
  // selects that candidate.
  connect(candidates_, &QLabel::linkActivated, this, [this](const QString& link) {
    client_.Select(link.toInt());
    edit_->setFocus();
  });
  // The paging buttons send Page Up or Page Down without modifiers and with no press to replay.
  OnClick("btn_try_prev", [this] { SendKey({XK_Page_Up, 0}); });
  OnClick("btn_try_next", [this] { SendKey({XK_Page_Down, 0}); });
  OnClick("btn_try_clear", [this] {
    client_.Clear();
    edit_->clear();
    edit_->setFocus();
  });
  // filling_schemas_ stops Show's own refilling from asking the engine to switch. Clearing the
  // list gives index -1.
  connect(schemas_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_schemas_ || index < 0) return;
    client_.SelectSchema(schemas_->itemData(index).toString().toStdString());
    edit_->setFocus();
  });
  page_->setText(QString(kPage).arg(1));
}

CTryDlg::~CTryDlg() { StopPreview(); }

bool CTryDlg::Start() {
  // Any earlier preview is stopped first, so Start also serves as a restart.
  StopPreview();
  PreviewClient::Setup setup;
  setup.program = options_.program;
  setup.user_dir = options_.user_dir;
  setup.shared_dir = options_.shared_dir;
  setup.keep_deployed = options_.deployed_state;
  // Without a pending source, setup.files stays empty.
  if (options_.pending) setup.files = options_.pending();
  status_->setText(kPreparing);
  if (!client_.Start(setup)) {
    status_->setText(kNotStarted + Text(client_.error()));
    return false;
  }
  // The notifier exists only while the client runs, and each time it becomes readable it calls
  // OnReadable.
  notifier_ = std::make_unique<QSocketNotifier>(client_.fd(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
  edit_->setFocus();
  return true;
}

void CTryDlg::SettingsChanged() {
  // Ignored when no engine runs or no pending source is set. The answer arrives later as a kApply
  // snapshot, which ShowStatus reports.
  if (!client_.running() || !options_.pending) return;
  client_.Apply(options_.pending());
  status_->setText(kUpdating);
}

void CTryDlg::SetHorizontal(bool horizontal) {
  // An unchanged value does nothing; otherwise the last snapshot is redrawn at once in the new
  // layout.
  if (horizontal_ == horizontal) return;
  horizontal_ = horizontal;
  Show(shown_);
}

void CTryDlg::PlaceBeside(QWidget* window) {
  // adjustSize comes first so that width() and height() are the box's real size. Without a screen,
  // the room is just the box's own rectangle at the window's corner.
  adjustSize();
  const QRect frame = window->frameGeometry();
  QScreen* screen = window->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(frame.topLeft(), size());
  constexpr int kGap = 8;
  // Right of the window, else left of it; without room on either side, on the side with
  // more of it, kept on the screen.
  const int right = frame.right() + kGap;
  const int left = frame.left() - kGap - width();
  int x = right;
  // For example, with room right at 1919, the window's right edge at 1500 and a box 500 wide,
  // right is 1508 and 1508 + 500 exceeds 1919. The box then goes left when that fits or when more
  // room lies left of the window, and otherwise it sits against the screen's right edge.
  if (right + width() > room.right()) {
    x = left >= room.left() || frame.left() - room.left() > room.right() - frame.right()
            ? left
            : room.right() - width();
  }
  // std::max keeps the upper bound from falling below the lower one when the box is wider or
  // taller than the room; the box then sits at the room's left or top.
  x = std::clamp(x, room.left(), std::max(room.left(), room.right() - width()));
  int y = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - height()));
  move(x, y);
}

void CTryDlg::DropNotifier() {
  // This may run from the notifier's own signal (a key sent back to the line closes the
  // box): it goes once control is back in the event loop.
  if (notifier_) {
    // Disabled first so that no further activation arrives. release() hands ownership to Qt's
    // deferred deletion and leaves notifier_ null.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
  }
}

void CTryDlg::StopPreview() {
  // The notifier goes before the client closes, and the waiting presses are dropped, so a later
  // Start begins with an empty queue.
  DropNotifier();
  client_.Close();
  unanswered_.clear();
}

void CTryDlg::OnCancel() {
  // Closing the box stops the engine before the base class closes the dialog.
  StopPreview();
  ui_toolkit::Dialog::OnCancel();
}

void CTryDlg::SendKey(const EngineKey& key, std::unique_ptr<QKeyEvent> press) {
  // Every sent key gets a slot, null for releases and button keys, so that answers and presses
  // stay paired by position.
  client_.Key(key.code, key.mask);
  unanswered_.push_back(std::move(press));
}

bool CTryDlg::eventFilter(QObject* watched, QEvent* event) {
  // replaying_ lets a press handed back by OnReadable reach the line instead of going to the
  // engine again. Keys with no engine key also reach the line.
  if (watched == edit_ && !replaying_ && client_.running() &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key_event = static_cast<QKeyEvent*>(event);
    if (std::optional<EngineKey> key = EngineKeyOf(*key_event)) {
      // A press the engine does not take goes to the line, as to an application.
      SendKey(*key, event->type() == QEvent::KeyPress
                        ? std::unique_ptr<QKeyEvent>(key_event->clone())
                        : nullptr);
      // Consumed here: the line sees the press only if the engine's answer hands it back.
      return true;
    }
  }
  return ui_toolkit::Dialog::eventFilter(watched, event);
}

void CTryDlg::OnReadable() {
  // Poll can return several snapshots, and they are handled in order.
  for (const Snapshot& s : client_.Poll()) {
    const bool update = s.op == Request::Op::kOpen || s.op == Request::Op::kApply;
    // Only key answers with a nonzero id take a queued press, and they always take the oldest, so
    // answers and presses are paired by order.
    if (s.op == Request::Op::kKey && s.id != 0 && !unanswered_.empty()) {
      std::unique_ptr<QKeyEvent> press = std::move(unanswered_.front());
      unanswered_.pop_front();
      // A press is replayed only when the engine answered successfully and did not take the key; a
      // null slot is just discarded.
      if (press && s.ok && !s.taken) {
        replaying_ = true;
        QApplication::sendEvent(edit_, press.get());
        replaying_ = false;
      }
    }
    // Committed text goes in at the line's cursor, as it would for an application.
    if (!s.commit.empty()) edit_->insert(Text(s.commit));
    // An error with id 0 while the client no longer runs means the engine has ended: the preview
    // stops and that snapshot is not drawn.
    if (!s.ok && s.id == 0 && !client_.running()) {
      status_->setText(kStopped + Text(s.error));
      StopPreview();
      continue;
    }
    // Only open and apply answers change the status line.
    if (update) ShowStatus(s);
    // A failed open leaves the last drawn snapshot in place; every other answer is redrawn.
    if (s.ok || s.op != Request::Op::kOpen) Show(s);
  }
}

void CTryDlg::ShowStatus(const Snapshot& s) {
  if (!s.ok) {
    // A failed open means no engine is available; a failed apply is shown as a deployment error.
    status_->setText((s.op == Request::Op::kOpen ? kNotStarted : kDeployErrors) + Text(s.error));
  } else if (!s.deploy_errors.empty()) {
    status_->setText(kDeployErrors + Text(s.deploy_errors.front()));
  } else if (client_.updating()) {
    status_->setText(kUpdating);
  } else if (s.op == Request::Op::kOpen) {
    status_->setText(!options_.deployed_state ? kReadyPending
                     : s.deployed             ? kReadyNeverDeployed
                                              : kReadyDeployed);
  } else {
    // For example, a ready_ms of 1234 shows as 1.23.
    status_->setText(QString(kUpdated).arg(s.ready_ms / 1000.0, 0, 'f', 2));
  }
}

void CTryDlg::Show(const Snapshot& s) {
  // Kept so that SetHorizontal can redraw it.
  shown_ = s;
  // The schema list, filled without asking for a switch.
  filling_schemas_ = true;
  // The list is rebuilt only when the number of schemas changes. The item data holds each schema's
  // id, which findData matches below.
  if (schemas_->count() != static_cast<int>(s.schemas.size())) {
    schemas_->clear();
    for (const auto& [id, name] : s.schemas) schemas_->addItem(Text(name), Text(id));
  }
  const int current = schemas_->findData(Text(s.schema_id));
  // An id that is not in the list leaves the current selection as it is.
  if (current >= 0) schemas_->setCurrentIndex(current);
  filling_schemas_ = false;

  // There is no mode mark while no schema is selected.
  mode_->setText(s.schema_id.empty() ? QString() : s.ascii_mode ? "英" : "中");
  preedit_->setText(Text(s.preedit));
  QStringList items;
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    const bool lit = static_cast<int>(i) == s.highlighted;
    // The link target is the zero-based index and the label is one-based, so candidate 0 shows as
    // "1. text". Texts are HTML-escaped because the label renders rich text.
    QString item = QString("<a href=\"%1\" style=\"text-decoration:none;color:%2\">%3. %4</a>")
                       .arg(i)
                       .arg(lit ? "#2f78e6" : "#333333")
                       .arg(i + 1)
                       .arg(Text(s.candidates[i].text).toHtmlEscaped());
    if (lit) item = "<b>" + item + "</b>";
    if (!s.candidates[i].comment.empty()) {
      item += " <span style=\"color:#8a94a6\">" + Text(s.candidates[i].comment).toHtmlEscaped() +
              "</span>";
    }
    items << item;
  }
  // Horizontal joins the candidates on one line with spaces, vertical puts each on its own line.
  candidates_->setText(items.join(horizontal_ ? "&nbsp;&nbsp; " : "<br>"));
  page_->setText(QString(kPage).arg(s.page + 1));
  Control<QWidget>("btn_try_prev")->setEnabled(s.page > 0);
  // Next is enabled only when there are candidates and this is not the last page.
  Control<QWidget>("btn_try_next")->setEnabled(!s.candidates.empty() && !s.last_page);
}

bool CTryDlg::WaitIdle(int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  // Polls the descriptor for at most 50 ms per round, handing answers to OnReadable and other
  // events to Qt. Returns false on timeout or when the engine stops.
  while (client_.busy()) {
    if (!client_.running()) return false;
    const int left = timeout_ms - static_cast<int>(timer.elapsed());
    if (left <= 0) return false;
    pollfd p{client_.fd(), POLLIN, 0};
    poll(&p, 1, std::min(left, 50));
    OnReadable();
    QApplication::processEvents();
  }
  return true;
}

}  // namespace preview
