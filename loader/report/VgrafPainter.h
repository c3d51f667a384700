// The graph's canvas on a QImage: lines, polylines and text through QPainter, the not-XOR pen as
// the raster operation NotSourceXorDestination, so a figure drawn twice leaves the picture as it
// was.
#pragma once

#include <QImage>

#include "loader/report/Vgraf.h"

namespace zemtab::ui {

class VgrafPainter : public GraphCanvas {
public:
    VgrafPainter(int width, int height);

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void FillWhite() override;
    void SetPen(PenColour colour, PenStyle style, PenMode mode) override;
    void SetTextColour(PenColour colour) override;
    void Line(int x0, int y0, int x1, int y1) override;
    void Polyline(const std::vector<GraphPoint>& points) override;
    void Text(int x, int y, const std::string& text) override;
    void Show() override { shown_ = true; }

    const QImage& Image() const { return image_; }
    // Whether a complete picture was drawn since the image was made.
    bool Shown() const { return shown_; }

private:
    QImage image_;
    PenColour colour_ = PenColour::Black;
    PenStyle style_ = PenStyle::Solid;
    PenMode mode_ = PenMode::Copy;
    PenColour textColour_ = PenColour::Black;
    bool shown_ = false;
};

}  // namespace zemtab::ui
