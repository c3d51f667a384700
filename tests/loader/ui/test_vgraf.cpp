// The graph's arithmetic (window, ticks, cursor, selection, pixel to sample) on a canvas that
// records what is drawn, and its drawing on a real QImage where the not-XOR figures must undo
// themselves.
#include <QtTest>

#include <QPainter>
#include <QPen>

#include <string>
#include <vector>

#include "loader/data/Forma.h"
#include "loader/report/Vgraf.h"
#include "loader/report/VgrafPainter.h"

using namespace zemtab;

namespace {

// Remembers every figure and text; the size is the editor's image unless a test changes it.
class RecordingCanvas : public GraphCanvas {
public:
    int Width() const override { return width; }
    int Height() const override { return height; }
    void FillWhite() override { ++fills; }
    void SetPen(PenColour c, PenStyle, PenMode m) override {
        colour = c;
        mode = m;
    }
    void SetTextColour(PenColour) override {}
    void Line(int x0, int y0, int x1, int y1) override {
        lines.push_back({x0, y0, x1, y1, colour, mode});
    }
    void Polyline(const std::vector<GraphPoint>& p) override { polylines.push_back(p); }
    void Text(int x, int y, const std::string& t) override { texts.push_back({x, y, t}); }
    void Show() override { ++shows; }

    struct Seg {
        int x0, y0, x1, y1;
        PenColour colour;
        PenMode mode;
    };
    struct Label {
        int x, y;
        std::string text;
    };
    // The labels drawn under the L axis: the level ticks, left to right.
    std::vector<std::string> levelLabels(int bottom) const {
        std::vector<std::string> out;
        for (const auto& t : texts) {
            if (t.y == bottom + 4) out.push_back(t.text);
        }
        return out;
    }
    int cursorLines() const {
        int n = 0;
        for (const auto& s : lines)
            n += (s.colour == PenColour::Green && s.mode == PenMode::NotXor);
        return n;
    }
    void forget() {
        fills = shows = 0;
        lines.clear();
        polylines.clear();
        texts.clear();
    }

    // Whether any two texts cover each other; names the first pair found.
    std::string overlap() const {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const Label& a = texts[i];
                const Label& b = texts[j];
                if (a.x < b.x + TextWidth(b.text) && b.x < a.x + TextWidth(a.text) &&
                    a.y < b.y + TextHeight() && b.y < a.y + TextHeight())
                    return a.text + " / " + b.text;
            }
        }
        return {};
    }

    int width = 593;
    int height = 481;
    int fills = 0;
    int shows = 0;
    PenColour colour = PenColour::Black;
    PenMode mode = PenMode::Copy;
    std::vector<Seg> lines;
    std::vector<std::vector<GraphPoint>> polylines;
    std::vector<Label> texts;
};

// A kind-1 form (levels generated) with the given volumes.
FORMA formOf(const std::vector<int>& volumes) {
    FORMA f;
    f.SetKind(1);
    for (int v : volumes) f.AppendRow("", std::to_string(v));
    return f;
}

// 101 samples rising ever faster, so no two windows share their lowest value.
FORMA risingForm(int n = 101) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i * i + 5 * i;
    return formOf(v);
}

std::vector<std::string> numbers(int from, int to, int step) {
    std::vector<std::string> out;
    for (int i = from; i <= to; i += step) out.push_back(std::to_string(i));
    return out;
}

}  // namespace

class TestVgraf : public QObject {
    Q_OBJECT

private slots:
    void frameFromImageSize();
    void windowComputation_data();
    void windowComputation();
    void narrowOnWindowOfOneFails();
    void equalVolumesRedrawNothing();
    void tooFewSamples();
    void lengthClampedOnLoad();
    void indexAt();
    void clickMovesCursorDragZooms();
    void scrollTo();
    void hugeVolumesEndTheirTicks();
    void secondDifferences();
    void invalidTableDrawsOnlyCursor();
    void cursorAndSelectionUndoThemselves();
    void failedWindowLeavesPicture();
    void labelsKeepClear_data();
    void labelsKeepClear();
    void resizeKeepsTheWindow();
    void resizedCursorStillUndoesItself();
    void pictureHasTheScreensPixels();
    void denseCurveKeepsItsPixels();
};

void TestVgraf::frameFromImageSize() {
    RecordingCanvas c;
    VGRAF g(c);
    QCOMPARE(g.Left(), 40);
    QCOMPARE(g.Right(), 553);
    QCOMPARE(g.Bottom(), 461);
    QCOMPARE(g.Top(), 20);
    QCOMPARE(g.DLower(), 441);
    QCOMPARE(g.DUpper(), 40);
    QCOMPARE(g.IndexAt(100), -1);  // no window yet

    // The ddV zero line lies halfway, at 241.
    g.LoadTable(risingForm());
    g.Redraw();
    bool zeroLabel = false;
    for (const auto& t : c.texts) zeroLabel |= (t.text == "0" && t.x == 42 && t.y == 241);
    QVERIFY(zeroLabel);
}

void TestVgraf::windowComputation_data() {
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<int>("vMinSample");  // -1: v_min is 0
    QTest::addColumn<std::vector<std::string>>("ticks");

    QTest::newRow("whole table") << 0 << 101 << 0 << 100 << false << -1 << numbers(0, 100, 10);
    QTest::newRow("end beyond the table")
        << 95 << 20 << 80 << 100 << true << 80 << numbers(80, 100, 1);
    QTest::newRow("start before the table") << 3 << 20 << 0 << 20 << true << 0 << numbers(0, 20, 1);
    QTest::newRow("inside, coarse") << 50 << 40 << 30 << 70 << true << 30 << numbers(30, 70, 4);
}

void TestVgraf::windowComputation() {
    QFETCH(int, cursor);
    QFETCH(int, length);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, zoomed);
    QFETCH(int, vMinSample);
    QFETCH(std::vector<std::string>, ticks);

    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(risingForm());
    QVERIFY(g.Valid());
    QCOMPARE(g.SampleCount(), 101);
    QCOMPARE(g.Length(), 101.0F);  // a length of 0 becomes the sample count
    g.ScrollTo(cursor);
    c.forget();
    g.Zoom(cursor, length);

    QCOMPARE(g.First(), float(first));
    QCOMPARE(g.Last(), float(last));
    QCOMPARE(g.Length(), float(last - first));
    QCOMPARE(g.Zoomed(), zoomed);
    QCOMPARE(g.VMin(), vMinSample < 0 ? 0.0F : float(g.Sample(vMinSample)));
    QCOMPARE(g.VMax(), float(g.Sample(last)));
    QCOMPARE(g.XScale(), 513.0F / float(last - first));
    QCOMPARE(c.fills, 1);
    QCOMPARE(c.shows, 1);
    QCOMPARE(c.levelLabels(g.Bottom()), ticks);
    QCOMPARE(c.cursorLines(), 1);
    QCOMPARE(g.Cursor(), cursor);
    // Both curves run through the whole window.
    QCOMPARE(c.polylines.size(), std::size_t(2));
    QCOMPARE(c.polylines[0].size(), std::size_t(last - first + 1));
    QCOMPARE(c.polylines[1].size(), std::size_t(last - first + 1));
    QCOMPARE(g.ScrollPosition(), (first + last) / 2);
    QCOMPARE(g.ScrollStep(), (last - first) / 3);
}

void TestVgraf::narrowOnWindowOfOneFails() {
    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(formOf({0, 10}));  // a table of two samples is a window of length 1
    g.Redraw();
    QCOMPARE(g.Length(), 1.0F);
    c.forget();
    g.Narrow();  // length 0: the window fails
    QCOMPARE(c.fills, 0);
    QCOMPARE(c.cursorLines(), 1);  // drawn once more, so it is gone from the picture
    QCOMPARE(g.Length(), 1.0F);
    QCOMPARE(g.Last(), 1.0F);
    g.Widen();
    QCOMPARE(g.Length(), 1.0F);

    // Inside a longer table a window of one sample has no width either.
    g.LoadTable(risingForm());
    g.Zoom(50, 10);
    c.forget();
    g.Zoom(50, 1);
    QCOMPARE(c.fills, 0);
    QCOMPARE(g.Length(), 10.0F);
    g.Widen();
    QCOMPARE(g.Length(), 20.0F);
    g.FullView();
    QCOMPARE(g.Length(), 100.0F);
    QVERIFY(!g.Zoomed());
}

void TestVgraf::equalVolumesRedrawNothing() {
    RecordingCanvas c;
    VGRAF g(c);
    // The whole table is scaled from 0, so it takes volumes of 0 for nothing to rise.
    g.LoadTable(formOf(std::vector<int>(50, 0)));
    QVERIFY(g.Valid());
    g.Redraw();
    QCOMPARE(c.fills, 0);
    QCOMPARE(c.polylines.size(), std::size_t(0));
    QCOMPARE(c.cursorLines(), 1);
    QCOMPARE(g.IndexAt(300), -1);

    // Zoomed into a flat part of a table that rises elsewhere: v_min is the window's first
    // value, and all equal fails as well, keeping the previous window.
    g.LoadTable(formOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 9}));
    g.Redraw();
    QCOMPARE(g.Last(), 11.0F);
    c.forget();
    g.Zoom(3, 4);
    QCOMPARE(c.fills, 0);
    QCOMPARE(g.Last(), 11.0F);
    QVERIFY(g.Zoomed());  // stored although the window failed
}

void TestVgraf::tooFewSamples() {
    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(formOf({5}));
    g.Redraw();
    QCOMPARE(c.fills, 0);
    g.LoadTable(formOf({}));
    g.FullView();
    QCOMPARE(c.fills, 0);
    QCOMPARE(g.SampleCount(), 0);
}

void TestVgraf::lengthClampedOnLoad() {
    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(risingForm());
    g.Zoom(50, 30);
    QCOMPARE(g.Length(), 30.0F);
    g.LoadTable(risingForm(120));  // a longer table keeps the window
    QCOMPARE(g.Length(), 30.0F);
    g.LoadTable(risingForm(12));  // a shorter one clamps it
    QCOMPARE(g.Length(), 12.0F);
    g.Reset();
    QCOMPARE(g.Cursor(), 0);
    g.LoadTable(risingForm());
    QCOMPARE(g.Length(), 101.0F);
}

void TestVgraf::indexAt() {
    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(risingForm());
    g.ScrollTo(50);
    g.Zoom(50, 20);  // 40..60
    QCOMPARE(g.XScale(), 25.65F);
    const int first = 40;
    QCOMPARE(g.IndexAt(53), first + 1);  // 52.825 < 53 <= 78.475
    QCOMPARE(g.IndexAt(52), first);
    QCOMPARE(g.IndexAt(40), first);  // on the left edge
    QCOMPARE(g.IndexAt(-5), first);
    QCOMPARE(g.IndexAt(553), 60);  // on the right edge
    QCOMPARE(g.IndexAt(900), 60);
    QCOMPARE(g.IndexAt(552), 60);
    QCOMPARE(g.IndexAt(296), 50);  // the middle
}

void TestVgraf::clickMovesCursorDragZooms() {
    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(risingForm());
    g.Redraw();  // 0..100, 5.13 px per sample
    const int x = 300;
    const int under = g.IndexAt(x);

    // A press and release 8 px apart, with a drag between: a click.
    g.BeginSelection(x - 4, 100);
    g.DragSelection(x + 4, 120);
    QVERIFY(g.Selecting());
    c.forget();
    QVERIFY(!g.EndSelection(x + 4, 120));
    QVERIFY(!g.Selecting());
    QCOMPARE(g.Cursor(), under);
    QCOMPARE(c.fills, 0);
    QCOMPARE(c.cursorLines(), 2);                  // the old line off, the new one on
    QCOMPARE(c.polylines.size(), std::size_t(1));  // the rectangle removed
    QVERIFY(!g.Zoomed());

    // 11 px wide: a zoom onto the selection, the cursor in its middle.
    g.BeginSelection(200, 100);
    g.DragSelection(211, 200);
    const int from = g.IndexAt(200);
    const int to = g.IndexAt(211);
    const int middle = g.IndexAt(205);
    c.forget();
    QVERIFY(g.EndSelection(211, 200));
    QCOMPARE(g.Cursor(), middle);
    QCOMPARE(c.fills, 1);
    QVERIFY(g.Zoomed());
    QCOMPARE(g.Length(), float(to - from));

    // Dragged from right to left zooms the same way.
    g.FullView();
    g.BeginSelection(211, 100);
    g.DragSelection(200, 200);
    QVERIFY(g.EndSelection(200, 200));
    QCOMPARE(g.Length(), float(to - from));
}

void TestVgraf::scrollTo() {
    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(risingForm());
    g.Zoom(0, 20);
    c.forget();
    g.ScrollTo(60);
    QCOMPARE(g.Cursor(), 60);
    QCOMPARE(g.First(), 50.0F);
    QCOMPARE(g.Last(), 70.0F);
    QCOMPARE(c.cursorLines(), 2);  // erased at 0, drawn at 60 after the redraw
    QCOMPARE(c.lines.back().x0, g.CursorX());
    QCOMPARE(g.CursorX(), 40 + int(10 * 25.65F));

    // A window that ends before the cursor pulls the cursor back to its last sample.
    g.Reset();
    g.LoadTable(risingForm());
    g.ScrollTo(90);
    g.LoadTable(risingForm(30));
    g.Redraw();
    QCOMPARE(g.Cursor(), 29);
}

void TestVgraf::hugeVolumesEndTheirTicks() {
    // Volumes near the top of 32 bits differ by less than a float's step there: the volume axis
    // must still end, and no pixel may leave the range of an int.
    RecordingCanvas c;
    VGRAF g(c);
    std::vector<int> v(40);
    for (int i = 0; i < 40; ++i) v[static_cast<std::size_t>(i)] = 2000000000 + (i % 4) * 100;
    v.push_back(-2000000000);
    g.LoadTable(formOf(v));
    QVERIFY(g.Valid());
    g.Zoom(10, 30);
    QCOMPARE(c.fills, 1);
    QVERIFY(c.texts.size() < 100);
    g.FullView();
    QCOMPARE(c.fills, 2);
    QCOMPARE(g.Ddv(40), -2000000000LL - 2 * 2000000300LL + 2000000200LL);
}

void TestVgraf::secondDifferences() {
    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(formOf({0, 10, 20, 300, 310}));
    const std::vector<long long> want = {0, 0, 0, 270, -270};
    for (int i = 0; i < 5; ++i) QCOMPARE(g.Ddv(i), want[std::size_t(i)]);
    zemtab::PARTAB one(1);
    one.SetValue(0, 9);
    QCOMPARE(SecondDifferences(one), std::vector<std::int64_t>{0});
}

void TestVgraf::invalidTableDrawsOnlyCursor() {
    RecordingCanvas c;
    VGRAF g(c);
    FORMA f = formOf({0, 10, 20});
    f.SetVolume(1, "abc");
    g.LoadTable(f);
    QVERIFY(!g.Valid());
    g.Redraw();
    g.FullView();
    QCOMPARE(c.fills, 0);
    QCOMPARE(c.cursorLines(), 2);
}

void TestVgraf::cursorAndSelectionUndoThemselves() {
    VgrafPainter image(593, 481);
    VGRAF g(image);
    g.LoadTable(risingForm());
    g.ScrollTo(50);
    QVERIFY(image.Shown());
    const QImage withCursor = image.Image().copy();
    // The cursor line is green on white and dashed.
    const int x = g.CursorX();
    int green = 0;
    for (int y = g.Top(); y <= g.Bottom(); ++y)
        green += image.Image().pixel(x, y) == qRgb(0, 255, 0);
    QVERIFY(green > 50);

    // Moving the cursor by a click and back restores the picture exactly.
    g.BeginSelection(300, 200);
    QVERIFY(!g.EndSelection(300, 200));
    QVERIFY(image.Image() != withCursor);
    g.BeginSelection(x, 200);
    QVERIFY(!g.EndSelection(x, 200));
    QCOMPARE(g.Cursor(), 50);
    QVERIFY(image.Image() == withCursor);

    // A rubber band dragged about and let go as a click leaves no trace but the cursor.
    g.BeginSelection(100, 100);
    g.DragSelection(150, 300);
    QVERIFY(image.Image() != withCursor);
    g.DragSelection(105, 310);
    g.DragSelection(108, 90);
    QVERIFY(!g.EndSelection(108, 90));
    g.BeginSelection(x, 200);
    QVERIFY(!g.EndSelection(x, 200));
    QVERIFY(image.Image() == withCursor);
}

void TestVgraf::failedWindowLeavesPicture() {
    VgrafPainter image(593, 481);
    VGRAF g(image);
    g.LoadTable(formOf({0, 10}));
    g.Redraw();
    QCOMPARE(g.Length(), 1.0F);
    const QImage before = image.Image().copy();
    g.Narrow();  // fails: the cursor line goes off, the rest stays
    g.Narrow();  // fails again: the cursor line is back
    QVERIFY(image.Image() == before);
}

void TestVgraf::labelsKeepClear_data() {
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("scale");  // litres per sample step, times the sample index squared
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("centre");
    QTest::addColumn<int>("length");
    // The whole table, whose last tick and end tick used to fall on each other.
    QTest::newRow("5000 samples, 6 digits") << 5000 << 52 << 593 << 481 << 0 << 5000;
    QTest::newRow("7 digits") << 4000 << 205 << 593 << 481 << 0 << 4000;
    QTest::newRow("7 digits, wide") << 4000 << 205 << 1280 << 1000 << 0 << 4000;
    QTest::newRow("fine ticks at 4 digits") << 5000 << 52 << 593 << 481 << 4990 << 20;
    QTest::newRow("fine ticks, narrow and low") << 65535 << 1 << 593 << 481 << 30000 << 20;
    QTest::newRow("zoomed end") << 5000 << 52 << 800 << 481 << 4990 << 300;
    QTest::newRow("flat table, tall") << 200 << 0 << 593 << 1000 << 0 << 200;
}

void TestVgraf::labelsKeepClear() {
    QFETCH(int, samples);
    QFETCH(int, scale);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, centre);
    QFETCH(int, length);
    std::vector<int> v(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const long long k = i;
        v[static_cast<std::size_t>(i)] = static_cast<int>(10 * k + scale * k * k / 4000);
    }
    RecordingCanvas c;
    c.width = width;
    c.height = height;
    VGRAF g(c);
    g.LoadTable(formOf(v));
    g.Zoom(centre, length);
    QCOMPARE(c.fills, 1);
    QVERIFY2(c.overlap().empty(), c.overlap().c_str());
    // No volume label reaches the V axis, and both ends of both axes are labelled.
    bool lastLevel = false;
    bool topVolume = false;
    const std::string last = std::to_string(static_cast<int>(g.Last()));
    const std::string top = std::to_string(static_cast<long long>(g.VMax()));
    for (const auto& t : c.texts) {
        if (t.x == 2 && t.y > 2) QVERIFY(t.x + c.TextWidth(t.text) < g.Left() - 2);
        lastLevel |= t.y == g.Bottom() + 4 && t.text == last;
        topVolume |= t.x == 2 && t.text == top;
    }
    QVERIFY(lastLevel);
    QVERIFY(topVolume);
}

void TestVgraf::resizeKeepsTheWindow() {
    RecordingCanvas c;
    VGRAF g(c);
    g.LoadTable(risingForm());
    g.Zoom(40, 30);
    const float first = g.First();
    const float last = g.Last();
    const int cursor = g.Cursor();
    c.forget();
    c.width = 1200;
    c.height = 900;
    g.Resize();
    QCOMPARE(g.First(), first);
    QCOMPARE(g.Last(), last);
    QCOMPARE(g.Cursor(), cursor);
    QCOMPARE(g.Right(), 1160);
    QCOMPARE(g.Bottom(), 880);
    QCOMPARE(g.DLower(), 860);
    QCOMPARE(c.fills, 1);
    QCOMPARE(c.cursorLines(), 1);
    QVERIFY(c.overlap().empty());
    // The pointer maps to the samples of the new scale.
    QCOMPARE(g.IndexAt(g.Right()), static_cast<int>(last));
    QCOMPARE(g.IndexAt(g.Left() + static_cast<int>(g.XScale() * 10)), static_cast<int>(first) + 10);

    // Before any window there is nothing to draw again.
    RecordingCanvas fresh;
    VGRAF empty(fresh);
    empty.LoadTable(risingForm());
    empty.Resize();
    QCOMPARE(fresh.fills, 0);
    QCOMPARE(fresh.cursorLines(), 0);
}

void TestVgraf::resizedCursorStillUndoesItself() {
    VgrafPainter image(593, 481);
    VGRAF g(image);
    g.LoadTable(risingForm());
    g.ScrollTo(50);
    image.Resize(900, 640, 1.0);
    g.Resize();
    const QImage withCursor = image.Image().copy();
    const int x = g.CursorX();
    int green = 0;
    for (int y = g.Top(); y <= g.Bottom(); ++y)
        green += image.Image().pixel(x, y) == qRgb(0, 255, 0);
    QVERIFY(green > 100);
    g.BeginSelection(300, 200);
    QVERIFY(!g.EndSelection(300, 200));
    g.BeginSelection(x, 200);
    QVERIFY(!g.EndSelection(x, 200));
    QVERIFY(image.Image() == withCursor);
}

void TestVgraf::pictureHasTheScreensPixels() {
    // At a scale of 2 the image has twice the pixels each way, the graph still counts in the
    // widget's: lines are two pixels wide, where a stretched picture would be blurred.
    VgrafPainter image(593, 481, 2.0);
    QCOMPARE(image.Width(), 593);
    QCOMPARE(image.Height(), 481);
    QCOMPARE(image.Image().size(), QSize(1186, 962));
    VGRAF g(image);
    QCOMPARE(g.Right(), 553);
    g.LoadTable(risingForm());
    g.Redraw();
    const QImage& p = image.Image();
    int black = 0;
    for (int y = 2 * g.Bottom() - 3; y <= 2 * g.Bottom() + 3; ++y)
        black += p.pixel(2 * 300, y) == qRgb(0, 0, 0);
    QCOMPARE(black, 2);
}

void TestVgraf::denseCurveKeepsItsPixels() {
    // 65535 points on 513 columns: the canvas draws a few points a column, and the picture is
    // the one the whole polyline gives.
    std::vector<GraphPoint> points;
    QPolygon whole;
    for (int i = 0; i < 65535; ++i) {
        const GraphPoint p{40 + i * 513 / 65535, 400 - (i % 97) - i / 200};
        points.push_back(p);
        whole.append(QPoint(p.x, p.y));
    }
    VgrafPainter canvas(593, 481);
    canvas.SetPen(PenColour::Red, PenStyle::Solid, PenMode::Copy);
    canvas.Polyline(points);
    QImage reference(593, 481, QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter p(&reference);
        QPen pen(Qt::red);
        pen.setWidth(0);
        p.setPen(pen);
        p.drawPolyline(whole);
    }
    QVERIFY(canvas.Image() == reference);
}

QTEST_MAIN(TestVgraf)
#include "test_vgraf.moc"
