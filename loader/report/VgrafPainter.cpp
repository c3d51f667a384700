#include "loader/report/VgrafPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>

namespace zemtab::ui {

namespace {

QColor colourOf(PenColour c) {
    switch (c) {
        case PenColour::Black: return Qt::black;
        case PenColour::Red: return Qt::red;
        case PenColour::Green: return QColor(0, 255, 0);
    }
    return Qt::black;
}

}  // namespace

VgrafPainter::VgrafPainter(int width, int height, qreal ratio)
    : width_(0), height_(0), font_(QGuiApplication::font()) {
    // The labels' face: the desktop's, 10 px high.
    font_.setPixelSize(10);
    Resize(width, height, ratio);
}

void VgrafPainter::Resize(int width, int height, qreal ratio) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    image_ = QImage(QSize(width_, height_) * ratio, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
}

void VgrafPainter::FillWhite() {
    image_.fill(Qt::white);
}

void VgrafPainter::SetPen(PenColour colour, PenStyle style, PenMode mode) {
    colour_ = colour;
    style_ = style;
    mode_ = mode;
}

void VgrafPainter::SetTextColour(PenColour colour) {
    textColour_ = colour;
}

// One painter per figure: the image stays free between figures, so the editor can show it at any
// time, and a painter costs little next to a curve of thousands of points.
void VgrafPainter::Line(int x0, int y0, int x1, int y1) {
    Polyline({{x0, y0}, {x1, y1}});
}

void VgrafPainter::Polyline(const std::vector<GraphPoint>& points) {
    if (points.empty()) return;
    QPainter p(&image_);
    // One pixel of the widget wide, so a scaled picture keeps the lines' weight; at a ratio of 1
    // the cosmetic pen of one pixel, which the raster engine draws without stroking a path.
    QPen pen(colourOf(colour_));
    pen.setWidth(image_.devicePixelRatio() > 1.0 ? 1 : 0);
    pen.setStyle(style_ == PenStyle::Dashed ? Qt::DashLine : Qt::SolidLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (mode_ == PenMode::NotXor) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPolygon polygon;
    if (style_ == PenStyle::Solid && mode_ == PenMode::Copy) {
        // A curve of more points than the image has columns: the points of one column become
        // its first, lowest, highest and last, which cover the same pixels of that column.
        polygon.reserve(static_cast<int>(std::min<std::size_t>(points.size(), 4U * 8192U)));
        for (std::size_t i = 0; i < points.size();) {
            std::size_t end = i + 1;
            std::size_t low = i;
            std::size_t high = i;
            while (end < points.size() && points[end].x == points[i].x) {
                if (points[end].y < points[low].y) low = end;
                if (points[end].y > points[high].y) high = end;
                ++end;
            }
            // In the order the curve passes them, each once.
            std::size_t keep[4] = {i, std::min(low, high), std::max(low, high), end - 1};
            std::size_t last = points.size();
            for (const std::size_t k : keep) {
                if (k == last) continue;
                polygon.append(QPoint(points[k].x, points[k].y));
                last = k;
            }
            i = end;
        }
    } else {
        polygon.resize(static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
        }
    }
    p.drawPolyline(polygon);
}

void VgrafPainter::Text(int x, int y, const std::string& text) {
    QPainter p(&image_);
    p.setFont(font_);
    p.setPen(colourOf(textColour_));
    p.drawText(QRect(x, y, 400, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               QString::fromStdString(text));
}

int VgrafPainter::TextWidth(const std::string& text) const {
    return QFontMetrics(font_).horizontalAdvance(QString::fromStdString(text));
}

int VgrafPainter::TextHeight() const {
    return QFontMetrics(font_).height();
}

}  // namespace zemtab::ui
