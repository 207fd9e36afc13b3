/*
 * Looks up the program's compiled-in resources under one Qt resource root. Strings, colours and
 * skins come from values.xml, which is parsed once into sorted maps on first use. The global
 * definitions come from xml_init.xml, parsed once, with the colour references in their style sheet
 * filled in from the same colour map. Images are found by name, with scale variants chosen by
 * suffix, and layouts are read as raw XML. String, Color, Skin, Image and Layout print a message
 * to stderr for a missing name and return an empty value.
 */
#include "ui_toolkit/resources.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <iostream>
#include <map>

namespace ui_toolkit {
namespace {

constexpr char kRoot[] = ":/tovir/";

// Only reports the name; the caller still returns its own empty value.
void Missing(const char* kind, const QString& name) {
  std::cerr << "tovirinput-deployer: the program has no " << kind << " named \""
            << name.toStdString() << "\"\n";
}

QByteArray ReadResource(const QString& path) {
  QFile file(QString(kRoot) + path);
  // A missing or unreadable resource reads as an empty array, which callers treat as absent.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QMargins ParseMargins(const QString& text) {
  auto parts = text.split(',');
  // A value without exactly four comma-separated parts, including a missing attribute, gives zero
  // margins, and Skin::Draw then stretches the whole part. Example: "4,2,4,2" gives left 4, top 2,
  // right 4 and bottom 2; a part that is not a number reads as 0.
  if (parts.size() != 4) return {};
  return QMargins(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

struct Values {
  // std::map keeps the names in order for the listing functions.
  std::map<QString, QString> strings;
  std::map<QString, QColor> colors;
  std::map<QString, SkinInfo> skins;
};

// The named values, read from the compiled-in values.xml on first use.
const Values& TheValues() {
  // The lambda runs once, on the first call, and its result is kept for the process. A later
  // element whose name was already seen replaces the earlier value.
  static const Values values = [] {
    Values v;
    QXmlStreamReader xml(ReadResource("values.xml"));
    while (!xml.atEnd()) {
      // Only start elements matter; readElementText reads each value and moves past its end tag.
      if (!xml.readNext() || !xml.isStartElement()) continue;
      auto attrs = xml.attributes();
      QString name = attrs.value("name").toString();
      if (xml.name() == u"string") {
        v.strings[name] = xml.readElementText();
      } else if (xml.name() == u"color") {
        // Text that QColor cannot parse gives an invalid colour, which FillColors turns into
        // "transparent".
        v.colors[name] = QColor(xml.readElementText().trimmed());
      } else if (xml.name() == u"skin") {
        SkinInfo skin;
        skin.name = name;
        skin.image = attrs.value("src").toString();
        skin.image_large = attrs.value("src_large").toString();
        // Missing attributes take the SkinInfo defaults, type imglist and one state; scaled holds
        // only for the exact text "1".
        skin.type = attrs.hasAttribute("type") ? attrs.value("type").toString() : "imglist";
        skin.states = attrs.hasAttribute("states") ? attrs.value("states").toInt() : 1;
        skin.margins = ParseMargins(attrs.value("margins").toString());
        skin.scaled = attrs.value("scaled") == u"1";
        v.skins[name] = skin;
      }
    }
    // A parse error ends the loop, and the values read before it are kept.
    if (xml.hasError()) {
      std::cerr << "tovirinput-deployer: the named values cannot be read: "
                << xml.errorString().toStdString() << "\n";
    }
    return v;
  }();
  return values;
}

QString ImagePath(const QString& name) {
  // Scale variants are stored as "name@150.png" for the resource "name#150".
  QString file = name;
  file.replace('#', '@');
  return QString(kRoot) + "images/" + file + ".png";
}

template <typename Map>
QStringList Keys(const Map& map) {
  QStringList out;
  for (const auto& [key, value] : map) out << key;
  return out;
}

}  // namespace

QString Resources::String(const QString& name) {
  const auto& strings = TheValues().strings;
  auto it = strings.find(name);
  if (it == strings.end()) {
    Missing("string", name);
    return {};
  }
  return it->second;
}

QColor Resources::Color(const QString& name) {
  const auto& colors = TheValues().colors;
  auto it = colors.find(name);
  if (it == colors.end()) {
    Missing("colour", name);
    return {};
  }
  return it->second;
}

const SkinInfo* Resources::Skin(const QString& name) {
  const auto& skins = TheValues().skins;
  auto it = skins.find(name);
  if (it == skins.end()) {
    Missing("skin", name);
    return nullptr;
  }
  return &it->second;
}

bool Resources::HasImage(const QString& name) { return QFile::exists(ImagePath(name)); }

QPixmap Resources::Image(const QString& name, int scale) {
  // The variant drawn for the scale, else the largest one drawn for a smaller scale.
  for (int variant : {300, 250, 200, 175, 150, 125}) {
    // Example: scale 160 skips 300 down to 175, then takes "name#150" if it exists and marks it
    // with ratio 1.5. At the default 100 every variant is skipped and the plain image is loaded.
    if (variant > scale) continue;
    QString variant_name = name + "#" + QString::number(variant);
    // Absent variants are passed over silently; only a missing plain image is reported.
    if (!HasImage(variant_name)) continue;
    QPixmap pixmap(ImagePath(variant_name));
    pixmap.setDevicePixelRatio(variant / 100.0);
    return pixmap;
  }
  QPixmap pixmap(ImagePath(name));
  if (pixmap.isNull()) Missing("image", name);
  return pixmap;
}

QIcon Resources::Icon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(ImagePath("IDI_DEPLOY_" + QString::number(size)), QSize(size, size));
  }
  return icon;
}

QByteArray Resources::Layout(const QString& name) {
  QByteArray xml = ReadResource("layouts/" + name + ".ui");
  if (xml.isEmpty()) Missing("layout", name);
  return xml;
}

QString Resources::FillColors(const QString& text) {
  // The pattern is compiled once; a colour name may hold letters, digits, underscores and dots.
  static const QRegularExpression reference(R"(@color/([A-Za-z0-9_.]+))");
  QString out;
  qsizetype last = 0;
  auto matches = reference.globalMatch(text);
  while (matches.hasNext()) {
    auto match = matches.next();
    out += text.mid(last, match.capturedStart() - last);
    QColor color = Color(match.captured(1));
    // Example: "color: @color/link.color;" becomes "color: #rrggbb;" with that colour's value. An
    // unknown name is reported by Color and becomes "transparent".
    out += color.isValid() ? color.name() : QString("transparent");
    last = match.capturedEnd();
  }
  out += text.mid(last);
  return out;
}

const GlobalDefinitions& Resources::Globals() {
  static const GlobalDefinitions globals = [] {
    GlobalDefinitions g;
    QXmlStreamReader xml(ReadResource("xml_init.xml"));
    while (!xml.atEnd()) {
      if (!xml.readNext() || !xml.isStartElement()) continue;
      if (xml.name() == u"font") {
        g.font_pixel_size = xml.attributes().value("size").toInt();
      } else if (xml.name() == u"face") {
        // Each face element adds one name, in document order.
        g.font_faces << xml.readElementText().trimmed();
      } else if (xml.name() == u"style") {
        g.style_sheet = FillColors(xml.readElementText());
      }
    }
    if (xml.hasError()) {
      std::cerr << "tovirinput-deployer: the global definitions cannot be read: "
                << xml.errorString().toStdString() << "\n";
    }
    // A missing, zero or negative size falls back to 12 pixels.
    if (g.font_pixel_size <= 0) g.font_pixel_size = 12;
    return g;
  }();
  return globals;
}

QStringList Resources::StringNames() { return Keys(TheValues().strings); }
QStringList Resources::ColorNames() { return Keys(TheValues().colors); }
QStringList Resources::SkinNames() { return Keys(TheValues().skins); }

QStringList Resources::LayoutNames() {
  QStringList out;
  for (const QString& file : QDir(QString(kRoot) + "layouts").entryList({"*.ui"}, QDir::Files)) {
    // chopped(3) drops the ".ui" extension, so the names are those that Layout takes.
    out << file.chopped(3);
  }
  return out;
}

}  // namespace ui_toolkit
