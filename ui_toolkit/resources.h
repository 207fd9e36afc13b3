// The program's own resources, compiled into it and looked up by name: window layouts,
// named strings, colours and skins, images and the icon, and the global definitions every
// window starts from.
//
// A name that is not there is a mistake of the program, never of the user: the lookup says
// so on stderr and hands back an empty value, and the resource tests check every name the
// program uses.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace ui_toolkit {

// A named skin: one image cut into `states` equal parts side by side.
struct SkinInfo {
  QString name;
  QString image;        // the image resource
  QString image_large;  // used instead above 100 %, when set
  QString type;         // "imglist" (the default) or "colormask"
  int states = 1;
  QMargins margins;     // edges of each part that keep their size when drawn larger
  bool scaled = false;  // pick the image drawn for the current display scale
};

// The global definitions ("UIDEF:XML_INIT").
struct GlobalDefinitions {
  QStringList font_faces;  // in order of preference
  int font_pixel_size = 12;
  QString style_sheet;  // with the named colours filled in
};

class Resources {
 public:
  static QString String(const QString& name);
  static QColor Color(const QString& name);
  static const SkinInfo* Skin(const QString& name);
  // The image `name` (names may carry a scale suffix, "symbols_close#150"). For a scale
  // above 100 the variant drawn for it is taken, else the one drawn for the nearest smaller
  // scale; its device pixel ratio says which.
  static QPixmap Image(const QString& name, int scale = 100);
  // Whether the image exists exactly under this name.
  static bool HasImage(const QString& name);
  // The program's icon "IDI_DEPLOY" in all its sizes.
  static QIcon Icon();
  // The XML of the layout `name`; empty when there is none.
  static QByteArray Layout(const QString& name);
  static const GlobalDefinitions& Globals();

  // "@color/NAME" in `text` replaced by the named colour's "#rrggbb".
  static QString FillColors(const QString& text);

  // Every name of a kind, for checks.
  static QStringList StringNames();
  static QStringList ColorNames();
  static QStringList SkinNames();
  static QStringList LayoutNames();
};

}  // namespace ui_toolkit
