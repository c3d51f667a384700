#include "loader/report/VgrafPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace zemtab {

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

QFont LabelFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(10);
    return font;
}

VgrafPainter::VgrafPainter(int width, int height, qreal ratio) : width_(0), height_(0) {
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

void PainterCanvas::SetPen(PenColour colour, PenStyle style, PenMode mode) {
    colour_ = colour;
    style_ = style;
    mode_ = mode;
}

void PainterCanvas::SetTextColour(PenColour colour) {
    textColour_ = colour;
}

void PainterCanvas::Line(int x0, int y0, int x1, int y1) {
    Polyline({{x0, y0}, {x1, y1}});
}

// One painter per figure: the image stays free between figures, so the editor can show it at any
// time, and a painter costs little next to a curve of thousands of points.
void VgrafPainter::Polyline(const std::vector<GraphPoint>& points) {
    if (points.empty()) return;
    QPainter p(&image_);
    // One pixel of the widget wide, so a scaled picture keeps the lines' weight; at a ratio of 1
    // the cosmetic pen of one pixel, which the raster engine draws without stroking a path.
    PaintPolyline(p, colour_, style_, mode_, points, image_.devicePixelRatio() > 1.0 ? 1 : 0);
}

void VgrafPainter::Text(int x, int y, const std::string& text) {
    QPainter p(&image_);
    PaintText(p, font_, textColour_, x, y, text);
}

void PaintPolyline(QPainter& p, PenColour colour, PenStyle style, PenMode mode,
                   const std::vector<GraphPoint>& points, double penWidth) {
    QPen pen(colourOf(colour));
    pen.setWidthF(penWidth);
    pen.setStyle(style == PenStyle::Dashed ? Qt::DashLine : Qt::SolidLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (mode == PenMode::NotXor) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPolygon polygon;
    if (style == PenStyle::Solid && mode == PenMode::Copy) {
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

void PaintText(QPainter& p, const QFont& font, PenColour colour, int x, int y,
               const std::string& text) {
    p.setFont(font);
    p.setPen(colourOf(colour));
    p.drawText(QRect(x, y, 400, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               QString::fromStdString(text));
}

int VgrafPainter::TextWidth(const std::string& text) const {
    return QFontMetrics(font_).horizontalAdvance(QString::fromStdString(text));
}

int VgrafPainter::TextHeight() const {
    return QFontMetrics(font_).height();
}

PageCanvas::PageCanvas(QPainter& painter, const QRect& area, int unitsPerPoint)
    : painter_(painter), area_(area), units_(std::max(1, unitsPerPoint)) {
    font_.setPixelSize(font_.pixelSize() * units_);
}

template <class Draw>
void PageCanvas::InArea(const Draw& draw) {
    painter_.save();
    painter_.translate(area_.topLeft());
    painter_.scale(1.0 / units_, 1.0 / units_);
    painter_.setClipRect(QRect(0, 0, Width(), Height()));
    draw();
    painter_.restore();
}

void PageCanvas::FillWhite() {
    InArea([this] { painter_.fillRect(QRect(0, 0, Width(), Height()), Qt::white); });
}

void PageCanvas::Polyline(const std::vector<GraphPoint>& points) {
    if (points.empty() || mode_ == PenMode::NotXor) return;
    // Half a point: thin on paper, yet never the printer's thinnest hairline.
    InArea([&] { PaintPolyline(painter_, colour_, style_, mode_, points, 0.5 * units_); });
}

void PageCanvas::Text(int x, int y, const std::string& text) {
    InArea([&] { PaintText(painter_, font_, textColour_, x, y, text); });
}

int PageCanvas::TextWidth(const std::string& text) const {
    return static_cast<int>(std::ceil(
        QFontMetricsF(font_, painter_.device()).horizontalAdvance(QString::fromStdString(text))));
}

int PageCanvas::TextHeight() const {
    return static_cast<int>(std::ceil(QFontMetricsF(font_, painter_.device()).height()));
}

}  // namespace zemtab
