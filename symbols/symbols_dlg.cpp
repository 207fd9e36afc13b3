/*
 * Builds the symbols window from its loaded layout and wires its parts together. CSymbolsAdapter
 * fills the category grid and CSearchResultAdapter the search grid. Each cell's button carries a
 * code in its "code" property, and the click handler turns that code into an entry for
 * DeliverSymbol. DeliverSymbol posts through queue_ to Deliver, which brings the remembered target
 * window to the front, puts the symbol on the clipboard and sends the paste keystroke, then moves
 * the symbol to the front of recent_. The list and the position are saved on destruction.
 */
#include "symbols/symbols_dlg.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "platform/keyboard_input.h"
#include "ui_toolkit/application.h"
#include "ui_toolkit/controls.h"
#include "ui_toolkit/layout.h"
#include "ui_toolkit/resources.h"

namespace symbols {
namespace {

constexpr int kCellSize = 34;
constexpr int kButtonSize = 32;
constexpr int kFirstRecentId = 101;
// Ids 101 to 120 allow up to 20 recent buttons; ShowRecent blanks every button beyond the end of
// recent_.
constexpr int kLastRecentId = 120;
// Holds each symbol button's code: grid index + category × 65536, a search result index, or a
// recent list index. Empty cells get -1, which every click handler ignores.
constexpr char kCodeProperty[] = "code";

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

QString TipText(const SymbolEntry& entry) { return Q(entry.value) + "\n" + Q(entry.name); }

// One cell of a tile view: the framed area with its symbol button and, for the grid, the
// empty area that a placeholder shows.
QWidget* MakeCell(QWidget* parent, bool with_empty_area,
                  const std::function<void(QAbstractButton*)>& clicked) {
  auto* cell = new QWidget(parent);
  cell->setAccessibleName("符号格");
  cell->resize(kCellSize, kCellSize);
  auto* area = new QFrame(cell);
  area->setObjectName("area_symbol");
  area->setAccessibleName("符号");
  area->setGeometry(0, 0, kCellSize - 2, kCellSize - 2);
  auto* button = new ui_toolkit::ImageButton(area);
  button->setObjectName("btn_symbol");
  button->setProperty("class", "symbolbtn");
  button->setSkinName("skin.grid_button");
  button->setGeometry(0, 0, kButtonSize, kButtonSize);
  button->setFocusPolicy(Qt::NoFocus);
  // The button is the connection's context, so the connection ends with the button; `clicked` is
  // copied into the lambda.
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [button, clicked] { clicked(button); });
  if (with_empty_area) {
    auto* empty = new QWidget(cell);
    empty->setObjectName("area_no");
    empty->setAccessibleName("空");
    empty->setGeometry(0, 0, kCellSize - 2, kCellSize - 2);
    empty->hide();
  }
  return cell;
}

void ShowEntry(QWidget* cell, const SymbolEntry& entry, int code) {
  auto* area = cell->findChild<QWidget*>("area_symbol");
  auto* empty = cell->findChild<QWidget*>("area_no");
  auto* button = cell->findChild<QAbstractButton*>("btn_symbol");
  if (entry.placeholder()) {
    area->hide();
    if (empty) empty->show();
    button->setProperty(kCodeProperty, -1);
    return;
  }
  if (empty) empty->hide();
  area->show();
  button->setText(Q(entry.value));
  button->setToolTip(TipText(entry));
  button->setAccessibleName(Q(entry.name));
  button->setProperty(kCodeProperty, code);
}

}  // namespace

// ---------------------------------------------------------------------------------------

CSymbolsAdapter::CSymbolsAdapter(CSymbolsDlg* window) : window_(window) { LoadCatalogue(); }

void CSymbolsAdapter::LoadCatalogue() { catalogue_.Load(CatalogueFile()); }

int CSymbolsAdapter::GetCount() const {
  return static_cast<int>(catalogue_.Entries(current_).size());
}

SymbolEntry CSymbolsAdapter::GetEntry(int index) const {
  const auto& entries = catalogue_.Entries(current_);
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return {};
  return entries[static_cast<size_t>(index)];
}

QWidget* CSymbolsAdapter::CreateCell(QWidget* parent) {
  return MakeCell(parent, true, [this](QAbstractButton* button) {
    int code = button->property(kCodeProperty).toInt();
    if (code < 0) return;
    // The whole code, category part included, goes to the catalogue's GetEntryByPosition.
    SymbolEntry entry = GetEntryByPosition(static_cast<std::uint32_t>(code));
    if (!entry.placeholder()) window_->DeliverSymbol(entry, true);
  });
}

void CSymbolsAdapter::ShowCell(int index, QWidget* cell) {
  SymbolEntry entry = GetEntry(index);
  int category = entry.placeholder() ? 0 : entry.category;
  // Example: index 5 of category 2 gets 5 + 2 × 65536 = 131077; a placeholder gets just its index.
  ShowEntry(cell, entry, index + category * 65536);
}

CSearchResultAdapter::CSearchResultAdapter(CSymbolsDlg* window, const SymbolCatalogue& catalogue)
    : window_(window), catalogue_(catalogue) {}

int CSearchResultAdapter::SearchSymbols(const std::u16string& query) {
  results_ = catalogue_.Search(query);
  return GetCount();
}

QWidget* CSearchResultAdapter::CreateCell(QWidget* parent) {
  return MakeCell(parent, false, [this](QAbstractButton* button) {
    int index = button->property(kCodeProperty).toInt();
    // Checked against the current results, so a click on a cell left from an earlier, longer
    // search does nothing.
    if (index < 0 || index >= GetCount()) return;
    window_->DeliverSymbol(*results_[static_cast<size_t>(index)], true);
  });
}

void CSearchResultAdapter::ShowCell(int index, QWidget* cell) {
  if (index < 0 || index >= GetCount()) return;
  ShowEntry(cell, *results_[static_cast<size_t>(index)], index);
}

// ---------------------------------------------------------------------------------------

QPoint InitialPosition(const std::optional<ScreenPoint>& saved, const QList<QRect>& screens,
                       const QRect& available, const QSize& size) {
  if (saved) {
    QPoint point(saved->x, saved->y);
    for (const QRect& screen : screens) {
      // The saved top-left counts only when some screen's full geometry contains it, so a position
      // on a screen that is gone falls back to centring.
      if (screen.contains(point)) return point;
    }
  }
  QRect centred(QPoint(0, 0), size);
  // Example: a 600×400 window in a 1920×1040 work area at the origin centres on (959, 519) and
  // opens at (660, 320).
  centred.moveCenter(available.center());
  return centred.topLeft();
}

CSymbolsDlg::CSymbolsDlg(QWidget* owner) : ui_toolkit::Dialog("dlg_symbols", owner) {
  // Without a loaded layout nothing is set up, OnInitDialog does not run and the destructor saves
  // nothing.
  if (!loaded()) return;
  // Above every window, and clicks leave the keyboard with the application the user types
  // in: the window accepts the focus only while its search box is used.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus | Qt::WindowMinimizeButtonHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);

  edit_search_ = Control<QLineEdit>("edit_search");
  search_icon_ = Control<QWidget>("search_icon");
  search_close_ = Control<QWidget>("search_close");
  txt_result_ = Control<QLabel>("txt_result");
  panel_1_ = Control<QWidget>("panel_1");
  panel_2_ = Control<QWidget>("panel_2");
  tab_symbol_ = Control<QListWidget>("tab_symbol");
  tv_symbols_ = Control<ui_toolkit::TileView>("tv_symbols");
  tv_results_ = Control<ui_toolkit::TileView>("tv_results");
  recent_buttons_ = ui_toolkit::ControlsInIdRange(root(), kFirstRecentId, kLastRecentId);
  for (QWidget* w : recent_buttons_) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button) continue;
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QAbstractButton::clicked, this, [this, button] { OnRecentClicked(button); });
  }
  // Every button refuses focus, so clicking the window does not take the keyboard from the target
  // application.
  for (auto* button : root()->findChildren<QAbstractButton*>()) button->setFocusPolicy(Qt::NoFocus);

  OnClick("btn_min", [this] { showMinimized(); });
  OnClick("btn_clear", [this] {
    // Clears only the list in memory and on screen; the stored history changes when SaveHistory
    // runs.
    recent_.clear();
    ShowRecent();
  });
  OnClick("search_close", [this] {
    // Emptying the text makes OnSearchChanged show the category panel again.
    edit_search_->setText({});
    edit_search_->clearFocus();
  });
  edit_search_->installEventFilter(this);
  connect(edit_search_, &QLineEdit::textChanged, this, &CSymbolsDlg::OnSearchChanged);
  // Connected before OnInitDialog, so its setCurrentRow(0) selects the first category through
  // OnTabChanged.
  connect(tab_symbol_, &QListWidget::currentRowChanged, this, &CSymbolsDlg::OnTabChanged);
  OnInitDialog();
}

CSymbolsDlg::~CSymbolsDlg() {
  if (loaded()) SaveHistoryNow();
}

void CSymbolsDlg::OnInitDialog() {
  // Set up before DeliverSymbol can post anything to the queue.
  queue_.Setup(this);
  adapter_ = std::make_unique<CSymbolsAdapter>(this);
  tv_symbols_->SetAdapter(adapter_.get());
  for (int i = 0; i < adapter_->GetCategoryCount(); ++i) {
    auto* item = new QListWidgetItem(Q(adapter_->GetCategoryTitle(i)), tab_symbol_);
    item->setSizeHint(QSize(tab_symbol_->width(), 26));
  }
  if (adapter_->GetCategoryCount() > 0) tab_symbol_->setCurrentRow(0);
  // Made after adapter_, because it searches that adapter's catalogue by reference.
  results_ = std::make_unique<CSearchResultAdapter>(this, adapter_->catalogue());
  tv_results_->SetAdapter(results_.get());

  SavedHistory saved = LoadHistory(adapter_->catalogue());
  recent_ = std::move(saved.recent);
  saved_position_ = saved.position;
  ShowRecent();

  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << screen->geometry();
  QScreen* primary = QGuiApplication::primaryScreen();
  QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
  move(InitialPosition(saved_position_, screens, available, size()));
  // Set last: until then OnSearchChanged and the deactivate handling leave the widgets and
  // adapters alone.
  initialized_ = true;
}

void CSymbolsDlg::showEvent(QShowEvent* event) {
  ui_toolkit::Dialog::showEvent(event);
  // The native window may exist only once the window is shown, so its focus flag is set again
  // here; AcceptFocus does nothing without a window handle.
  AcceptFocus(false);
}

bool CSymbolsDlg::OnDesktop() const { return ui_toolkit::CanReachOtherWindows(); }

void CSymbolsDlg::AcceptFocus(bool accept) {
  if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, !accept);
}

void CSymbolsDlg::RememberForeground() {
  if (!OnDesktop()) return;
  auto foreground = platform::ForegroundWindow();
  // The window's own handle never becomes the target, so activating the window for the search box
  // keeps the previous application as the target.
  if (foreground && *foreground != static_cast<platform::DesktopWindow>(winId())) {
    target_ = *foreground;
  }
}

void CSymbolsDlg::ShowRecent() {
  for (int i = 0; i < recent_buttons_.size(); ++i) {
    auto* button = qobject_cast<QAbstractButton*>(recent_buttons_[i]);
    if (!button) continue;
    if (static_cast<size_t>(i) < recent_.size()) {
      const SymbolEntry& entry = recent_[static_cast<size_t>(i)];
      button->setText(Q(entry.value));
      button->setToolTip(TipText(entry));
      button->setAccessibleName(Q(entry.name));
      button->setProperty(kCodeProperty, i);
    } else {
      button->setText({});
      button->setToolTip({});
      // Empty slots get a numbered name, counting from 1, and code -1, so clicking them does
      // nothing.
      button->setAccessibleName(QString("最近使用 %1").arg(i + 1));
      button->setProperty(kCodeProperty, -1);
    }
  }
}

void CSymbolsDlg::OnRecentClicked(QAbstractButton* button) {
  int id = ui_toolkit::ControlId(button);
  if (id < kFirstRecentId || id > kLastRecentId) return;
  int index = button->property(kCodeProperty).toInt();
  if (index < 0 || static_cast<size_t>(index) >= recent_.size()) return;
  // False: choosing from the recent row leaves the row's order unchanged.
  DeliverSymbol(recent_[static_cast<size_t>(index)], false);
}

void CSymbolsDlg::OnTabChanged(int row) {
  if (row < 0 || row >= adapter_->GetCategoryCount()) return;
  adapter_->SetCurrentCategory(adapter_->GetCategoryTitle(row));
  tv_symbols_->NotifyDataSetChanged();
  tv_symbols_->ScrollToTop();
}

void CSymbolsDlg::OnSearchChanged(const QString& text) {
  if (!initialized_) return;
  if (text.isEmpty()) {
    panel_1_->show();
    panel_2_->hide();
    txt_result_->hide();
    return;
  }
  panel_1_->hide();
  panel_2_->show();
  txt_result_->show();
  int count = results_->SearchSymbols(text.toStdU16String());
  tv_results_->NotifyDataSetChanged();
  tv_results_->ScrollToTop();
  txt_result_->setText(
      count == 0
          ? ui_toolkit::Resources::String("symbols_not_found")
          : ui_toolkit::Resources::String("symbols_found").replace("%d", QString::number(count)));
}

bool CSymbolsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_search_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // Typing must reach the box: the window takes the keyboard, and the application
        // that had it becomes the one symbols go back to.
        RememberForeground();
        AcceptFocus(true);
        raise();
        activateWindow();
        break;
      case QEvent::FocusIn:
        search_icon_->hide();
        search_close_->show();
        break;
      case QEvent::FocusOut:
        if (edit_search_->text().isEmpty()) {
          search_icon_->show();
          search_close_->hide();
        }
        break;
      default:
        break;
    }
  }
  return ui_toolkit::Dialog::eventFilter(watched, event);
}

bool CSymbolsDlg::event(QEvent* event) {
  // Calls posted by DeliverSymbol arrive as events; those that queue_ handles are consumed here.
  if (queue_.HandleMessage(event)) return true;
  switch (event->type()) {
    case QEvent::WindowActivate:
      RememberForeground();
      break;
    case QEvent::WindowDeactivate:
      if (initialized_) {
        // Once the window loses activation it refuses focus again until the next press in the
        // search box.
        edit_search_->clearFocus();
        AcceptFocus(false);
      }
      break;
    default:
      break;
  }
  return ui_toolkit::Dialog::event(event);
}

void CSymbolsDlg::DeliverSymbol(const SymbolEntry& entry, bool add_to_history) {
  if (entry.placeholder()) return;
  // `entry` is copied into the posted call, so the call does not depend on recent_ or the search
  // results staying unchanged until it runs.
  queue_.Post([this, entry, add_to_history] { Deliver(entry, add_to_history); });
}

void CSymbolsDlg::Deliver(const SymbolEntry& entry, bool add_to_history) {
  edit_search_->clearFocus();
  if (OnDesktop()) {
    auto foreground = platform::ForegroundWindow();
    auto self = static_cast<platform::DesktopWindow>(winId());
    // Three cases. If the target is already in front, nothing is done. If this window is in front
    // because the search box was used, the target is reactivated and the window kept above it. If
    // another application is in front, it becomes the new target.
    if (foreground && *foreground != target_) {
      if (*foreground == self) {
        // The search box had the keyboard: give it back to the application.
        if (target_) platform::ActivateWindow(target_);
        raise();
      } else {
        target_ = *foreground;
      }
    }
  }
  AcceptFocus(false);
  QGuiApplication::clipboard()->setText(Q(entry.value));
  // Let the target come to the front before the keys arrive.
  QThread::msleep(kPasteDelayMs);
  // Off the desktop the symbol is only put on the clipboard.
  if (OnDesktop()) platform::SendPasteKeystroke();
  if (add_to_history) {
    AddUsedSymbol(recent_, entry);
    ShowRecent();
  }
}

void CSymbolsDlg::OnCancel() {
  // Only a normal-state rectangle is recorded, so a minimized or maximized geometry is never saved
  // as the position.
  if (!isMinimized() && !isMaximized()) closed_rect_ = frameGeometry();
  ui_toolkit::Dialog::OnCancel();
}

void CSymbolsDlg::SaveHistoryNow() {
  // Until OnCancel has run, closed_rect_ has zero width and height, so SaveHistory writes the list
  // but leaves the stored position unchanged.
  SaveHistory(recent_, {closed_rect_.x(), closed_rect_.y()},
              {closed_rect_.width(), closed_rect_.height()});
}

}  // namespace symbols
