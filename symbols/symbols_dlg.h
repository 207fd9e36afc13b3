// The symbols window "符号大全": the catalogue in tabs and a grid, a search, the row of
// recently used symbols, and the delivery of a chosen symbol to the application the user
// works in, through the clipboard and the paste keystroke. The window floats above the
// others and never takes the keyboard focus from that application, except while the user
// types into its search box.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

#include "platform/desktop_windows.h"
#include "settings_ui/deferred_calls.h"
#include "symbols/symbol_catalogue.h"
#include "symbols/symbol_history.h"
#include "ui_toolkit/dialog.h"
#include "ui_toolkit/tile_view.h"

class QLineEdit;
class QLabel;
class QListWidget;
class QAbstractButton;

namespace symbols {

class CSymbolsDlg;

// The wait between putting a symbol on the clipboard and sending the paste keystroke, so
// that the target window is in front when the keys arrive.
inline constexpr int kPasteDelayMs = 150;

// The grid of the current category; owns the catalogue.
class CSymbolsAdapter : public ui_toolkit::TileAdapter {
 public:
  explicit CSymbolsAdapter(CSymbolsDlg* window);
  void LoadCatalogue();
  const SymbolCatalogue& catalogue() const { return catalogue_; }
  SymbolCatalogue& catalogue() { return catalogue_; }

  int GetCategoryCount() const { return catalogue_.GetCategoryCount(); }
  std::u16string GetCategoryTitle(int index) const { return catalogue_.GetCategoryTitle(index); }
  void SetCurrentCategory(const std::u16string& title) { current_ = title; }
  const std::u16string& current() const { return current_; }
  SymbolEntry GetEntry(int index) const;
  SymbolEntry GetEntryByPosition(std::uint32_t code) const {
    return catalogue_.GetEntryByPosition(code);
  }
  SymbolEntry FindByKey(const std::u16string& key) const { return catalogue_.FindByKey(key); }

  int GetCount() const override;
  QWidget* CreateCell(QWidget* parent) override;
  void ShowCell(int index, QWidget* cell) override;

 private:
  CSymbolsDlg* window_;
  SymbolCatalogue catalogue_;
  std::u16string current_;
};

// The search results.
class CSearchResultAdapter : public ui_toolkit::TileAdapter {
 public:
  CSearchResultAdapter(CSymbolsDlg* window, const SymbolCatalogue& catalogue);
  // Fills the results with the matches of `query`; returns their number.
  int SearchSymbols(const std::u16string& query);
  const std::vector<const SymbolEntry*>& results() const { return results_; }

  int GetCount() const override { return static_cast<int>(results_.size()); }
  QWidget* CreateCell(QWidget* parent) override;
  void ShowCell(int index, QWidget* cell) override;

 private:
  CSymbolsDlg* window_;
  const SymbolCatalogue& catalogue_;
  std::vector<const SymbolEntry*> results_;
};

// Where the window opens: at the saved point when a screen holds it, else centred in
// `available` (the primary screen's work area).
QPoint InitialPosition(const std::optional<ScreenPoint>& saved, const QList<QRect>& screens,
                       const QRect& available, const QSize& size);

class CSymbolsDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  explicit CSymbolsDlg(QWidget* owner = nullptr);
  ~CSymbolsDlg() override;

  // Posts the delivery of `entry` (a placeholder is not delivered); it runs from the event
  // loop after the click that asked for it.
  void DeliverSymbol(const SymbolEntry& entry, bool add_to_history);

  const std::vector<SymbolEntry>& recent() const { return recent_; }
  CSymbolsAdapter& adapter() { return *adapter_; }
  CSearchResultAdapter& results() { return *results_; }
  platform::DesktopWindow target() const { return target_; }
  // The rectangle recorded at the last close in normal state (empty until then).
  const QRect& closedRect() const { return closed_rect_; }
  // Stores the list and the position; also done when the window goes.
  void SaveHistoryNow();
  // Lets the window receive the keyboard (for the search box) or refuses it again.
  void AcceptFocus(bool accept);

 protected:
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void Deliver(const SymbolEntry& entry, bool add_to_history);
  void ShowRecent();
  void OnTabChanged(int row);
  void OnSearchChanged(const QString& text);
  void OnRecentClicked(QAbstractButton* button);
  void RememberForeground();
  bool OnDesktop() const;

  std::unique_ptr<CSymbolsAdapter> adapter_;
  std::unique_ptr<CSearchResultAdapter> results_;
  settings_ui::DeferredCallQueue queue_;
  std::vector<SymbolEntry> recent_;
  platform::DesktopWindow target_ = 0;
  QRect closed_rect_;
  std::optional<ScreenPoint> saved_position_;
  bool initialized_ = false;
  bool saved_ = false;

  QLineEdit* edit_search_;
  QWidget* search_icon_;
  QWidget* search_close_;
  QLabel* txt_result_;
  QWidget* panel_1_;
  QWidget* panel_2_;
  QListWidget* tab_symbol_;
  ui_toolkit::TileView* tv_symbols_;
  ui_toolkit::TileView* tv_results_;
  QList<QWidget*> recent_buttons_;
};

}  // namespace symbols
