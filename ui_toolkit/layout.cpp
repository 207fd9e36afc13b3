#include "ui_toolkit/layout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <algorithm>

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

}  // namespace

void RegisterControlType(const QString& class_name, ControlFactory factory) {
  ControlTypes().insert(class_name, std::move(factory));
}

QWidget* LoadLayout(const QString& name, QWidget* parent, QString* error) {
  QByteArray xml = Resources::Layout(name);
  // Style sheets in layouts may name colours ("@color/link.color"). They are filled in
  // before the controls are made, so that every control is styled once.
  if (xml.contains("@color/")) xml = Resources::FillColors(QString::fromUtf8(xml)).toUtf8();
  if (xml.isEmpty()) {
    if (error) *error = "no layout named " + name;
    return nullptr;
  }
  QBuffer buffer(&xml);
  buffer.open(QIODevice::ReadOnly);
  // A loader loads, as it is made, every Qt Designer plugin under the library paths (the
  // quick widget's brings in Qt Quick and QML). The program's layouts need none: the loader
  // is made while the paths are empty.
  const QStringList library_paths = QCoreApplication::libraryPaths();
  QCoreApplication::setLibraryPaths({});
  Loader loader;
  QCoreApplication::setLibraryPaths(library_paths);
  QWidget* root = loader.load(&buffer, parent);
  if (!root) {
    if (error) *error = "layout " + name + ": " + loader.errorString();
    return nullptr;
  }
  return root;
}

QString LayoutRootProperty(const QString& name, QStringView property) {
  QXmlStreamReader xml(Resources::Layout(name));
  // <ui> holds the top <widget>, whose own <property> elements come before its children.
  if (!xml.readNextStartElement() || xml.name() != u"ui") return {};
  while (xml.readNextStartElement()) {
    if (xml.name() != u"widget") {
      xml.skipCurrentElement();
      continue;
    }
    while (xml.readNextStartElement()) {
      if (xml.name() != u"property") return {};
      if (xml.attributes().value("name") != property) {
        xml.skipCurrentElement();
        continue;
      }
      // The value is the one element inside, e.g. <bool>true</bool>.
      if (!xml.readNextStartElement()) return {};
      return xml.readElementText().trimmed();
    }
    return {};
  }
  return {};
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
