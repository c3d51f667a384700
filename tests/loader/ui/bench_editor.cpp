// The table editor on the unit's largest tables, 16 of 65535 records, offscreen on a 1280 x 1024
// desktop: every tab shown twice, then zooms, cursor moves (the scroll bar, and clicks on the
// graph) and window resizes. Prints the time of each, painting included, and the process's peak
// memory. Goals: a tab switch and a cursor move within a frame (16 ms), a resize within 50 ms,
// under 300 MB. A figure to watch, never a pass or fail.
#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "loader/data/Fdata.h"
#include "loader/data/Prompt.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/EditTabForm.h"
#include "tests/support/ScriptedPrompt.h"

using namespace zemtab;
using namespace zemtab::ui;

namespace {

// Gathers the times of one kind of action, one sample for each add, and turns them into a line of
// count, mean and maximum. print divides by the sample count and reads the largest sample, so it
// needs at least one.
struct Figures {
    std::vector<double> ms;
    // Nanoseconds divided by 1e6 keep the fraction of a millisecond, which a count of whole
    // milliseconds would lose for quick actions.
    void add(const QElapsedTimer& t) { ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6); }
    void print(const char* what) const {
        double sum = 0;
        for (double v : ms) sum += v;
        std::printf("%-14s %4zu times  mean %7.2f ms  max %7.2f ms\n", what, ms.size(),
                    sum / static_cast<double>(ms.size()), *std::max_element(ms.begin(), ms.end()));
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform's screen: the desktop the goals are set for.
    const QString screen = QDir::temp().filePath("bench_editor_screen.json");
    {
        // The inner block closes the file, and so flushes it, before QApplication starts and the
        // platform plugin reads it.
        QFile f(screen);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1280,)"
                    R"( "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    // Must come before QApplication is constructed: the platform and its options are taken from
    // the environment there.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).toLocal8Bit());
    QApplication app(argc, argv);

    constexpr int kTables = 16;
    constexpr int kRecords = 65535;
    FDATA tables;
    for (int t = 0; t < kTables; ++t) {
        FORMA* f = tables.OpenForm(1);
        f->SetTitle("t" + std::to_string(t + 1));
        for (int i = 0; i < kRecords; ++i) {
            // A horizontal cylinder's rising curve, with one step too steep for the byte coding.
            const long long v =
                20LL * i + i * static_cast<long long>(i) / 50 + (i == 2500 ? 300 : 0);
            // The 300 extra litres at record 2500 make the second differences around it 300, -600
            // and 300, while elsewhere they stay near zero. Adding t shifts a whole table and
            // leaves its differences alone.
            f->AppendRow("", std::to_string(v + t));
        }
    }

    ScriptedPrompt prompt;
    PromptGuard guard(prompt);
    TEditDlg box;
    TEditTabForm editor(box);
    editor.SetTables("bench.fs", tables);

    Figures open;
    Figures tab;
    Figures zoom;
    Figures cursor;
    Figures click;
    Figures resize;
    QSize opened;
    QElapsedTimer opening;
    // exec() below blocks, so the measurements are queued first and run inside its event loop.
    // Capturing locals by reference holds because exec() returns before they go out of scope.
    QTimer::singleShot(0, &editor, [&] {
        QCoreApplication::processEvents();
        open.add(opening);
        auto* tabs = editor.findChild<QTabBar*>("TabControl1");
        auto* narrow = editor.findChild<QPushButton*>("SelLowButton");
        auto* widen = editor.findChild<QPushButton*>("SelGrowButton");
        auto* bar = editor.findChild<QScrollBar*>("FrScrollBar");
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < kTables; ++i) {
                QElapsedTimer t;
                t.start();
                // Starts at tab 1 and ends at tab 0, so each of the 32 calls really changes the
                // tab; setting the index already current would signal nothing.
                tabs->setCurrentIndex((i + 1) % kTables);
                QCoreApplication::processEvents();
                tab.add(t);
            }
        }
        // Five clicks on "-", then five on "+", ten times over.
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer t;
            t.start();
            (i % 10 < 5 ? narrow : widen)->click();
            QCoreApplication::processEvents();
            zoom.add(t);
        }
        // Leaves the graph zoomed, the state in which the scroll bar is in use.
        narrow->click();
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer t;
            t.start();
            // Jumps of 397 records: 0, 397, 794 and so on up to 39303.
            bar->setValue((i * 397) % kRecords);
            QCoreApplication::processEvents();
            cursor.add(t);
        }
        auto* graph = editor.findChild<QWidget*>("Image1");
        for (int i = 0; i < 100; ++i) {
            // x runs from 60 to at most width - 41, so the graph must be wider than 100 pixels.
            const QPoint at(60 + (i * 37) % (graph->width() - 100), graph->height() / 2);
            QElapsedTimer t;
            t.start();
            // Press and release fall on the same point, which makes a click and not a drag that
            // would zoom.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at),
                              graph->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(graph, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                                graph->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(graph, &release);
            QCoreApplication::processEvents();
            click.add(t);
        }
        // Taken before the resizes below, since the report gives the size at opening.
        opened = editor.size();
        editor.setWindowState(Qt::WindowNoState);
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer t;
            t.start();
            // The two sizes alternate, because resizing to the present size would cause no layout
            // or painting.
            editor.resize(i % 2 == 0 ? QSize(1100, 860) : QSize(1280, 1024));
            QCoreApplication::processEvents();
            resize.add(t);
        }
        editor.close();
    });
    // Started right before exec(), so the opening figure covers showing the window and its first
    // painting.
    opening.start();
    editor.exec();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("editor on %d tables x %d records, offscreen, opened at %d x %d\n", kTables,
                kRecords, opened.width(), opened.height());
    open.print("opening");
    tab.print("tab switch");
    zoom.print("zoom");
    cursor.print("cursor move");
    click.print("graph click");
    resize.print("resize");
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the peak of the whole
    // process, building the tables included.
    std::printf("peak memory    %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
