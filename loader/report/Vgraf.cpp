#include "loader/report/Vgraf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "loader/data/Convert.h"
#include "loader/data/Forma.h"

namespace zemtab {

namespace {

// Pixels far beyond the image are clipped by the canvas anyway; keeping them within this bound
// keeps the conversion to int defined for any volume the table holds.
constexpr float kPixelLimit = 1.0e6F;
// The frames' side margins; the left one grows when the volume labels need more room.
constexpr int kMargin = 40;
// Room between a label and what lies next to it.
constexpr int kLabelGap = 4;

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

int GraphCanvas::TextWidth(const std::string& text) const {
    // Six pixels a character, counting the bytes that start a UTF-8 character.
    int chars = 0;
    for (const char ch : text) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return 6 * chars;
}

VGRAF::VGRAF(GraphCanvas& image) : image_(image) {
    Reset();
}

void VGRAF::SetFrames() {
    const int w = image_.Width();
    const int h = image_.Height();
    left_ = kMargin;
    right_ = w - kMargin;
    bottom_ = h - 20;
    top_ = 20;
    dLeft_ = kMargin;
    dRight_ = w - kMargin;
    dLower_ = h - 40;
    dUpper_ = 40;
}

void VGRAF::Reset() {
    selecting_ = false;
    selectionShown_ = false;
    selX0_ = selX1_ = 0;
    cursor_ = 0;
    SetFrames();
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

bool VGRAF::ComputeWindow(int centre, int length) {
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
    ComputeScales();
    return true;
}

// The volume labels stand left of the V axis from x = 2: a label of 6 or 7 digits would run
// across the axis at 40, so both plots move their left side right for it.
void VGRAF::ComputeScales() {
    int widest = 0;
    for (const float v : {vMin_, vMax_}) widest = std::max(widest, image_.TextWidth(truncText(v)));
    const int left = std::max(kMargin, 2 + widest + kLabelGap);
    left_ = std::min(left, right_ - 1);
    dLeft_ = std::min(left, dRight_ - 1);
    xScale_ = static_cast<float>(right_ - left_) / length_;
    yScale_ = static_cast<float>(top_ - bottom_) / vRange_;
}

void VGRAF::ComputeDdvScales() {
    dXScale_ = static_cast<float>(dRight_ - dLeft_) / dLength_;
    dYScale_ = static_cast<float>(dUpper_ - dLower_) / dSpan_;
}

void VGRAF::Zoom(int centre, int length) {
    if (valid_ && ComputeWindow(centre, length)) {
        if (static_cast<float>(cursor_) > last_) cursor_ = static_cast<int>(last_);
        dFirst_ = first_;
        dLast_ = last_;
        dLength_ = length_;
        ComputeDdvScales();
        Draw();
    }
    DrawCursor();
}

void VGRAF::Draw() {
    DrawAxesAndCurve();
    DrawDdv();
}

void VGRAF::Resize() {
    // The picture is blank: nothing of the old one is on it.
    const bool cursor = cursorShown_;
    const bool selection = selectionShown_;
    cursorShown_ = false;
    selectionShown_ = false;
    placed_.clear();
    SetFrames();
    // A window exists once one was computed: it is drawn again as it was, at the new scales.
    if (!valid_ || last_ <= first_ || vRange_ == 0 || dLength_ <= 0) return;
    if (static_cast<float>(samples_.Points()) <= last_) return;
    ComputeScales();
    ComputeDdvScales();
    Draw();
    if (cursor) DrawCursor();
    if (selection) {
        DrawSelection();
        selectionShown_ = true;
    }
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
    DrawCursor();
    cursor_ = position;
    Zoom(position, static_cast<int>(length_));
}

void VGRAF::BeginSelection(int x, int y) {
    selX0_ = selX1_ = x;
    selY0_ = selY1_ = y;
}

void VGRAF::DragSelection(int x, int y) {
    selecting_ = true;
    if (selectionShown_) DrawSelection();
    selX1_ = x;
    selY1_ = y;
    DrawSelection();
    selectionShown_ = true;
}

bool VGRAF::EndSelection(int x, int y) {
    if (selectionShown_) DrawSelection();
    selectionShown_ = false;
    DrawCursor();
    selecting_ = false;
    selX1_ = x;
    selY1_ = y;
    cursor_ = IndexAt((selX0_ + selX1_) / 2);
    if (std::abs(selX1_ - selX0_) <= 10) {
        DrawCursor();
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

VGRAF::Box VGRAF::BoxOf(int x, int y, const std::string& text) const {
    return {x, y, x + image_.TextWidth(text), y + image_.TextHeight()};
}

bool VGRAF::Fits(const Box& box) const {
    return std::none_of(placed_.begin(), placed_.end(),
                        [&](const Box& p) { return p.Overlaps(box); });
}

void VGRAF::Place(int x, int y, const std::string& text) {
    image_.Text(x, y, text);
    placed_.push_back(BoxOf(x, y, text));
}

void VGRAF::PlaceTickLabels(const std::vector<Label>& labels) {
    if (labels.empty()) return;
    // A gap keeps neighbouring numbers apart: "4998" and "4999" must not read as one.
    auto padded = [this](const Label& l) {
        Box b = BoxOf(l.x, l.y, l.text);
        b.x1 += kLabelGap;
        return b;
    };
    std::vector<std::size_t> kept;
    std::vector<Box> boxes;
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        const Box b = padded(labels[i]);
        const bool clear = Fits(b) && std::none_of(boxes.begin(), boxes.end(),
                                                   [&](const Box& k) { return k.Overlaps(b); });
        if (!clear) continue;
        kept.push_back(i);
        boxes.push_back(b);
    }
    const Box end = padded(labels.back());
    std::vector<std::size_t> shown;
    for (std::size_t k = 0; k < kept.size(); ++k)
        if (!boxes[k].Overlaps(end)) shown.push_back(kept[k]);
    shown.push_back(labels.size() - 1);
    for (const std::size_t i : shown) Place(labels[i].x, labels[i].y, labels[i].text);
}

void VGRAF::PlaceNear(int x, int y, const std::string& text) {
    const int line = image_.TextHeight();
    const int lowest = image_.Height() - line;
    for (int step = 0; step <= 8; ++step) {
        for (const int dy : {step * line, -step * line}) {
            const int at = std::clamp(y + dy, 0, std::max(0, lowest));
            if (Fits(BoxOf(x, at, text))) {
                Place(x, at, text);
                return;
            }
            if (step == 0) break;
        }
    }
    Place(x, y, text);
}

void VGRAF::DrawAxesAndCurve() {
    GraphCanvas& c = image_;
    c.FillWhite();
    cursorShown_ = false;
    selectionShown_ = false;
    placed_.clear();
    c.SetPen(PenColour::Black, PenStyle::Solid, PenMode::Copy);
    c.SetTextColour(PenColour::Black);
    c.Line(left_, bottom_, right_, bottom_);
    Place(right_ + 2, bottom_ - 20, "L[см]");
    c.Line(left_, bottom_, left_, top_);
    Place(2, 2, "V[литр]");

    const auto left = static_cast<float>(left_);
    const auto bottom = static_cast<float>(bottom_);
    auto yOf = [&](float v) { return pixel((v - vMin_) * yScale_ + bottom); };
    std::vector<Label> levels;
    std::vector<Label> volumes;
    auto levelTick = [&](int x, const std::string& label) {
        c.Line(x, bottom_ - 4, x, bottom_ + 4);
        levels.push_back({x, bottom_ + 4, label});
    };
    auto volumeTick = [&](int y, const std::string& label) {
        c.Line(left_ - 2, y, left_ + 2, y);
        volumes.push_back({2, y, label});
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
    PlaceTickLabels(levels);
    // The fine volume labels follow the samples, not the axis; the last drawn is the window's end.
    PlaceTickLabels(volumes);

    std::vector<GraphPoint> curve;
    curve.reserve(static_cast<std::size_t>(length_) + 1);
    for (int i = 0; static_cast<float>(i) <= length_; ++i) {
        const auto v =
            static_cast<float>(samples_.Value(static_cast<int>(first_ + static_cast<float>(i))));
        curve.push_back({pixel(static_cast<float>(i) * xScale_ + left), yOf(v)});
    }
    c.Polyline(curve);
    // The curve's name at its last point, moved by a line where it would cover a label.
    PlaceNear(curve.back().x, curve.back().y, "V(L)");
    c.Show();
}

void VGRAF::DrawDdv() {
    GraphCanvas& c = image_;
    c.SetPen(PenColour::Red, PenStyle::Solid, PenMode::Copy);
    c.SetTextColour(PenColour::Red);
    // Right of "V[литр]" when that reaches beyond the plot's left side.
    int x = dLeft_;
    while (!Fits(BoxOf(x, 2, "ddV")) && x < image_.Width()) x += kLabelGap;
    Place(x, 2, "ddV");

    const int mid = dLower_ + (dUpper_ - dLower_) / 2;
    c.SetPen(PenColour::Red, PenStyle::Dashed, PenMode::Copy);
    c.Line(dLeft_ + 2, dLower_, dRight_, dLower_);
    Place(dLeft_ + 2, dLower_, truncText(dMin_));
    Place(dLeft_ + 2, mid, "0");
    c.Line(dLeft_ + 2, dUpper_, dRight_, dUpper_);
    Place(dLeft_ + 2, dUpper_, truncText(dMax_));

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
    PlaceNear(curve.back().x, curve.back().y, "ddV(L)");
}

void VGRAF::DrawCursor() {
    cursorShown_ = !cursorShown_;
    image_.SetPen(PenColour::Green, PenStyle::Dashed, PenMode::NotXor);
    const int x = CursorX();
    image_.Line(x, bottom_, x, top_);
}

void VGRAF::DrawSelection() {
    image_.SetPen(PenColour::Black, PenStyle::Dashed, PenMode::NotXor);
    image_.Polyline(
        {{selX0_, selY0_}, {selX1_, selY0_}, {selX1_, selY1_}, {selX0_, selY1_}, {selX0_, selY0_}});
}

}  // namespace zemtab
