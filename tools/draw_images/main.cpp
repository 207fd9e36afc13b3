// Draws the program's images into a folder: draw_images OUTPUT_DIR.
//
// Every image is drawn with vector shapes in a base coordinate system and rendered at the
// scales it is shipped for, so the larger variants ("name@150.png" for the resource
// "name#150") are as sharp as the base one. Images with several states are strips of
// equal cells side by side, in the order the skins in values.xml expect (buttons: normal,
// hover, pushed, disabled).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Output folder that Save writes every PNG into; main sets it once before any drawing function
// runs, so it must not be read earlier.
QString g_out;

using CellPainter = std::function<void(QPainter&, const QRectF& cell, int state)>;

// Renders `states` cells of `cell_w` x `cell_h` base units at `scale`.
QImage Strip(int states, double cell_w, double cell_h, double scale, const CellPainter& draw) {
  // Cell sizes are rounded to whole pixels, for example 24 units at 175 % gives lround(42.0) = 42
  // and 17 units at 1.25 gives lround(21.25) = 21, so every cell starts on an exact pixel column
  // in the strip.
  int w = static_cast<int>(std::lround(cell_w * scale));
  int h = static_cast<int>(std::lround(cell_h * scale));
  // The strip is `states` cells wide and one cell high, and it starts fully transparent so undrawn
  // areas stay see-through.
  QImage image(w * states, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < states; ++i) {
    p.save();
    // Each cell gets its own origin at i * w pixels; save/restore keeps the transform and clip
    // from leaking into the next cell.
    p.translate(i * w, 0);
    // Scaling by the rounded pixel size over the base size, not by `scale` itself, makes the base
    // rectangle fill the cell exactly; 21 / 17 ≈ 1.235 instead of 1.25 in the example above.
    p.scale(static_cast<double>(w) / cell_w, static_cast<double>(h) / cell_h);
    // The clip keeps strokes and shadows that reach past the cell edge from bleeding into the
    // neighbouring state.
    p.setClipRect(QRectF(0, 0, cell_w, cell_h));
    draw(p, QRectF(0, 0, cell_w, cell_h), i);
    p.restore();
  }
  return image;
}

void Save(const QImage& image, const QString& name) {
  QString path = g_out + "/" + name + ".png";
  // A write failure ends the whole program with status 1, so a run never leaves a partly written
  // set without saying so.
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// Saves the image at 100 % and at each further scale as "name@<percent>".
void SaveScaled(const QString& name, std::initializer_list<int> percents,
                const std::function<QImage(double)>& render) {
  // The 100 % image carries the bare name; only the listed extra scales get the "@percent" suffix,
  // for example "symbols_close@175".
  Save(render(1.0), name);
  for (int percent : percents) Save(render(percent / 100.0), name + "@" + QString::number(percent));
}

// Parses a "#rrggbb" name and then overrides its alpha, so Rgba("#d5dde9", 0) is the same colour
// fully transparent.
QColor Rgba(const char* hex, int alpha = 255) {
  QColor c(hex);
  c.setAlpha(alpha);
  return c;
}

// Cell indices in a four-state strip, in the left-to-right order the strips are drawn.
enum State { kNormal = 0, kHover = 1, kPushed = 2, kDisabled = 3 };

// A state's colour out of four.
QColor Pick(int state, const char* normal, const char* hover, const char* pushed,
            const char* disabled) {
  // The index is taken modulo 4, so the checked cells 4 to 7 of an eight-cell strip would map back
  // onto the same four colours.
  const char* names[] = {normal, hover, pushed, disabled};
  return QColor(names[state % 4]);
}

QPen Stroke(const QColor& color, double width) {
  // Round caps and joins keep short strokes and corners soft when they are drawn at fractional
  // scales.
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// A soft shadow around a white panel inset by `shadow` on every side.
void ShadowPanel(QPainter& p, const QRectF& r, double shadow, double radius, const QColor& fill,
                 const QColor& border) {
  // Draws one ring per unit of `shadow`, from the outer edge inwards; the rings overlap, so the
  // darkness builds up towards the panel.
  for (int i = 0; i < static_cast<int>(shadow); ++i) {
    // The power curve keeps the outer rings very faint: with shadow 10, ring 9 gets 3 + 26 = 29,
    // then 29 / 10 * 2.2 truncates to an alpha of 6, while ring 0 ends up at 0.
    double alpha = 3.0 + 26.0 * std::pow((i + 1) / shadow, 2.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 40, 80, static_cast<int>(alpha / shadow * 2.2)));
    // Each ring is moved one unit down (top +1, bottom +1), so the shadow looks heavier below the
    // panel, and its corner radius grows outward so the rings stay concentric.
    p.drawRoundedRect(r.adjusted(i, i + 1, -i, -i + 1), radius + shadow - i, radius + shadow - i);
  }
  p.setBrush(fill);
  p.setPen(QPen(border, 1));
  // The extra half unit puts the 1-unit border on pixel centres at scale 1, so it draws as a crisp
  // line.
  p.drawRoundedRect(r.adjusted(shadow + 0.5, shadow + 0.5, -shadow - 0.5, -shadow - 0.5), radius,
                    radius);
}

// The product mark: a rounded square of river blue with three flowing strokes, drawn in a
// 64 x 64 box.
void Mark(QPainter& p, const QRectF& box) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 64.0, box.height() / 64.0);
  // The gradient runs corner to corner across the 64-unit box, light at the top left and dark at
  // the bottom right.
  QLinearGradient bg(0, 0, 64, 64);
  bg.setColorAt(0, QColor("#4fa0ff"));
  bg.setColorAt(1, QColor("#1f5fd6"));
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
  p.setBrush(Qt::NoBrush);
  const double xs[] = {19, 32, 45};
  const double widths[] = {6.5, 6.5, 6.5};
  for (int i = 0; i < 3; ++i) {
    QPainterPath path;
    double x = xs[i];
    // The first stroke is shorter (16 to 46) than the other two (13 to 51), and only the middle
    // stroke is fully opaque.
    double top = i == 0 ? 16 : 13;
    double bottom = i == 0 ? 46 : 51;
    path.moveTo(x + 2, top);
    // Each stroke leans from upper right to lower left with an S-shaped bend given by the two
    // control points on either side of x.
    path.cubicTo(x - 4, top + 10, x + 5, bottom - 14, x - 3, bottom);
    p.setPen(Stroke(QColor(255, 255, 255, i == 1 ? 255 : 235), widths[i]));
    p.drawPath(path);
  }
  p.restore();
}

void Cross(QPainter& p, const QPointF& c, double half, const QPen& pen) {
  p.setPen(pen);
  // Two diagonals of half-length `half` through the centre; the pen is set here, so callers need
  // not set it first.
  p.drawLine(QPointF(c.x() - half, c.y() - half), QPointF(c.x() + half, c.y() + half));
  p.drawLine(QPointF(c.x() - half, c.y() + half), QPointF(c.x() + half, c.y() - half));
}

// A filled button face with a border, per state.
void Face(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& border) {
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  // Insetting by half a unit keeps the 1-unit border wholly inside the rectangle instead of half
  // clipped by the cell.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void Icon() {
  // The icon is painted directly at each pixel size instead of through Strip, and each size is
  // saved as IDI_DEPLOY_<size>.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Mark(p, QRectF(0, 0, size, size));
    // Painting is ended before saving so everything drawn is in the image when it is written.
    p.end();
    Save(image, "IDI_DEPLOY_" + QString::number(size));
  }
}

void Frames() {
  Save(Strip(1, 64, 64, 1,
             [](QPainter& p, const QRectF& r, int) {
               ShadowPanel(p, r, 10, 4, Qt::white, QColor("#d5dde9"));
             }),
       "setting_frame");
  Save(Strip(1, 64, 64, 1,
             [](QPainter& p, const QRectF& r, int) {
               ShadowPanel(p, r, 10, 6, Qt::white, QColor("#b8cbe6"));
             }),
       "setting_frame2");
  Save(Strip(1, 40, 40, 1,
             [](QPainter& p, const QRectF& r, int) {
               // A fully transparent border leaves only the shadow rings and the white panel.
               ShadowPanel(p, r, 8, 3, Qt::white, QColor(0, 0, 0, 0));
             }),
       "bg_shadow");
  // A tiny fully transparent image with no drawing at all.
  QImage transparent(4, 4, QImage::Format_ARGB32_Premultiplied);
  transparent.fill(Qt::transparent);
  Save(transparent, "transparent");
  Save(Strip(1, 24, 24, 1,
             [](QPainter& p, const QRectF& r, int) {
               Face(p, r, 4, QColor("#f7f9fc"), QColor("#e1e7f0"));
             }),
       "setting_group_bkgnd");
  Save(Strip(1, 200, 2, 1,
             [](QPainter& p, const QRectF& r, int) {
               // The gradient fades the line in over the first fifth and out over the last fifth
               // of its 200-unit length.
               QLinearGradient g(0, 0, 200, 0);
               g.setColorAt(0, Rgba("#d5dde9", 0));
               g.setColorAt(0.2, QColor("#d5dde9"));
               g.setColorAt(0.8, QColor("#d5dde9"));
               g.setColorAt(1, Rgba("#d5dde9", 0));
               // A 1-unit line starting half a unit down lies in the middle of the 2-unit-high
               // cell.
               p.fillRect(QRectF(0, 0.5, r.width(), 1), g);
             }),
       "img_home_line_normal");
}

void CloseButtons() {
  // Kept in a variable and captured by reference below; SaveScaled calls the render function at
  // once, so the lambda is still alive when Strip uses it.
  auto caption_close = [](QPainter& p, const QRectF& r, int s) {
    // Only hover and pushed get a red backing; the cross then turns white, while normal is grey
    // and disabled pale grey.
    if (s == kHover || s == kPushed) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(s == kHover ? "#e8504a" : "#c63f3a"));
      p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 4, 4);
    }
    QColor c = s == kNormal ? QColor("#7a8699") : s == kDisabled ? QColor("#d0d6df") : Qt::white;
    Cross(p, r.center(), 5, Stroke(c, 1.6));
  };
  SaveScaled("setting_close", {200},
             [&](double scale) { return Strip(4, 30, 30, scale, caption_close); });

  // The same close glyph, smaller, saved at 100, 125, 150, 175 and 200 %.
  SaveScaled("symbols_close", {125, 150, 175, 200}, [](double scale) {
    return Strip(4, 24, 24, scale, [](QPainter& p, const QRectF& r, int s) {
      if (s == kHover || s == kPushed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(s == kHover ? "#e8504a" : "#c63f3a"));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 3, 3);
      }
      QColor c = s == kNormal ? QColor("#6b778a") : s == kDisabled ? QColor("#d0d6df") : Qt::white;
      Cross(p, r.center(), 4.5, Stroke(c, 1.4));
    });
  });
  SaveScaled("symbols_minimize", {125, 150, 175, 200}, [](double scale) {
    return Strip(4, 24, 24, scale, [](QPainter& p, const QRectF& r, int s) {
      if (s == kHover || s == kPushed) {
        p.setPen(Qt::NoPen);
        // Unlike the close button, the minimize backing is a light grey, and the dash keeps a
        // state colour of its own.
        p.setBrush(QColor(s == kHover ? "#e5e9ef" : "#d3dae4"));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 3, 3);
      }
      QColor c = Pick(s, "#6b778a", "#3b4656", "#2a3341", "#d0d6df");
      p.setPen(Stroke(c, 1.4));
      // A 9-unit dash placed slightly below the middle of the 24-unit cell.
      p.drawLine(QPointF(7.5, 12.5), QPointF(16.5, 12.5));
    });
  });
  SaveScaled("symbols_search_close", {125, 150, 175, 200}, [](double scale) {
    return Strip(4, 10, 10, scale, [](QPainter& p, const QRectF& r, int s) {
      Cross(p, r.center(), 3, Stroke(Pick(s, "#9aa5b5", "#5d6b80", "#333333", "#dde2ea"), 1.3));
    });
  });
  SaveScaled("symbols_search_icon", {125, 150, 175, 200}, [](double scale) {
    return Strip(1, 16, 16, scale, [](QPainter& p, const QRectF&, int) {
      p.setPen(Stroke(QColor("#9aa5b5"), 1.5));
      p.setBrush(Qt::NoBrush);
      // The handle starts at 10.4, just outside the lens whose edge lies near 7 + 4.6 × 0.707 ≈
      // 10.25 along the diagonal.
      p.drawEllipse(QPointF(7, 7), 4.6, 4.6);
      p.drawLine(QPointF(10.4, 10.4), QPointF(13.8, 13.8));
    });
  });
}

// A trash can drawn in a fixed 17 by 16 unit area: lid line, handle, a can that narrows to the
// bottom, and two ribs.
void TrashBin(QPainter& p, const QColor& c) {
  p.setPen(Stroke(c, 1.3));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(3, 4), QPointF(14, 4));
  p.drawLine(QPointF(6.5, 4), QPointF(7.2, 2));
  p.drawLine(QPointF(7.2, 2), QPointF(9.8, 2));
  p.drawLine(QPointF(9.8, 2), QPointF(10.5, 4));
  QPainterPath can;
  can.moveTo(4.3, 4.5);
  can.lineTo(5.2, 14.2);
  can.lineTo(11.8, 14.2);
  can.lineTo(12.7, 4.5);
  p.drawPath(can);
  p.drawLine(QPointF(7.3, 7), QPointF(7.5, 11.8));
  p.drawLine(QPointF(9.7, 7), QPointF(9.5, 11.8));
}

void SymbolButtons() {
  auto trash = [](QPainter& p, const QRectF&, int s) {
    TrashBin(p, Pick(s, "#7a8699", "#e8504a", "#c63f3a", "#d0d6df"));
  };
  Save(Strip(4, 17, 16, 1, trash), "trashbin");
  // The same bin at twice the size, giving 34 by 32 pixel cells and a 136-pixel-wide strip.
  Save(Strip(4, 17, 16, 2, trash), "trashbin_2x");
  Save(Strip(4, 32, 32, 1,
             [](QPainter& p, const QRectF& r, int s) {
               Face(p, r, 3, Pick(s, "#ffffff", "#eaf2ff", "#d6e6ff", "#f7f7f7"),
                    Pick(s, "#e3e8ef", "#9cc2ff", "#3485ff", "#eeeeee"));
             }),
       "grid_button");
  Save(Strip(4, 124, 26, 1,
             [](QPainter& p, const QRectF& r, int s) {
               // Normal and disabled cells stay fully transparent; only hover and pushed get a
               // filled backing.
               if (s == kNormal || s == kDisabled) return;
               p.setPen(Qt::NoPen);
               p.setBrush(QColor(s == kHover ? "#eaf2ff" : "#3485ff"));
               p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
             }),
       "tab_button");
  Save(Strip(1, 24, 24, 1,
             [](QPainter& p, const QRectF& r, int) {
               p.setPen(Qt::NoPen);
               p.setBrush(Qt::white);
               p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
             }),
       "colorbtn");
}

void TextButtons() {
  Save(Strip(4, 60, 28, 1,
             [](QPainter& p, const QRectF& r, int s) {
               QColor c = Pick(s, "#3485ff", "#5398ff", "#276dd8", "#b9d2f7");
               // Fill and border share one colour, so this button shows no visible edge.
               Face(p, r, 3, c, c);
             }),
       "setting_button1");
  Save(Strip(4, 60, 28, 1,
             [](QPainter& p, const QRectF& r, int s) {
               Face(p, r, 3, Pick(s, "#ffffff", "#ffffff", "#eaf2ff", "#f5f5f5"),
                    Pick(s, "#c9d3e3", "#3485ff", "#276dd8", "#e0e0e0"));
             }),
       "setting_button2");
  Save(Strip(4, 60, 28, 1,
             [](QPainter& p, const QRectF& r, int s) {
               Face(p, r, 3, Pick(s, "#eef4ff", "#dfeaff", "#cddfff", "#f5f5f5"),
                    Pick(s, "#a9c8ff", "#6fa5ff", "#3485ff", "#e0e0e0"));
             }),
       "setting_button3");
  Save(Strip(4, 60, 28, 1,
             [](QPainter& p, const QRectF& r, int s) {
               Face(p, r, 3, Pick(s, "#ffffff", "#fdeceb", "#f9d6d4", "#f5f5f5"),
                    Pick(s, "#f0a8a5", "#e8504a", "#c63f3a", "#e0e0e0"));
             }),
       "settting_rest");

  // The feedback button: a speech bubble at the left of a framed face; the label sits
  // right of it (the skin keeps 34 units on the left for the bubble).
  SaveScaled("btn_customer_feedback", {200}, [](double scale) {
    return Strip(4, 100, 30, scale, [](QPainter& p, const QRectF& r, int s) {
      Face(p, r, 4, Pick(s, "#ffffff", "#eaf2ff", "#d6e6ff", "#f5f5f5"),
           Pick(s, "#3485ff", "#3485ff", "#276dd8", "#d6dde8"));
      QColor ink = Pick(s, "#3485ff", "#3485ff", "#276dd8", "#c5cedb");
      QPainterPath bubble;
      // The bubble spans x 12 to 27, inside the 34 units left free for it.
      bubble.addRoundedRect(QRectF(12, 8.5, 15, 11), 3, 3);
      QPainterPath tail;
      tail.moveTo(15.5, 19);
      tail.lineTo(15, 23);
      tail.lineTo(19.5, 19);
      p.setPen(Stroke(ink, 1.4));
      p.setBrush(Qt::NoBrush);
      // Uniting the bubble with its tail gives one outline, so no stroke is drawn where the tail
      // joins the bubble.
      p.drawPath(bubble.united(tail));
      p.setPen(Stroke(ink, 1.6));
      // Three round-capped points make the dots inside the bubble.
      for (double x : {15.8, 19.5, 23.2}) p.drawPoint(QPointF(x, 14));
    });
  });

  // The open tray shared by the import and export arrows: a U shape whose sides rise to y 13.
  auto tray = [](QPainter& p, const QColor& c) {
    p.setPen(Stroke(c, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(5, 13);
    path.lineTo(5, 18.5);
    path.lineTo(19, 18.5);
    path.lineTo(19, 13);
    p.drawPath(path);
  };
  auto round_bg = [](QPainter& p, const QRectF& r, int s) {
    // Only hover and pushed get the round backing; the other states show the glyph alone.
    if (s != kHover && s != kPushed) return;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(s == kHover ? "#eaf2ff" : "#d6e6ff"));
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
  };
  Save(Strip(4, 24, 24, 1,
             [&](QPainter& p, const QRectF& r, int s) {
               round_bg(p, r, s);
               QColor c = Pick(s, "#3485ff", "#3485ff", "#276dd8", "#c5cedb");
               tray(p, c);
               // Import points the arrow down into the tray, with its head at y 14; export below
               // draws the same shape pointing up, head at 4.5.
               p.drawLine(QPointF(12, 4.5), QPointF(12, 14));
               p.drawLine(QPointF(8.5, 10.5), QPointF(12, 14));
               p.drawLine(QPointF(15.5, 10.5), QPointF(12, 14));
             }),
       "import_button");
  Save(Strip(4, 24, 24, 1,
             [&](QPainter& p, const QRectF& r, int s) {
               round_bg(p, r, s);
               QColor c = Pick(s, "#3485ff", "#3485ff", "#276dd8", "#c5cedb");
               tray(p, c);
               p.drawLine(QPointF(12, 14), QPointF(12, 4.5));
               p.drawLine(QPointF(8.5, 8), QPointF(12, 4.5));
               p.drawLine(QPointF(15.5, 8), QPointF(12, 4.5));
             }),
       "export_button");
  Save(Strip(4, 24, 24, 1,
             [&](QPainter& p, const QRectF& r, int s) {
               round_bg(p, r, s);
               p.save();
               // The bin covers x 3 to 14 and y 2 to 14.2 in its own units; moving it by (3.5, 4)
               // puts its middle near (12, 12), the centre of this 24-unit cell.
               p.translate(3.5, 4);
               TrashBin(p, Pick(s, "#3485ff", "#e8504a", "#c63f3a", "#c5cedb"));
               p.restore();
             }),
       "clear_button");
}

void Choices() {
  // Eight cells: unchecked normal, hover, pushed, disabled, then checked in the same order.
  Save(Strip(8, 16, 16, 1,
             [](QPainter& p, const QRectF&, int s) {
               // Cells 4 to 7 are the checked ones, for example cell 6 is checked and pushed.
               bool checked = s >= 4;
               int st = s % 4;
               QColor border = checked ? Pick(st, "#3485ff", "#5398ff", "#276dd8", "#c8d0dc")
                                       : Pick(st, "#b5c0d0", "#3485ff", "#276dd8", "#dddddd");
               QColor fill = Pick(st, "#ffffff", "#ffffff", "#eaf2ff", "#f3f3f3");
               p.setPen(QPen(border, 1.2));
               p.setBrush(fill);
               p.drawEllipse(QPointF(8, 8), 6.4, 6.4);
               if (checked) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(border);
                 // The checked dot reuses the ring colour, so it follows the state.
                 p.drawEllipse(QPointF(8, 8), 3.4, 3.4);
               }
             }),
       "setting_radio");
  Save(Strip(8, 16, 16, 1,
             [](QPainter& p, const QRectF&, int s) {
               bool checked = s >= 4;
               int st = s % 4;
               if (checked) {
                 QColor c = Pick(st, "#3485ff", "#5398ff", "#276dd8", "#c8d0dc");
                 // A checked box is a solid square in the state colour with a white tick; an
                 // unchecked one is a framed square.
                 Face(p, QRectF(1.5, 1.5, 13, 13), 2.5, c, c);
                 p.setPen(Stroke(Qt::white, 1.6));
                 p.setBrush(Qt::NoBrush);
                 QPainterPath tick;
                 tick.moveTo(4.6, 8.2);
                 tick.lineTo(7, 10.6);
                 tick.lineTo(11.4, 5.8);
                 p.drawPath(tick);
               } else {
                 Face(p, QRectF(1.5, 1.5, 13, 13), 2.5,
                      Pick(st, "#ffffff", "#ffffff", "#eaf2ff", "#f3f3f3"),
                      Pick(st, "#b5c0d0", "#3485ff", "#276dd8", "#dddddd"));
               }
             }),
       "setting_checkbox");
}

void Combo() {
  Save(
      Strip(4, 8, 32, 1,
            [](QPainter& p, const QRectF& r, int s) {
              // Track, then the thumb normal, hover and pushed.
              p.setPen(Qt::NoPen);
              // Cell 0 is the track and cells 1 to 3 the thumb; the empty first colour never gets
              // picked because the cell 0 case is handled before Pick.
              p.setBrush(s == 0 ? QColor("#f0f3f7") : Pick(s, "", "#cdd5e0", "#a9b6c8", "#8e9db3"));
              p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
            }),
      "combo_scroll");
  Save(Strip(4, 40, 28, 1,
             [](QPainter& p, const QRectF& r, int s) {
               Face(p, r, 3, Pick(s, "#ffffff", "#ffffff", "#ffffff", "#f5f5f5"),
                    Pick(s, "#c9d3e3", "#3485ff", "#276dd8", "#e0e0e0"));
             }),
       "combo_header");
  Save(Strip(4, 20, 28, 1,
             [](QPainter& p, const QRectF&, int s) {
               p.setPen(Stroke(Pick(s, "#7a8699", "#3485ff", "#276dd8", "#d0d6df"), 1.5));
               p.setBrush(Qt::NoBrush);
               QPainterPath v;
               v.moveTo(6, 12);
               v.lineTo(10, 16);
               v.lineTo(14, 12);
               p.drawPath(v);
             }),
       "combo_dropbtn");
  Save(
      Strip(1, 16, 16, 1,
            [](QPainter& p, const QRectF& r, int) { Face(p, r, 2, Qt::white, QColor("#c9d3e3")); }),
      "combo_list_bg");
  Save(Strip(1, 16, 16, 1,
             [](QPainter& p, const QRectF& r, int) {
               Face(p, r, 2, Qt::transparent, QColor("#b8cbe6"));
             }),
       "combo_list_ncbg");
  Save(Strip(3, 40, 28, 1,
             [](QPainter& p, const QRectF& r, int s) {
               // Three background shades for the header cells, darkest in the last.
               p.fillRect(r, QColor(s == 0 ? "#f3f6fb" : s == 1 ? "#e8eef8" : "#dde6f4"));
               p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), QColor("#dfe5ee"));
               // A 1-unit separator on the right edge, kept 5 units from the top and bottom.
               p.fillRect(QRectF(r.width() - 1, 5, 1, r.height() - 10), QColor("#dfe5ee"));
             }),
       "lcex_header");
}

// Five sidebar page icons, each as an even (not selected) and an odd (selected) cell.
void Sidebar() {
  Save(Strip(10, 20, 20, 1,
             [](QPainter& p, const QRectF&, int s) {
               // Even cells are unselected, in translucent pale blue; odd cells are selected, in
               // white.
               QColor c = s % 2 ? QColor("#ffffff") : QColor(225, 236, 255, 190);
               p.setPen(Stroke(c, 1.5));
               p.setBrush(Qt::NoBrush);
               // The icon comes from s / 2, so cell 5 is the palette in its selected colour.
               switch (s / 2) {
                 case 0: {  // common: a gear
                   p.drawEllipse(QPointF(10, 10), 2.6, 2.6);
                   for (int i = 0; i < 8; ++i) {
                     // Eight teeth, 45° apart, each running from radius 5 to 7.3 out from the
                     // centre.
                     double a = i * M_PI / 4;
                     p.drawLine(QPointF(10 + 5 * std::cos(a), 10 + 5 * std::sin(a)),
                                QPointF(10 + 7.3 * std::cos(a), 10 + 7.3 * std::sin(a)));
                   }
                   p.drawEllipse(QPointF(10, 10), 5, 5);
                   break;
                 }
                 case 1: {  // appearance: a palette
                   QPainterPath pal;
                   pal.addEllipse(QPointF(10, 10), 7.2, 6.4);
                   p.drawPath(pal);
                   p.setBrush(c);
                   for (auto pt : {QPointF(7, 7.5), QPointF(10.5, 6), QPointF(13.5, 8.5)}) {
                     p.drawEllipse(pt, 1.1, 1.1);
                   }
                   p.setBrush(Qt::NoBrush);
                   p.drawEllipse(QPointF(8.5, 12.8), 1.7, 1.7);
                   break;
                 }
                 case 2: {  // dictionary: an open book
                   QPainterPath book;
                   book.moveTo(10, 5.5);
                   book.cubicTo(7.5, 4, 5, 4, 3, 4.8);
                   book.lineTo(3, 15.5);
                   book.cubicTo(5, 14.7, 7.5, 14.7, 10, 16.2);
                   book.cubicTo(12.5, 14.7, 15, 14.7, 17, 15.5);
                   book.lineTo(17, 4.8);
                   book.cubicTo(15, 4, 12.5, 4, 10, 5.5);
                   book.lineTo(10, 16.2);
                   p.drawPath(book);
                   break;
                 }
                 case 3: {  // advanced: three sliders
                   for (int i = 0; i < 3; ++i) {
                     double y = 5 + i * 5;
                     // Each slider has its knob at a different position along the track.
                     double knob = i == 1 ? 12.5 : i == 0 ? 7 : 10;
                     p.drawLine(QPointF(3.5, y), QPointF(16.5, y));
                     p.setBrush(s % 2 ? QColor("#3485ff") : QColor("#3485ff"));
                     p.drawEllipse(QPointF(knob, y), 1.9, 1.9);
                     p.setBrush(Qt::NoBrush);
                   }
                   break;
                 }
                 case 4: {  // about: an "i" in a circle
                   p.drawEllipse(QPointF(10, 10), 7, 7);
                   p.drawLine(QPointF(10, 9), QPointF(10, 14));
                   p.setPen(Stroke(c, 2));
                   // The dot of the "i" is a single point drawn with a wider round pen.
                   p.drawPoint(QPointF(10, 6.2));
                   break;
                 }
               }
             }),
       "btn_sidebar_setting");
}

// A banner of flowing ink lines on river blue with the product mark.
QImage Banner(double w, double h, double scale, double mark_size) {
  // Sizes are captured by value because the painter is called inside Strip, and all drawing is in
  // base units before scaling.
  return Strip(1, w, h, scale, [=](QPainter& p, const QRectF& r, int) {
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor("#2a66d9"));
    g.setColorAt(1, QColor("#56a3ff"));
    p.fillRect(r, g);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
      QPainterPath wave;
      double y = h * 0.35 + i * h * 0.09;
      // The waves start and end 10 units outside the banner so their ends are clipped off and they
      // seem to run through it.
      wave.moveTo(-10, y);
      wave.cubicTo(w * 0.25, y - h * 0.28 + i * 3, w * 0.55, y + h * 0.3 - i * 2, w + 10,
                   y - h * 0.12);
      // The lower waves get more opaque (alpha 16 up to 58) and the widths repeat 1.2, 1.8, 2.4.
      p.setPen(Stroke(QColor(255, 255, 255, 16 + i * 7), 1.2 + (i % 3) * 0.6));
      p.drawPath(wave);
    }
    // A soft white glow with radius mark_size lies behind the mark, which is then drawn centred on
    // the banner.
    QRadialGradient glow(QPointF(w / 2, h / 2), mark_size);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(w / 2, h / 2), mark_size, mark_size);
    Mark(p, QRectF(w / 2 - mark_size / 2, h / 2 - mark_size / 2, mark_size, mark_size));
  });
}

void Banners() {
  SaveScaled("about_banner", {200}, [](double scale) { return Banner(434, 104, scale, 60); });
  SaveScaled("about_banner2", {200}, [](double scale) { return Banner(520, 110, scale, 64); });
}

// Twelve frames of a spinner: spokes whose brightness walks round.
void Busy() {
  Save(Strip(12, 48, 48, 1,
             [](QPainter& p, const QRectF&, int frame) {
               for (int i = 0; i < 12; ++i) {
                 // Age is how many frames ago spoke i was the brightest; adding 12 keeps the
                 // remainder from going negative, for example frame 0 and spoke 1 give age 11.
                 int age = (frame - i + 12) % 12;
                 // The brightest spoke is fully opaque and each step of age fades it by 19, down
                 // to 255 - 209 = 46 at age 11.
                 int alpha = 255 - age * 19;
                 // Spoke 0 points straight up and the spokes go clockwise, since y grows
                 // downwards.
                 double a = i * M_PI / 6 - M_PI / 2;
                 p.setPen(Stroke(Rgba("#3485ff", alpha), 3.6));
                 p.drawLine(QPointF(24 + 10 * std::cos(a), 24 + 10 * std::sin(a)),
                            QPointF(24 + 18 * std::cos(a), 24 + 18 * std::sin(a)));
               }
             }),
       "img_busy");
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is chosen before the application object is built, so images are drawn
  // without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_images OUTPUT_DIR\n");
    return 2;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  // mkpath also creates missing parent folders and succeeds when the folder already exists.
  if (!QDir().mkpath(g_out)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  // Each function writes its own file names, so this order only sets the order in which files
  // appear; g_out must already be set.
  Icon();
  Frames();
  CloseButtons();
  SymbolButtons();
  TextButtons();
  Choices();
  Combo();
  Sidebar();
  Banners();
  Busy();
  return 0;
}
