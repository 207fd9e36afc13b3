// The preview box (试一试): a line where the person types keys and sees the preedit and
// the paged candidates the input method would show, from an engine that runs in a child
// process on a scratch copy of the user data folder (PreviewClient).
#pragma once

#include <QSocketNotifier>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "preview/preview_client.h"
#include "ui_toolkit/dialog.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace preview {

// A key as the engine takes it: an X keysym and the engine's modifier mask (Shift 1,
// Lock 2, Control 4, Alt 8, release 1 << 30). Nothing for keys the preview does not pass
// on (releases of keys other than modifiers, keys without a keysym).
struct EngineKey {
  int code = 0;
  int mask = 0;
};
std::optional<EngineKey> EngineKeyOf(const QKeyEvent& event);

class CTryDlg : public ui_toolkit::Dialog {
  Q_OBJECT

 public:
  // The pending customisation files of the settings window, asked for at the start and
  // at every change; empty for the deployed state.
  using PendingSource = std::function<std::vector<CustomFile>()>;

  struct Options {
    std::filesystem::path program;  // the program that serves "/try --serve"
    std::string user_dir;
    std::string shared_dir;
    // The deployed state ("/try"): no pending settings, no deployment.
    bool deployed_state = false;
    PendingSource pending;
  };

  explicit CTryDlg(Options options, QWidget* owner = nullptr);
  ~CTryDlg() override;

  // Starts the preview (again, when it was closed); false when the engine could not be
  // started (the status line says why).
  bool Start();
  // The settings window changed a setting: the preview takes the new pending settings.
  void SettingsChanged();
  // Candidates in a row (横排) or one under the other (竖排).
  void SetHorizontal(bool horizontal);
  // Places the box beside `window`, on the side with room for it.
  void PlaceBeside(QWidget* window);
  // Ends the preview: the engine stops and the scratch folder is removed.
  void StopPreview();

  PreviewClient& client() { return client_; }
  // The last snapshot shown.
  const Snapshot& shown() const { return shown_; }
  // Waits (running the event loop) until no request is unanswered; for tests.
  bool WaitIdle(int timeout_ms);

 protected:
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnReadable();
  void Show(const Snapshot& s);
  void ShowStatus(const Snapshot& s);
  // Sends a key; `press`, when given, goes to the line if the engine does not take the key.
  void SendKey(const EngineKey& key, std::unique_ptr<QKeyEvent> press = nullptr);
  void DropNotifier();

  Options options_;
  PreviewClient client_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QLineEdit* edit_ = nullptr;
  QLabel* preedit_ = nullptr;
  QLabel* candidates_ = nullptr;
  QLabel* page_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* mode_ = nullptr;
  QComboBox* schemas_ = nullptr;
  bool horizontal_ = true;
  bool filling_schemas_ = false;
  // Key presses sent to the engine and not answered yet, to hand to the line when the
  // engine does not take them.
  std::deque<std::unique_ptr<QKeyEvent>> unanswered_;
  bool replaying_ = false;
  Snapshot shown_;
};

}  // namespace preview
