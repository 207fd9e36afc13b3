// Building windows from the layouts in the program's resources.
//
// A layout is a Qt Designer form. Its controls carry the names the program's logic uses as
// their objectName; a control that the logic addresses by number carries it in the integer
// property "id" (2 is the cancel command). Control types of the program's own are
// registered by name and made by the loader when a layout names their class.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace ui_toolkit {

using ControlFactory = std::function<QWidget*(QWidget* parent)>;

// Makes `class_name` in layouts a control made by `factory`.
void RegisterControlType(const QString& class_name, ControlFactory factory);

// Builds the layout `name` as a child of `parent`. Returns nullptr, with the reason in
// `error`, when the layout is missing or cannot be read.
QWidget* LoadLayout(const QString& name, QWidget* parent, QString* error = nullptr);

// The text of the property `property` that the top control of the layout `name` carries
// (e.g. "true" for a boolean), read without building the layout; empty when it has none.
QString LayoutRootProperty(const QString& name, QStringView property);

// The control's "id"; 0 when it has none.
int ControlId(const QObject* control);
// The first control under `root` with this "id", or nullptr.
QWidget* ControlById(const QWidget* root, int id);
// Every control under `root` whose "id" lies in [first, last], in ascending id order.
QList<QWidget*> ControlsInIdRange(const QWidget* root, int first, int last);

}  // namespace ui_toolkit
