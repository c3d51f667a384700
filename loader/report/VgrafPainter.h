// The graph's canvases on QPainter. VgrafPainter draws on a QImage for the table editor: lines,
// polylines and text, the not-XOR pen as the raster operation NotSourceXorDestination, so a figure
// drawn twice leaves the picture as it was. Sizes are in the widget's pixels; the image itself has
// ratio times as many in each direction, so a screen scaled by 1.5 or 2 shows it sharp.
// PageCanvas draws on a rectangle of a page for the calibration record.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include "loader/report/Vgraf.h"

class QPainter;

namespace zemtab {

// One figure of the graph with painter, as every canvas draws it; a pen width of 0 is the cosmetic
// pen of one device pixel.
void PaintPolyline(QPainter& painter, PenColour colour, PenStyle style, PenMode mode,
                   const std::vector<GraphPoint>& points, double penWidth);
void PaintText(QPainter& painter, const QFont& font, PenColour colour, int x, int y,
               const std::string& text);
// The labels' face: the desktop's, 10 px high.
QFont LabelFont();

// What both canvases keep between figures: the pen, the text colour and the labels' face; a line
// is a polyline of two points.
class PainterCanvas : public GraphCanvas {
public:
    void SetPen(PenColour colour, PenStyle style, PenMode mode) override;
    void SetTextColour(PenColour colour) override;
    void Line(int x0, int y0, int x1, int y1) override;

protected:
    QFont font_ = LabelFont();
    PenColour colour_ = PenColour::Black;
    PenStyle style_ = PenStyle::Solid;
    PenMode mode_ = PenMode::Copy;
    PenColour textColour_ = PenColour::Black;
};

class VgrafPainter : public PainterCanvas {
public:
    VgrafPainter(int width, int height, qreal ratio = 1.0);

    // A new white picture of another size or ratio.
    void Resize(int width, int height, qreal ratio);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    qreal Ratio() const { return image_.devicePixelRatio(); }
    void FillWhite() override;
    void Polyline(const std::vector<GraphPoint>& points) override;
    void Text(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) const override;
    int TextHeight() const override;
    void Show() override { shown_ = true; }

    const QImage& Image() const { return image_; }
    // Whether a complete picture was drawn since the image was made.
    bool Shown() const { return shown_; }

private:
    int width_;
    int height_;
    QImage image_;
    bool shown_ = false;
};

// A graph on a rectangle of a page that painter is drawing (a PDF page, a printer's): the graph's
// pixels are units of 1/unitsPerPoint of the painter's units from the rectangle's top-left corner
// (so a curve is placed finer than a whole point on paper), the labels' face keeps its size on
// the page, and nothing is drawn outside the rectangle. Figures in the not-XOR mode (the cursor
// line, the selection) are left out: they follow the mouse and mean nothing on paper.
class PageCanvas : public PainterCanvas {
public:
    PageCanvas(QPainter& painter, const QRect& area, int unitsPerPoint = 1);

    int Width() const override { return area_.width() * units_; }
    int Height() const override { return area_.height() * units_; }
    void FillWhite() override;
    void Polyline(const std::vector<GraphPoint>& points) override;
    void Text(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) const override;
    int TextHeight() const override;
    void Show() override {}

private:
    // Runs draw with the painter moved to the rectangle, scaled to its units and clipped to it.
    template <class Draw>
    void InArea(const Draw& draw);

    QPainter& painter_;
    QRect area_;
    int units_;
};

}  // namespace zemtab
