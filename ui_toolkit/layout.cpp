#include "ui_toolkit/layout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QUiLoader>
#include <algorithm>
#include <memory>

#include "ui_toolkit/resources.h"

namespace ui_toolkit {
namespace {

QHash<QString, ControlFactory>& ControlTypes() {
  static QHash<QString, ControlFactory> types;
  return types;
}

class Loader : public QUiLoader {
 public:
  QWidget* createWidget(const QString& class_name, QWidget* parent, const QString& name) override {
    auto it = ControlTypes().find(class_name);
    if (it == ControlTypes().end()) return QUiLoader::createWidget(class_name, parent, name);
    QWidget* widget = it.value()(parent);
    widget->setObjectName(name);
    return widget;
  }
};

// The layouts use Qt's own widgets and the program's registered controls only. A loader
// loads the Designer plugins of every library path's "designer" folder as it is made, which
// would bring Qt Quick, Qml, Network and OpenGL for nothing: it is made while there are no
// library paths, which come back at once (platform and image plugins need them).
std::unique_ptr<Loader> MakeLoader() {
  const QStringList paths = QCoreApplication::libraryPaths();
  QCoreApplication::setLibraryPaths({});
  auto loader = std::make_unique<Loader>();
  QCoreApplication::setLibraryPaths(paths);
  return loader;
}

// Style sheets in layouts may name colours ("@color/link.color").
void FillStyleSheetColors(QWidget* root) {
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    QString sheet = w->styleSheet();
    if (sheet.contains("@color/")) w->setStyleSheet(Resources::FillColors(sheet));
  }
}

}  // namespace

void RegisterControlType(const QString& class_name, ControlFactory factory) {
  ControlTypes().insert(class_name, std::move(factory));
}

QWidget* LoadLayout(const QString& name, QWidget* parent, QString* error) {
  QByteArray xml = Resources::Layout(name);
  if (xml.isEmpty()) {
    if (error) *error = "no layout named " + name;
    return nullptr;
  }
  QBuffer buffer(&xml);
  buffer.open(QIODevice::ReadOnly);
  std::unique_ptr<Loader> loader = MakeLoader();
  QWidget* root = loader->load(&buffer, parent);
  if (!root) {
    if (error) *error = "layout " + name + ": " + loader->errorString();
    return nullptr;
  }
  FillStyleSheetColors(root);
  return root;
}

int ControlId(const QObject* control) { return control->property("id").toInt(); }

QWidget* ControlById(const QWidget* root, int id) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (ControlId(w) == id) return w;
  }
  return nullptr;
}

QList<QWidget*> ControlsInIdRange(const QWidget* root, int first, int last) {
  QList<QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    int id = ControlId(w);
    if (id >= first && id <= last) out << w;
  }
  std::stable_sort(out.begin(), out.end(),
                   [](QWidget* a, QWidget* b) { return ControlId(a) < ControlId(b); });
  return out;
}

}  // namespace ui_toolkit
