// The graph's canvas on a QImage: lines, polylines and text through QPainter, the not-XOR pen as
// the raster operation NotSourceXorDestination, so a figure drawn twice leaves the picture as it
// was. Sizes are in the widget's pixels; the image itself has ratio times as many in each
// direction, so a screen scaled by 1.5 or 2 shows it sharp.
#pragma once

#include <QFont>
#include <QImage>

#include "loader/report/Vgraf.h"

namespace zemtab::ui {

class VgrafPainter : public GraphCanvas {
public:
    VgrafPainter(int width, int height, qreal ratio = 1.0);

    // A new white picture of another size or ratio.
    void Resize(int width, int height, qreal ratio);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    qreal Ratio() const { return image_.devicePixelRatio(); }
    void FillWhite() override;
    void SetPen(PenColour colour, PenStyle style, PenMode mode) override;
    void SetTextColour(PenColour colour) override;
    void Line(int x0, int y0, int x1, int y1) override;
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
    QFont font_;
    PenColour colour_ = PenColour::Black;
    PenStyle style_ = PenStyle::Solid;
    PenMode mode_ = PenMode::Copy;
    PenColour textColour_ = PenColour::Black;
    bool shown_ = false;
};

}  // namespace zemtab::ui
