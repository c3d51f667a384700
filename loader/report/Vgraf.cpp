#include "loader/report/Vgraf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "loader/data/Convert.h"
#include "loader/data/Forma.h"

namespace zemtab::ui {

namespace {

// Pixels far beyond the image are clipped by the canvas anyway; keeping them within this bound
// keeps the conversion to int defined for any volume the table holds.
constexpr float kPixelLimit = 1.0e6F;

int pixel(float v) {
    if (!(v > -kPixelLimit)) return static_cast<int>(-kPixelLimit);  // also NaN
    if (v > kPixelLimit) return static_cast<int>(kPixelLimit);
    return static_cast<int>(v);
}

std::string truncText(float v) {
    // Volumes are 32-bit, so a window value fits 64 bits with room to spare.
    if (!std::isfinite(v)) return "0";
    return std::to_string(static_cast<long long>(std::trunc(static_cast<double>(v))));
}

// The next tick value of a coarse axis: value + step, but not beyond end. A step too small to move
// a large float any further ends the axis there instead of repeating the same tick for ever.
float nextTick(float value, float step, float end) {
    float next = std::min(value + step, end);
    return next > value ? next : end;
}

}  // namespace

std::vector<std::int64_t> SecondDifferences(const PARTAB& samples) {
    const int n = samples.Points();
    std::vector<std::int64_t> d(static_cast<std::size_t>(n), 0);
    for (int k = 2; k < n; ++k) {
        d[static_cast<std::size_t>(k)] = static_cast<std::int64_t>(samples.Value(k)) -
                                         2 * static_cast<std::int64_t>(samples.Value(k - 1)) +
                                         samples.Value(k - 2);
    }
    return d;
}

VGRAF::VGRAF(GraphCanvas& image) : image_(image) {
    Reset();
}

void VGRAF::Reset() {
    selecting_ = false;
    selectionShown_ = false;
    selX0_ = selX1_ = 0;
    cursor_ = 0;
    const int w = image_.Width();
    const int h = image_.Height();
    left_ = 40;
    right_ = w - 40;
    bottom_ = h - 20;
    top_ = 20;
    dLeft_ = 40;
    dRight_ = w - 40;
    dLower_ = h - 40;
    dUpper_ = 40;
    length_ = 0;
    dMin_ = -128.0F;
    dMax_ = 128.0F;
    dSpan_ = 256.0F;
}

void VGRAF::LoadTable(const FORMA& table) {
    valid_ = ConvertForm(table, samples_);
    ddv_ = SecondDifferences(samples_);
    const auto n = static_cast<float>(samples_.Points());
    if (length_ == 0 || length_ > n) length_ = n;
}

bool VGRAF::computeWindow(int centre, int length) {
    const std::int64_t count = samples_.Points();
    if (count < 2) return false;
    const std::int64_t half = length / 2;
    std::int64_t start = static_cast<std::int64_t>(centre) - half;
    std::int64_t end = static_cast<std::int64_t>(centre) + half;
    if (start < 0) {
        start = 0;
        end = std::min<std::int64_t>(length, count - 1);
    } else if (end > count - 1) {
        end = count - 1;
        start = std::max<std::int64_t>(0, count - 1 - length);
    }
    zoomed_ = (start == 0 && end == count - 1) ? 0 : 1;
    // Only a negative length can turn the window round; it fails like an empty one.
    if (end - start <= 0) return false;

    const float vMin =
        zoomed_ != 0 ? static_cast<float>(samples_.Value(static_cast<int>(start))) : 0.0F;
    float vMax = vMin;
    for (auto i = start; i <= end; ++i) {
        vMax = std::max(vMax, static_cast<float>(samples_.Value(static_cast<int>(i))));
    }
    if (vMax - vMin == 0) return false;

    first_ = static_cast<float>(start);
    last_ = static_cast<float>(end);
    length_ = static_cast<float>(end - start);
    vMin_ = vMin;
    vMax_ = vMax;
    vRange_ = vMax - vMin;
    xScale_ = static_cast<float>(right_ - left_) / length_;
    yScale_ = static_cast<float>(top_ - bottom_) / vRange_;
    return true;
}

void VGRAF::Zoom(int centre, int length) {
    if (valid_ && computeWindow(centre, length)) {
        if (static_cast<float>(cursor_) > last_) cursor_ = static_cast<int>(last_);
        drawAxesAndCurve();
        dFirst_ = first_;
        dLast_ = last_;
        dLength_ = length_;
        dXScale_ = static_cast<float>(dRight_ - dLeft_) / dLength_;
        dYScale_ = static_cast<float>(dUpper_ - dLower_) / dSpan_;
        drawDdv();
    }
    drawCursor();
}

void VGRAF::Redraw() {
    Zoom(cursor_, static_cast<int>(length_));
}

void VGRAF::FullView() {
    Zoom(cursor_, samples_.Points());
}

void VGRAF::Narrow() {
    Zoom(cursor_, static_cast<int>(length_ * 0.5F));
}

void VGRAF::Widen() {
    Zoom(cursor_, static_cast<int>(length_ * 2.0F));
}

void VGRAF::ScrollTo(int position) {
    drawCursor();
    cursor_ = position;
    Zoom(position, static_cast<int>(length_));
}

void VGRAF::BeginSelection(int x, int y) {
    selX0_ = selX1_ = x;
    selY0_ = selY1_ = y;
}

void VGRAF::DragSelection(int x, int y) {
    selecting_ = true;
    if (selectionShown_) drawSelection();
    selX1_ = x;
    selY1_ = y;
    drawSelection();
    selectionShown_ = true;
}

bool VGRAF::EndSelection(int x, int y) {
    if (selectionShown_) drawSelection();
    selectionShown_ = false;
    drawCursor();
    selecting_ = false;
    selX1_ = x;
    selY1_ = y;
    cursor_ = IndexAt((selX0_ + selX1_) / 2);
    if (std::abs(selX1_ - selX0_) <= 10) {
        drawCursor();
        return false;
    }
    Zoom(cursor_, IndexAt(std::max(selX0_, selX1_)) - IndexAt(std::min(selX0_, selX1_)));
    return true;
}

int VGRAF::IndexAt(int x) const {
    if (last_ == 0) return -1;
    if (x <= left_) return static_cast<int>(first_);
    if (x >= right_) return static_cast<int>(last_);
    const float half = xScale_ / 2;
    const auto fx = static_cast<float>(x);
    for (int i = 0; static_cast<float>(i) <= length_; ++i) {
        const float p = static_cast<float>(i) * xScale_ + static_cast<float>(left_);
        if (p - half < fx && fx <= p + half)
            return static_cast<int>(first_ + static_cast<float>(i));
    }
    return static_cast<int>(last_);
}

int VGRAF::ScrollPosition() const {
    return static_cast<int>((first_ + last_) * 0.5F);
}

int VGRAF::ScrollStep() const {
    return static_cast<int>(length_ / 3);
}

int VGRAF::CursorX() const {
    return pixel((static_cast<float>(cursor_) - first_) * xScale_ + static_cast<float>(left_));
}

void VGRAF::drawAxesAndCurve() {
    GraphCanvas& c = image_;
    c.FillWhite();
    c.SetPen(PenColour::Black, PenStyle::Solid, PenMode::Copy);
    c.SetTextColour(PenColour::Black);
    c.Line(left_, bottom_, right_, bottom_);
    c.Text(right_ + 2, bottom_ - 20, "L[см]");
    c.Line(left_, bottom_, left_, top_);
    c.Text(2, 2, "V[литр]");

    const auto left = static_cast<float>(left_);
    const auto bottom = static_cast<float>(bottom_);
    auto yOf = [&](float v) { return pixel((v - vMin_) * yScale_ + bottom); };
    auto levelTick = [&](int x, const std::string& label) {
        c.Line(x, bottom_ - 4, x, bottom_ + 4);
        c.Text(x, bottom_ + 4, label);
    };
    auto volumeTick = [&](int y, const std::string& label) {
        c.Line(left_ - 2, y, left_ + 2, y);
        c.Text(2, y, label);
    };

    if (length_ <= 20) {
        for (int i = 0; static_cast<float>(i) <= length_; ++i) {
            const float level = first_ + static_cast<float>(i);
            const std::int32_t v = samples_.Value(static_cast<int>(level));
            levelTick(pixel(static_cast<float>(i) * xScale_ + left), truncText(level));
            volumeTick(yOf(static_cast<float>(v)), std::to_string(v));
        }
    } else {
        for (float a = first_;;) {
            levelTick(pixel((a - first_) * xScale_ + left), truncText(a));
            if (a >= last_) break;
            a = nextTick(a, 0.1F * length_, last_);
        }
        const float step = vRange_ > 10 ? 0.1F * vRange_ : 1.0F;
        for (float b = vMin_;;) {
            volumeTick(yOf(b), truncText(b));
            if (b >= vMax_) break;
            b = nextTick(b, step, vMax_);
        }
    }

    std::vector<GraphPoint> curve;
    curve.reserve(static_cast<std::size_t>(length_) + 1);
    for (int i = 0; static_cast<float>(i) <= length_; ++i) {
        const auto v =
            static_cast<float>(samples_.Value(static_cast<int>(first_ + static_cast<float>(i))));
        curve.push_back({pixel(static_cast<float>(i) * xScale_ + left), yOf(v)});
    }
    c.Polyline(curve);
    c.Text(curve.back().x, curve.back().y, "V(L)");
    c.Show();
}

void VGRAF::drawDdv() {
    GraphCanvas& c = image_;
    c.SetPen(PenColour::Red, PenStyle::Solid, PenMode::Copy);
    c.SetTextColour(PenColour::Red);
    c.Text(dLeft_, 2, "ddV");

    const int mid = dLower_ + (dUpper_ - dLower_) / 2;
    c.SetPen(PenColour::Red, PenStyle::Dashed, PenMode::Copy);
    c.Line(dLeft_ + 2, dLower_, dRight_, dLower_);
    c.Text(dLeft_ + 2, dLower_, truncText(dMin_));
    c.Text(dLeft_ + 2, mid, "0");
    c.Line(dLeft_ + 2, dUpper_, dRight_, dUpper_);
    c.Text(dLeft_ + 2, dUpper_, truncText(dMax_));

    c.SetPen(PenColour::Red, PenStyle::Solid, PenMode::Copy);
    const auto left = static_cast<float>(dLeft_);
    const auto zero = static_cast<float>(mid);
    std::vector<GraphPoint> curve;
    curve.reserve(static_cast<std::size_t>(dLength_) + 1);
    for (int i = 0; static_cast<float>(i) <= dLength_; ++i) {
        const auto d =
            static_cast<float>(ddv_[static_cast<std::size_t>(dFirst_ + static_cast<float>(i))]);
        curve.push_back(
            {pixel(static_cast<float>(i) * dXScale_ + left), pixel(d * dYScale_ + zero)});
    }
    c.Polyline(curve);
    c.Text(curve.back().x, curve.back().y, "ddV(L)");
}

void VGRAF::drawCursor() {
    image_.SetPen(PenColour::Green, PenStyle::Dashed, PenMode::NotXor);
    const int x = CursorX();
    image_.Line(x, bottom_, x, top_);
}

void VGRAF::drawSelection() {
    image_.SetPen(PenColour::Black, PenStyle::Dashed, PenMode::NotXor);
    image_.Polyline(
        {{selX0_, selY0_}, {selX1_, selY0_}, {selX1_, selY1_}, {selX0_, selY1_}, {selX0_, selY0_}});
}

}  // namespace zemtab::ui
