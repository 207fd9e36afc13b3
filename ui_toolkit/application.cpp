#include "ui_toolkit/application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>
#include <QWidget>

#include "platform/desktop_windows.h"
#include "ui_toolkit/controls.h"
#include "ui_toolkit/message_icons.h"
#include "ui_toolkit/resources.h"
#include "ui_toolkit/skin.h"

namespace ui_toolkit {
namespace {

// Check boxes and radio buttons drawn with the program's skins.
class SkinStyle : public QProxyStyle {
 public:
  SkinStyle()
      : QProxyStyle(QStyleFactory::create("Fusion")),
        checkbox_("skin.setting_checkbox"),
        radio_("skin.setting_radio") {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const Skin* skin = element == PE_IndicatorCheckBox      ? &checkbox_
                       : element == PE_IndicatorRadioButton ? &radio_
                                                            : nullptr;
    if (!skin || skin->empty()) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    int state = kSkinNormal;
    if (!(option->state & State_Enabled)) {
      state = kSkinDisabled;
    } else if (option->state & State_Sunken) {
      state = kSkinPushed;
    } else if (option->state & State_MouseOver) {
      state = kSkinHover;
    }
    if (option->state & State_On) state += 4;
    QRect target(QPoint(0, 0), skin->StateSize());
    target.moveCenter(option->rect.center());
    skin->Draw(*painter, target, state);
  }

  // Message boxes show the program's own icons, and buttons carry only their text.
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    QIcon icon = MessageIcon(which);
    return icon.isNull() ? QProxyStyle::standardIcon(which, option, widget) : icon;
  }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
        if (!checkbox_.empty()) return checkbox_.StateSize().width();
        break;
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        if (!radio_.empty()) return radio_.StateSize().width();
        break;
      default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  Skin checkbox_;
  Skin radio_;
};

// Qt on X11 names a window whose title is empty after the application, while the program's
// message boxes (and any other window without a title) are meant to show an empty caption.
// The title is cleared again whenever Qt has written it: when the window is about to be
// mapped and when its title changes.
class EmptyTitleKeeper : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) &&
        watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      const Qt::WindowType type = widget->windowType();
      if ((type == Qt::Window || type == Qt::Dialog) && widget->windowTitle().isEmpty() &&
          widget->internalWinId() && QGuiApplication::platformName() == "xcb") {
        QGuiApplication::sync();  // Qt's own title reaches the server first
        platform::SetWindowTitle(widget->internalWinId(), "");
      }
    }
    return false;
  }
};

bool g_controls_registered = false;

}  // namespace

QString ChooseFontFamily(const QStringList& faces, const QStringList& available,
                         const QStringList& fallbacks) {
  for (const QStringList* list : {&faces, &fallbacks}) {
    for (const QString& face : *list) {
      for (const QString& family : available) {
        if (family.compare(face, Qt::CaseInsensitive) == 0) return family;
      }
    }
  }
  return {};
}

void ApplyGlobalDefinitions() {
  const GlobalDefinitions& globals = Resources::Globals();
  if (!g_controls_registered) {
    RegisterToolkitControls();
    g_controls_registered = true;
  }
  constexpr char kTitleKeeper[] = "empty-title-keeper";  // one per Qt application
  if (!qApp->findChild<QObject*>(kTitleKeeper, Qt::FindDirectChildrenOnly)) {
    auto* keeper = new EmptyTitleKeeper(qApp);
    keeper->setObjectName(kTitleKeeper);
    qApp->installEventFilter(keeper);
  }
  QApplication::setStyle(new SkinStyle);
  // Any face that writes simplified Chinese will do when none of the named ones is there.
  QString family = ChooseFontFamily(globals.font_faces, QFontDatabase::families(),
                                    QFontDatabase::families(QFontDatabase::SimplifiedChinese));
  QFont font = QApplication::font();
  if (!family.isEmpty()) font.setFamily(family);
  font.setPixelSize(globals.font_pixel_size);
  QApplication::setFont(font);
  QApplication::setWindowIcon(Resources::Icon());
  qApp->setStyleSheet(globals.style_sheet);
}

QApplication* NewQtApplication() {
  static int argc = 1;
  static char name[] = "tovirinput-deployer";
  static char* argv[] = {name, nullptr};
  QApplication::setApplicationName(kHostWindowClass);
  // Where X11 is there (also under a Wayland session), windows go there: the program's
  // windows must find and raise each other across processes, which Wayland does not allow.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  auto* application = new QApplication(argc, argv);
  // Qt's own texts (the standard buttons of message boxes among them) in the program's
  // language, from Qt's translations.
  auto* translator = new QTranslator(application);
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
  return application;
}

Application::Application() {
  if (!QApplication::instance()) owned_ = NewQtApplication();
  ApplyGlobalDefinitions();
}

Application::~Application() { delete owned_; }

bool CanReachOtherWindows() {
  return QGuiApplication::platformName() == "xcb" && platform::HaveDesktopWindows();
}

bool ActivateRunningWindow(const QString& title) {
  if (!CanReachOtherWindows()) return false;
  auto window = platform::FindTopLevelWindow(title.toStdString());
  return window && platform::ActivateWindow(*window);
}

bool RaiseRunningWindow(const QString& title) {
  if (!CanReachOtherWindows()) return false;
  auto window = platform::FindTopLevelWindow(title.toStdString(), kHostWindowClass);
  return window && platform::RaiseWindowWithoutFocus(*window);
}

}  // namespace ui_toolkit
