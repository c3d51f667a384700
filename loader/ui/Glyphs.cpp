/*
 * Paints the program's icons with QPainter on transparent pixmaps and wraps them as QIcon.
 * ToolIcon first looks up a theme name: a glyph that has one takes the desktop theme's icon, with
 * the painted picture as fallback, while the record glyphs are painted only. Painting goes through
 * draw, which takes the pixmap's side from GlyphSize and hands over to the shape helpers, whose
 * coordinates are fixed pixels on that grid. AppIcon works apart from this, scaling one drawing to
 * several sizes.
 */
#include "loader/ui/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zemtab::ui {

namespace {

// The helpers' coordinates are written for this grid, so another value here would clip or shrink
// nothing in proportion: the shapes do not scale.
constexpr int kSize = 16;

// A sheet of paper with a folded corner.
void drawPage(QPainter& p) {
    QPainterPath page;
    page.moveTo(3, 1);
    page.lineTo(10, 1);
    page.lineTo(13, 4);
    page.lineTo(13, 15);
    page.lineTo(3, 15);
    page.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // These two strokes meet at (10, 4) and close the cut corner into the folded triangle.
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

// The unit: a box with a display.
void drawUnit(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(170, 180, 190));
    p.drawRect(1, 3, 13, 11);
    p.setBrush(QColor(40, 120, 60));
    p.drawRect(3, 5, 9, 4);
}

// An arrow pointing right (into the thing on the right) or left, at height y.
void drawArrow(QPainter& p, int x0, int x1, int y, const QColor& colour) {
    p.setPen(QPen(colour, 2));
    p.drawLine(x0, y, x1, y);
    // The head's strokes run back towards x0. An arrow from 1 to 9 gets -3, so they end at x = 6;
    // one from 14 to 6 gets +3 and they end at 9.
    const int head = x1 > x0 ? -3 : 3;
    p.drawLine(x1, y, x1 + head, y - 3);
    p.drawLine(x1, y, x1 + head, y + 3);
}

constexpr int kRecordSize = 20;

QPixmap blank(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// The record buttons' glyphs: three rows of a table, with a green plus below them, a green plus
// between them, or a red cross over the middle one.
void drawRecord(QPainter& p, Glyph glyph) {
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    // An outline covers one pixel more than its height, so the rows fill 1 to 5, 6 to 10 and 11 to
    // 15 and touch without overlapping.
    for (int r = 0; r < 3; ++r) p.drawRect(1, 1 + r * 5, 13, 4);
    // Smoothing starts after the rows, which keeps their borders crisp while the cross's slanted
    // strokes come out even.
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(glyph == Glyph::DeleteRecord ? QColor(200, 0, 0) : QColor(0, 140, 0));
    pen.setWidth(2);
    p.setPen(pen);
    if (glyph == Glyph::AppendRecord) {
        p.drawLine(14, 13, 14, 19);
        p.drawLine(11, 16, 17, 16);
    } else if (glyph == Glyph::InsertRecord) {
        p.drawLine(16, 3, 16, 11);
        p.drawLine(12, 7, 19, 7);
    } else {
        p.drawLine(4, 4, 16, 14);
        p.drawLine(16, 4, 4, 14);
    }
}

QPixmap draw(Glyph glyph) {
    QPixmap pm = blank(GlyphSize(glyph));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Blue arrows mark reading and red ones writing; for the unit, only the arrow's colour and
    // direction tell the two glyphs apart.
    const QColor blue(20, 70, 170);
    const QColor red(170, 30, 30);
    switch (glyph) {
        case Glyph::NewProject:
            drawPage(p);
            p.setPen(QPen(QColor(230, 170, 0), 2));
            p.drawLine(6, 9, 10, 9);
            p.drawLine(8, 7, 8, 11);
            break;
        case Glyph::ReadForm:
            drawPage(p);
            drawArrow(p, 1, 9, 10, blue);
            break;
        case Glyph::ReadUnit:
            drawUnit(p);
            drawArrow(p, 14, 6, 12, blue);
            break;
        case Glyph::CheckTables:
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(Qt::white);
            p.drawRect(1, 1, 13, 13);
            p.setPen(QPen(QColor(0, 130, 0), 2));
            p.drawLine(3, 8, 6, 11);
            p.drawLine(6, 11, 12, 4);
            break;
        case Glyph::WriteUnit:
            drawUnit(p);
            drawArrow(p, 6, 14, 12, red);
            break;
        case Glyph::WriteForm:
            drawPage(p);
            drawArrow(p, 5, 14, 10, red);
            break;
        case Glyph::AppendRecord:
        case Glyph::InsertRecord:
        case Glyph::DeleteRecord: drawRecord(p, glyph); break;
    }
    return pm;
}

// There is no default label, so a compiler that checks enum switches can warn when a new glyph has
// no case here.
const char* themeName(Glyph glyph) {
    switch (glyph) {
        case Glyph::NewProject: return "document-new";
        case Glyph::ReadForm: return "document-open";
        case Glyph::ReadUnit: return "go-down";
        case Glyph::CheckTables: return "document-properties";
        case Glyph::WriteUnit: return "go-up";
        case Glyph::WriteForm: return "document-save";
        case Glyph::AppendRecord:
        case Glyph::InsertRecord:
        case Glyph::DeleteRecord: break;
    }
    return "";
}

}  // namespace

int GlyphSize(Glyph glyph) {
    switch (glyph) {
        case Glyph::AppendRecord:
        case Glyph::InsertRecord:
        case Glyph::DeleteRecord: return kRecordSize;
        // A new glyph drawn on the 20-pixel grid needs its own case above, or its right and lower
        // edges are cut off at 16.
        default: return kSize;
    }
}

QIcon ToolIcon(Glyph glyph) {
    const char* theme = themeName(glyph);
    if (*theme == '\0') return QIcon(draw(glyph));
    // The fallback is painted on each call, even when the theme has the icon.
    return QIcon::fromTheme(theme, QIcon(draw(glyph)));
}

QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes below are laid out on a 48-unit square; at size 16 the scale is 1/3, so the
        // 32-unit-wide body is about 11 pixels wide.
        p.scale(size / 48.0, size / 48.0);
        p.setPen(QPen(QColor(50, 50, 60), 2));
        p.setBrush(QColor(225, 230, 235));
        p.drawRoundedRect(QRectF(8, 6, 32, 38), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 110, 200));
        p.drawRoundedRect(QRectF(10, 22, 28, 20), 4, 4);
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(QPointF(4, 22), QPointF(44, 22));
        // The painter must finish with the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pm);
    }
    return QIcon::fromTheme("zemtab", icon);
}

}  // namespace zemtab::ui
