// The record's graph: round ticks, the level axis in millimetres, and every figure inside its
// plot's frame, on a canvas that records what is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loader/data/Convert.h"
#include "loader/data/Forma.h"
#include "loader/report/RecordGraph.h"

namespace zemtab::ui {
namespace {

class Recording : public GraphCanvas {
public:
    struct Figure {
        PenColour colour;
        PenStyle style;
        std::vector<GraphPoint> points;
    };
    struct Label {
        int x, y;
        std::string text;
    };
    std::vector<Figure> figures;
    std::vector<Label> labels;

    int Width() const override { return 500; }
    int Height() const override { return 600; }
    void FillWhite() override {}
    void SetPen(PenColour colour, PenStyle style, PenMode) override {
        colour_ = colour;
        style_ = style;
    }
    void SetTextColour(PenColour) override {}
    void Line(int x0, int y0, int x1, int y1) override { Polyline({{x0, y0}, {x1, y1}}); }
    void Polyline(const std::vector<GraphPoint>& points) override {
        figures.push_back({colour_, style_, points});
    }
    void Text(int x, int y, const std::string& text) override { labels.push_back({x, y, text}); }
    void Show() override {}

    bool HasLabel(const std::string& text) const {
        for (const Label& l : labels)
            if (l.text == text) return true;
        return false;
    }

private:
    PenColour colour_ = PenColour::Black;
    PenStyle style_ = PenStyle::Solid;
};

bool roundStep(std::int64_t step) {
    while (step % 10 == 0) step /= 10;
    return step == 1 || step == 2 || step == 5;
}

TEST(RecordGraph, TicksAtRoundValues) {
    struct Case {
        std::int64_t lo, hi;
        int most;
        RoundTicks want;
    } const cases[] = {
        {0, 5960, 10, {0, 1000, 6000}},       // the levels of a 597-point table
        {0, 104727, 10, {0, 20000, 120000}},  // its volumes
        {0, 5970, 10, {0, 1000, 6000}},
        {-50, 1605, 8, {-500, 500, 2000}},  // a negative value the step beyond reaches
        {-128, 127, 6, {-150, 50, 150}},
        {-128, 300, 6, {-200, 100, 300}},
        {0, 1, 10, {0, 1, 1}},
        {5, 5, 10, {5, 1, 6}},  // no span: one step
        {0, 65534 * 10, 10, {0, 100000, 700000}},
        {-2147483648LL, 2147483647LL, 10, {-2500000000LL, 500000000, 2500000000LL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
        const RoundTicks t = RoundTicksFor(c.lo, c.hi, c.most);
        EXPECT_EQ(t.first, c.want.first);
        EXPECT_EQ(t.step, c.want.step);
        EXPECT_EQ(t.last, c.want.last);
        EXPECT_TRUE(roundStep(t.step));
        EXPECT_LE(t.Count() - 1, c.most);
        EXPECT_LE(t.first, c.lo);
        EXPECT_GE(t.last, c.hi);
    }
}

// A kind-4 table whose last segment falls, so that the step the conversion adds beyond 3000 mm
// has a volume below 0, and whose second differences leave the byte coding.
TEST(RecordGraph, EverythingInsideItsFrame) {
    FORMA form;
    form.SetKind(4);
    for (const auto& [level, volume] : std::vector<std::pair<const char*, const char*>>{
             {"0", "0"}, {"10000", "9000"}, {"29900", "9100"}, {"30000", "0"}})
        form.AppendRow(level, volume);
    PARTAB samples;
    ASSERT_TRUE(ConvertForm(form, samples));
    ASSERT_EQ(samples.Points(), 302);
    ASSERT_LT(samples.Value(301), 0);

    Recording canvas;
    PlotFrame v;
    PlotFrame d;
    DrawRecordGraph(canvas, samples, 301, &v, &d);
    EXPECT_LE(v.y.first, samples.Value(301));
    // The levels in millimetres, at round values, along both plots.
    EXPECT_EQ(v.x.first, 0);
    EXPECT_EQ(v.x.last, 3500);
    EXPECT_EQ(v.x.step, 500);
    for (const char* label : {"0", "1000", "3000", "L, мм", "V(L), л", "ddV(L), л", "127", "-128"})
        EXPECT_TRUE(canvas.HasLabel(label)) << label;
    EXPECT_FALSE(canvas.HasLabel("301"));  // no sample index anywhere

    auto inside = [](const PlotFrame& f, const GraphPoint& p) {
        return p.x >= f.left && p.x <= f.right && p.y >= f.top && p.y <= f.bottom;
    };
    int curves = 0;
    int dashed = 0;
    for (const Recording::Figure& f : canvas.figures) {
        for (const GraphPoint& p : f.points) {
            ASSERT_TRUE(inside(v, p) || inside(d, p)) << p.x << "," << p.y;
        }
        if (f.points.size() > 2) ++curves;
        if (f.colour == PenColour::Black && f.style == PenStyle::Dashed) {
            // The step beyond: the last segment, dashed, from 3000 mm on.
            ++dashed;
            ASSERT_EQ(f.points.size(), 2u);
            EXPECT_NEAR(f.points[0].x, v.left + (v.right - v.left) * 6.0 / 7, 1);
            EXPECT_GT(f.points[1].x, f.points[0].x);
        }
    }
    EXPECT_EQ(dashed, 1);
    EXPECT_GE(curves, 4);  // two frames, two curves
    for (const Recording::Label& l : canvas.labels) {
        EXPECT_GE(l.x, 0) << l.text;
        EXPECT_GE(l.y, 0) << l.text;
        EXPECT_LE(l.x + canvas.TextWidth(l.text), canvas.Width()) << l.text;
        EXPECT_LE(l.y + canvas.TextHeight(), canvas.Height()) << l.text;
    }
}

}  // namespace
}  // namespace zemtab::ui
