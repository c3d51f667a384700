// The table editor on 16 tables of 5000 records, offscreen: every tab shown once, then zooms and
// cursor moves on the graph. Prints the time per tab switch, per zoom and per cursor move, and the
// process's peak memory. A figure to watch, never a pass or fail.
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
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

struct Figures {
    std::vector<double> ms;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int kTables = 16;
    constexpr int kRecords = 5000;
    FDATA tables;
    for (int t = 0; t < kTables; ++t) {
        FORMA* f = tables.OpenForm(1);
        f->SetTitle("t" + std::to_string(t + 1));
        for (int i = 0; i < kRecords; ++i) {
            // A horizontal cylinder's rising curve, with one step too steep for the byte coding.
            const long long v =
                20LL * i + i * static_cast<long long>(i) / 50 + (i == 2500 ? 300 : 0);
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
    QElapsedTimer opening;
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
                tabs->setCurrentIndex((i + 1) % kTables);
                QCoreApplication::processEvents();
                tab.add(t);
            }
        }
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer t;
            t.start();
            (i % 10 < 5 ? narrow : widen)->click();
            QCoreApplication::processEvents();
            zoom.add(t);
        }
        narrow->click();
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer t;
            t.start();
            bar->setValue((i * 397) % kRecords);
            QCoreApplication::processEvents();
            cursor.add(t);
        }
        editor.close();
    });
    opening.start();
    editor.exec();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("editor on %d tables x %d records, offscreen\n", kTables, kRecords);
    open.print("opening");
    tab.print("tab switch");
    zoom.print("zoom");
    cursor.print("cursor move");
    std::printf("peak memory    %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
