// Makes the built-in skin packages of the program folder's "skin" folder:
//   tovir_make_skins <output folder>
// Each package holds a "skin.xml" header and a few one-colour images. "classic.qzs" and
// "bamboo.qzs" are zip archives, "ink.qzs" is a compound document. The packages are kept in
// the repository; run scripts/make_skins.sh after changing this file.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "skin/package_writer.h"

namespace {

// One 8-bit red, green and blue value, passed as is to SolidPng with full opacity.
struct Colour {
  std::uint8_t r, g, b;
};

// One built-in package. `file` is its name in the output folder, `zip` picks a zip archive over a
// compound document, and the three colours fill the package's three images.
struct Skin {
  const char* file;
  bool zip;
  const char* guid;
  const char* name;
  const char* description;
  Colour background, highlight, text;
};

// Builds skin.xml as one empty element per field, with the text in a value attribute. Values are
// pasted in unescaped, so a name or description must not contain quotes, ampersands or angle
// brackets.
std::string Header(const Skin& skin) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  xml += "<skin version=\"1.0\">\n";
  auto field = [&xml](const char* name, const std::string& value) {
    xml += std::string("  <") + name + " value=\"" + value + "\"/>\n";
  };
  field("name", skin.name);
  field("author", "TovirInput");
  field("time", "2026-12-12 00:00:00");
  field("email", "");
  field("version", "1.0");
  field("discrip", skin.description);
  field("guid", skin.guid);
  field("account", "");
  xml += "</skin>\n";
  return xml;
}

bool MakeSkin(const std::filesystem::path& folder, const Skin& skin) {
  using skin_tools::SolidPng;
  struct Image {
    const char* name;
    std::string png;
  };
  // The background and highlight images are 16 by 16 pixels and the text image 4 by 4. Both kinds
  // of package get the same encoded PNG bytes.
  std::vector<Image> images = {
      {"background.png", SolidPng(16, 16, skin.background.r, skin.background.g, skin.background.b)},
      {"highlight.png", SolidPng(16, 16, skin.highlight.r, skin.highlight.g, skin.highlight.b)},
      {"text.png", SolidPng(4, 4, skin.text.r, skin.text.g, skin.text.b)},
  };
  std::filesystem::path path = folder / skin.file;
  if (skin.zip) {
    std::vector<skin_tools::ZipEntry> entries;
    entries.push_back({"skin.xml", Header(skin)});
    // The zip gets an explicit folder entry for images/. The compound document needs none, since
    // the path's first component makes the storage.
    entries.push_back({"images/", "", true});
    for (const auto& image : images)
      entries.push_back({std::string("images/") + image.name, image.png});
    return skin_tools::WriteZip(path, entries);
  }
  std::vector<skin_tools::DocEntry> entries;
  entries.push_back({"skin.xml", Header(skin)});
  for (const auto& image : images)
    entries.push_back({std::string("images/") + image.name, image.png});
  return skin_tools::WriteCompoundDocument(path, entries);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const Skin skins[] = {
      {"classic.qzs",
       true,
       "{4646D9DB-8BDC-44E9-87D3-C2159E2FBFDC}",
       "墨川经典",
       "墨川输入法的默认皮肤：白底蓝字。",
       {250, 250, 250},
       {41, 98, 255},
       {32, 32, 32}},
      {"bamboo.qzs",
       true,
       "{A3094E98-ABBE-44EB-A680-85C562C68B2F}",
       "青竹",
       "淡绿底色，竹青高亮。",
       {236, 246, 236},
       {46, 139, 87},
       {24, 48, 24}},
      {"ink.qzs",
       false,
       "{C62A24CC-7536-4916-BE5A-0AB4B29275CA}",
       "水墨",
       "深色皮肤：墨色底，朱砂高亮。",
       {34, 34, 38},
       {190, 48, 48},
       {236, 236, 236}},
  };
  // Stops at the first package that fails and returns 1, so later packages are not written; a
  // wrong argument count returns 2 before anything is written.
  for (const auto& skin : skins) {
    if (!MakeSkin(argv[1], skin)) {
      std::fprintf(stderr, "cannot write %s\n", skin.file);
      return 1;
    }
  }
  return 0;
}
