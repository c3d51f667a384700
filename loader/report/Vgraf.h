// VGRAF: the graph of one calibration table in the table editor: the volume curve V(L) with its
// axes, ticks and labels, the second differences ddV(L) on a scale of their own between the lines
// -128 and 128, a cursor (a sample index, a dashed vertical line), a zoom window over the samples
// and a rubber-band selection to zoom with the mouse.
//
// The arithmetic lives here and knows no window library: it draws through GraphCanvas, which the
// editor provides on a QImage (VgrafPainter.h) and the tests may record. Every conversion from a
// real number to a pixel or an index truncates toward zero; the window values are 32-bit floats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loader/data/Partab.h"

namespace zemtab {

class FORMA;

struct GraphPoint {
    int x;
    int y;
};

enum class PenColour { Black, Red, Green };
enum class PenStyle { Solid, Dashed };
// NotXor inverts what lies under the pen in a way that drawing the same figure again undoes.
enum class PenMode { Copy, NotXor };

// The drawing surface of the graph. Text is placed by its top-left corner.
class GraphCanvas {
public:
    virtual ~GraphCanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void FillWhite() = 0;
    virtual void SetPen(PenColour colour, PenStyle style, PenMode mode) = 0;
    virtual void SetTextColour(PenColour colour) = 0;
    virtual void Line(int x0, int y0, int x1, int y1) = 0;
    virtual void Polyline(const std::vector<GraphPoint>& points) = 0;
    virtual void Text(int x, int y, const std::string& text) = 0;
    // The size a text takes, for laying the labels out; by default a small fixed face.
    virtual int TextWidth(const std::string& text) const;
    virtual int TextHeight() const { return 12; }
    // The picture is complete and may be shown.
    virtual void Show() = 0;
};

// The second differences of a sample vector: as many as samples, d[0] = d[1] = 0 and
// d[k] = v[k] - 2·v[k-1] + v[k-2]. Kept in 64 bits: two 32-bit volumes far apart do not fit 32.
std::vector<std::int64_t> SecondDifferences(const PARTAB& samples);

class VGRAF {
public:
    explicit VGRAF(GraphCanvas& image);

    // No selection, cursor 0, frames from the image size, window length 0 (the whole table at the
    // next load).
    void Reset();
    // Converts the table into samples (valid tells whether it converted) and their second
    // differences; a window length of 0 or beyond the sample count becomes the sample count.
    void LoadTable(const FORMA& table);
    // Computes the window of about length samples around centre and redraws everything; when the
    // table is not valid or no window can be computed the picture stays. The cursor line is drawn
    // once in every case.
    void Zoom(int centre, int length);
    void Redraw();
    void FullView();  // "100%"
    void Narrow();    // "-": half the window
    void Widen();     // "+": twice the window
    // Moves the cursor to position and centres the window on it.
    void ScrollTo(int position);
    // The image was made anew, blank, at another size: the frames follow its size and the same
    // window is drawn again, with the cursor line and the selection where they were shown.
    void Resize();

    void BeginSelection(int x, int y);
    void DragSelection(int x, int y);
    // Ends the selection: the cursor goes to the sample under its middle; a selection wider than
    // 10 px zooms to it. True when it zoomed.
    bool EndSelection(int x, int y);
    // The sample under pixel column x; -1 before any window was computed.
    int IndexAt(int x) const;

    int Cursor() const { return cursor_; }
    bool Zoomed() const { return zoomed_ != 0; }
    bool Valid() const { return valid_; }
    bool Selecting() const { return selecting_; }
    int SampleCount() const { return samples_.Points(); }
    std::int32_t Sample(int i) const { return samples_.Value(i); }
    std::int64_t Ddv(int i) const { return ddv_[static_cast<std::size_t>(i)]; }
    int ScrollPosition() const;
    int ScrollStep() const;

    // The window and the scales, for the bottom bar and the tests.
    float First() const { return first_; }
    float Last() const { return last_; }
    float Length() const { return length_; }
    float VMin() const { return vMin_; }
    float VMax() const { return vMax_; }
    float XScale() const { return xScale_; }
    int Left() const { return left_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }
    int Top() const { return top_; }
    int DLower() const { return dLower_; }
    int DUpper() const { return dUpper_; }
    // The x of the cursor line.
    int CursorX() const;

private:
    struct Box {
        int x0, y0, x1, y1;  // x1, y1 just outside
        bool Overlaps(const Box& o) const {
            return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
    };
    struct Label {
        int x, y;
        std::string text;
    };

    void SetFrames();
    bool ComputeWindow(int centre, int length);
    // The V plot's left side and scales for the window; the ddV plot's scales for its copy.
    void ComputeScales();
    void ComputeDdvScales();
    void Draw();
    Box BoxOf(int x, int y, const std::string& text) const;
    bool Fits(const Box& box) const;
    // Draws a text and keeps its place, so later labels keep clear of it.
    void Place(int x, int y, const std::string& text);
    // Draws the tick labels of one axis that keep clear of each other and of what is placed; the
    // last (the window's end) is always drawn, in place of those it would overlap.
    void PlaceTickLabels(const std::vector<Label>& labels);
    // The text at (x, y), or moved up or down by lines until it keeps clear of the rest.
    void PlaceNear(int x, int y, const std::string& text);
    void DrawAxesAndCurve();
    void DrawDdv();
    void DrawCursor();
    void DrawSelection();

    GraphCanvas& image_;
    bool selecting_ = false;
    bool valid_ = false;
    int zoomed_ = 0;
    // Whether the selection rectangle is on the picture now, so that it is only ever removed
    // after it was drawn.
    bool selectionShown_ = false;
    // Whether the cursor line is on the picture now (each drawing of it turns it on or off).
    bool cursorShown_ = false;
    // Where the texts of the current picture lie.
    std::vector<Box> placed_;
    int selX0_ = 0, selY0_ = 0, selX1_ = 0, selY1_ = 0;
    int cursor_ = 0;
    int left_ = 0, right_ = 0, bottom_ = 0, top_ = 0;
    float first_ = 0, last_ = 0, length_ = 0;
    float vMin_ = 0, vMax_ = 0, vRange_ = 0;
    float xScale_ = 0, yScale_ = 0;
    int dLeft_ = 0, dRight_ = 0, dLower_ = 0, dUpper_ = 0;
    float dFirst_ = 0, dLast_ = 0, dLength_ = 0;
    float dMin_ = -128.0F, dMax_ = 128.0F, dSpan_ = 256.0F;
    float dXScale_ = 0, dYScale_ = 0;
    PARTAB samples_;
    std::vector<std::int64_t> ddv_;
};

}  // namespace zemtab
