/*
 * Draws a table's volume curve above its second differences, on level axes that line up.
 * DrawRecordGraph computes both frames completely first, margins and ticks together, because the
 * label widths decide the left and right edges. Each frame then goes to a Plot, which turns values
 * into pixels and draws the border, ticks and curves. The canvas keeps its pen and text colour
 * between calls, so the order of SetPen and drawing calls matters throughout.
 */
#include "loader/report/RecordGraph.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zemtab {

namespace {

// The one-byte coding's range of second differences.
constexpr std::int64_t kByteLow = -128;
constexpr std::int64_t kByteHigh = 127;
// The share of the height the volume plot takes.
constexpr double kVolumeShare = 0.62;

// Integer division truncates towards zero, so a negative v needs the correction: -130 with step 50
// gives q = -2, and as -100 lies above -130 the result is -150. The step must be positive.
std::int64_t floorTo(std::int64_t v, std::int64_t step) {
    const std::int64_t q = v / step;
    return (q * step > v ? q - 1 : q) * step;
}

// The mirror of floorTo: 127 with step 50 gives q = 2, and as 100 is below 127 the result is 150.
std::int64_t ceilTo(std::int64_t v, std::int64_t step) {
    const std::int64_t q = v / step;
    return (q * step < v ? q + 1 : q) * step;
}

// The room between a label and what lies next to it, and a tick's length: a third of a line of
// the labels, so that the picture keeps its proportions on a canvas of finer pixels.
int gapOf(const GraphCanvas& c) {
    return std::max(1, c.TextHeight() / 3);
}

// The canvas's whole pixel of a value within [from, to] on a span of pixels.
int pixelOf(std::int64_t v, std::int64_t from, std::int64_t to, int p0, int p1) {
    // The range must not be empty, as it is the divisor; RoundTicksFor guarantees this by
    // returning last above first.
    const double share = static_cast<double>(v - from) / static_cast<double>(to - from);
    return p0 + static_cast<int>(std::lround(share * (p1 - p0)));
}

// Holds references to the canvas and the frame, so both must outlive it, and the frame's edges and
// ticks must be set before anything is drawn.
class Plot {
public:
    Plot(GraphCanvas& c, const PlotFrame& f) : c_(c), f_(f), gap_(gapOf(c)) {}

    int X(std::int64_t level) const {
        return pixelOf(level, f_.x.first, f_.x.last, f_.left, f_.right);
    }
    // The bottom edge is passed first, so that larger values go up although pixel rows count down.
    int Y(std::int64_t value) const {
        return pixelOf(value, f_.y.first, f_.y.last, f_.bottom, f_.top);
    }

    void Frame() {
        c_.SetPen(PenColour::Black, PenStyle::Solid, PenMode::Copy);
        c_.SetTextColour(PenColour::Black);
        c_.Polyline({{f_.left, f_.top},
                     {f_.right, f_.top},
                     {f_.right, f_.bottom},
                     {f_.left, f_.bottom},
                     {f_.left, f_.top}});
        const int line = c_.TextHeight();
        int clearOf = -1;  // the right end of the last level label drawn
        for (int i = 0; i < f_.x.Count(); ++i) {
            const int x = X(f_.x.At(i));
            c_.Line(x, f_.bottom, x, f_.bottom - gap_);
            const std::string text = std::to_string(f_.x.At(i));
            const int w = c_.TextWidth(text);
            // Centred under the tick but kept on the canvas; the inner max keeps the clamp's
            // bounds in order when the label is wider than the canvas.
            const int at = std::clamp(x - w / 2, 0, std::max(0, c_.Width() - w));
            // A label that would touch the previous one is left out, though its tick is already
            // drawn.
            if (at <= clearOf) continue;
            c_.Text(at, f_.bottom + 1, text);
            clearOf = at + w + gap_;
        }
        for (int i = 0; i < f_.y.Count(); ++i) {
            const int y = Y(f_.y.At(i));
            c_.Line(f_.left, y, f_.left + gap_, y);
            const std::string text = std::to_string(f_.y.At(i));
            c_.Text(std::max(0, f_.left - gap_ - c_.TextWidth(text)), y - line / 2, text);
        }
    }

    // The samples from `from` to `to` (inclusive) as one line.
    void Curve(const std::vector<std::int64_t>& values, int from, int to) {
        // One sample makes no line; this is also how the dashed tail vanishes when every point is
        // measured.
        if (to <= from) return;
        std::vector<GraphPoint> points;
        points.reserve(static_cast<std::size_t>(to) - static_cast<std::size_t>(from) + 1);
        for (int k = from; k <= to; ++k)
            points.push_back({X(10LL * k), Y(values[static_cast<std::size_t>(k)])});
        c_.Polyline(points);
    }

private:
    GraphCanvas& c_;
    const PlotFrame& f_;
    int gap_;
};

// At least 2 steps even for a tiny or negative room: a range that crosses zero spans two steps
// however large the step grows, so RoundTicksFor could not meet a limit of 1 there.
int mostTicks(int room, int label) {
    return std::clamp(room / std::max(1, label), 2, 10);
}

}  // namespace

// Tries steps 1, 2, 5, 10, 20 and so on, so the first that fits is the finest. For 0 to 4730 and
// at most 10 steps, 200 needs 24 and 500 needs 10, giving ticks from 0 to 5000.
RoundTicks RoundTicksFor(std::int64_t lo, std::int64_t hi, int most) {
    if (hi <= lo) hi = lo + 1;
    most = std::max(1, most);
    for (std::int64_t power = 1;; power *= 10) {
        for (const std::int64_t base : {1, 2, 5}) {
            const std::int64_t step = base * power;
            RoundTicks t{floorTo(lo, step), step, ceilTo(hi, step)};
            if ((t.last - t.first) / step <= most) return t;
        }
    }
}

void DrawRecordGraph(GraphCanvas& c, const PARTAB& samples, int measuredPoints, PlotFrame* volumes,
                     PlotFrame* differences) {
    const int n = samples.Points();
    c.FillWhite();
    // An empty table leaves a white canvas and the callers' frames untouched; going on would
    // dereference the end iterators of minmax_element.
    if (n < 1) return;
    std::vector<std::int64_t> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = samples.Value(k);
    const std::vector<std::int64_t> d = SecondDifferences(samples);
    const auto [vMin, vMax] = std::minmax_element(v.begin(), v.end());
    const auto [dMin, dMax] = std::minmax_element(d.begin(), d.end());

    const int line = c.TextHeight();
    const int gap = gapOf(c);
    const int width = c.Width();
    const int height = c.Height();
    PlotFrame fv;
    PlotFrame fd;
    // Levels along both plots alike; a label of six digits wide per step at most.
    const RoundTicks levels =
        RoundTicksFor(0, std::max<std::int64_t>(10LL * (n - 1), 10),
                      mostTicks(width - 7 * line, c.TextWidth("000000") + gap));
    fv.x = fd.x = levels;
    // The volume plot above, the level labels and the level axis's name below it; the same below
    // the differences' plot.
    fv.top = line + gap;
    fv.bottom = static_cast<int>((height - 2 * line) * kVolumeShare);
    // Three lines between the plots hold the level labels, the level axis's name and the title of
    // the lower plot.
    fd.top = fv.bottom + 3 * line + gap;
    fd.bottom = height - 2 * line - 2;
    fv.y = RoundTicksFor(std::min<std::int64_t>(0, *vMin), *vMax,
                         mostTicks(fv.bottom - fv.top, 2 * line));
    // Both coding limits are always within the scale, so their lines fall inside the frame even
    // when the differences are small.
    fd.y = RoundTicksFor(std::min(kByteLow, *dMin), std::max(kByteHigh, *dMax),
                         mostTicks(fd.bottom - fd.top, 2 * line));
    int widest = 0;
    for (const PlotFrame* f : {&fv, &fd})
        for (int i = 0; i < f->y.Count(); ++i)
            widest = std::max(widest, c.TextWidth(std::to_string(f->y.At(i))));
    // The widest label of either plot sets one left edge for both, so a level stands at the same x
    // in each.
    fv.left = fd.left = std::min(width / 2, widest + 2 * gap);
    const int lastLabel = c.TextWidth(std::to_string(levels.last));
    // Half of the last level label stays free on the right, since labels are centred under their
    // ticks.
    fv.right = fd.right = std::max(fv.left + 1, width - 1 - lastLabel / 2);

    const int measured = std::clamp(measuredPoints, 1, n);
    Plot pv(c, fv);
    pv.Frame();
    c.Text(fv.left, 0, "V(L), л");
    const std::string levelName = "L, мм";
    c.Text(fv.right - c.TextWidth(levelName), fv.bottom + line + 1, levelName);
    pv.Curve(v, 0, measured - 1);
    c.SetPen(PenColour::Black, PenStyle::Dashed, PenMode::Copy);
    // Starts at the last measured point, which the solid curve ends on, so the two join: with 101
    // points and 100 measured, solid runs over 0 to 99 and dashed over 99 to 100.
    pv.Curve(v, measured - 1, n - 1);

    Plot pd(c, fd);
    // Frame also sets the pen back to solid black, which the dashed tail above had changed.
    pd.Frame();
    c.Text(fd.left, fd.top - line - gap, "ddV(L), л");
    c.Text(fd.right - c.TextWidth(levelName), fd.bottom + line + 1, levelName);
    c.SetPen(PenColour::Red, PenStyle::Dashed, PenMode::Copy);
    c.SetTextColour(PenColour::Red);
    for (const std::int64_t limit : {kByteHigh, kByteLow}) {
        const int y = pd.Y(limit);
        c.Line(fd.left, y, fd.right, y);
        const std::string text = std::to_string(limit);
        // The upper limit's number stands above its line and the lower one's below, outside the
        // band between them.
        c.Text(fd.right - gap - c.TextWidth(text), limit > 0 ? y - line : y, text);
    }
    c.SetPen(PenColour::Red, PenStyle::Solid, PenMode::Copy);
    pd.Curve(d, 0, n - 1);
    c.Show();

    if (volumes != nullptr) *volumes = fv;
    if (differences != nullptr) *differences = fd;
}

}  // namespace zemtab
