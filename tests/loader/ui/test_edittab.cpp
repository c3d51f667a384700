// The table editor on real forms: the record grid's columns, frames and fixed level column, the
// record commands, cell editing through the in-place box, the graph's mouse and buttons, and the
// grid following the cursor.
#include <QtTest>

#include <QAccessible>

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ModalDriver.h"
#include "loader/data/Fdata.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/EditTabForm.h"
#include "loader/ui/GraphView.h"
#include "loader/ui/RecordModel.h"
#include "tests/support/ScriptedPrompt.h"

using namespace zemtab;
using namespace zemtab::ui;

namespace {

// A form with generated levels (kind 1) and the given volumes.
void addKind1(FDATA& set, const std::vector<int>& volumes, const std::string& title = "t") {
    // Kind 1 takes no level text: the form numbers its records itself, 10 mm apart, so record 3 is
    // at level 30. The title is converted because forms hold it in code page 1251.
    FORMA* f = set.OpenForm(1);
    f->SetTitle(Cp1251FromUtf8(title));
    for (int v : volumes) f->AppendRow("", std::to_string(v));
}

// A kind-4 form: levels in tenths of a millimetre.
void addKind4(FDATA& set, const std::vector<int>& levels, const std::vector<int>& volumes) {
    FORMA* f = set.OpenForm(4);
    // Walks the levels and reads the volume at the same index, so volumes must be at least as long
    // as levels.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        f->AppendRow(std::to_string(levels[i]), std::to_string(volumes[i]));
    }
}

// Volumes 0, 4, 10, 18, 28 and so on. They rise at each step and their second difference is 2
// throughout, so a table made from them gets no frame and no red row until a test changes it.
std::vector<int> rising(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i * i + 3 * i;
    return v;
}

// A pointer move over w, with the buttons held.
void moveOver(QWidget* w, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    // A move has no button that caused it, so that argument is NoButton and the held ones go in
    // the next. sendEvent is synchronous: the widget has handled the move when the function
    // returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// The editor with its edit box, and handles on the controls a test works with.
struct Editor {
    // The order of these members matters. The guard is built from the prompt and the form from the
    // box, so each must be declared after what it uses; destruction then runs the other way round.
    TEditDlg box;
    ScriptedPrompt prompt;
    PromptGuard guard{prompt};
    TEditTabForm form{box};

    // The controls are looked up by object name at each call. A renamed control gives a null
    // pointer here, not a failure to compile.
    QTableView* grid() const { return form.findChild<QTableView*>("StringGrid1"); }
    RecordModel* model() const { return qobject_cast<RecordModel*>(grid()->model()); }
    GraphView* image() const { return form.findChild<GraphView*>("Image1"); }
    VGRAF& graph() const { return image()->Graph(); }
    QTabBar* tabs() const { return form.findChild<QTabBar*>("TabControl1"); }
    template <class W>
    W* control(const char* name) const {
        return form.findChild<W*>(name);
    }
    // Reads what the grid displays, through the model. Tests compare it with the text in the FDATA
    // itself where they need to know that an edit was stored and not just shown.
    QString cell(int row, int column) const {
        return model()->index(row, column).data().toString();
    }
    // The frame mark belongs to the volume column, so the role is asked of column 1.
    bool framed(int row) const {
        return model()->index(row, 1).data(RecordModel::kFrameRole).toBool();
    }
    int currentRow() const { return grid()->currentIndex().row(); }

    // Clicks the graph where the sample lies.
    void clickSample(int sample) {
        // Goes right pixel by pixel from the plot's left edge to the first one that stands for the
        // sample or a later one. When samples lie closer together than pixels, one can be skipped,
        // and the comparison after the loop shows it.
        int x = graph().Left();
        while (x < graph().Right() && graph().IndexAt(x) < sample) ++x;
        // A failed comparison returns from this helper only: the test is marked as failed and the
        // click is left out, but the caller's lambda goes on.
        QCOMPARE(graph().IndexAt(x), sample);
        // The readout under the graph follows pointer moves, so the pointer is brought to the
        // place before the button goes down there.
        moveOver(image(), QPoint(x, 200));
        QTest::mouseClick(image(), Qt::LeftButton, {}, QPoint(x, 200));
    }
    // Opens the edit box on the current cell with Enter, types text and ends with key.
    bool editCurrent(const QString& text, Qt::Key key = Qt::Key_Return) {
        // Has to be armed before Enter is sent. The edit box runs modally inside that key press,
        // so keyClick returns only when the box has closed, and the typing must come from this
        // callback.
        uitest::NextModal next(&form, [&](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>("EdBox");
            // With the old text selected, the first character typed replaces it.
            field->selectAll();
            for (const QChar c : text) {
                // The character travels as the event's text with an unknown key code. Key clicks
                // built from a plain char could not carry Cyrillic letters or the special blanks
                // that the tests type.
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
            QTest::keyClick(field, key);
        });
        QTest::keyClick(grid(), Qt::Key_Return);
        // False means that Enter opened no box, so callers check the result before they look at
        // the cell.
        return next.Seen();
    }
    // Opens the edit box on the current cell with Enter and, each time the box comes up, types
    // the next text and ends with its key; returns the text the box showed each time it came up.
    QStringList editInTurn(const std::vector<std::pair<QString, Qt::Key>>& turns) {
        QStringList found;
        // Keeps each waiter alive until the function returns. They are held by pointer because the
        // callback of one waiter adds the next to this vector, and growing it must not move the
        // object whose callback is running.
        std::vector<std::unique_ptr<uitest::NextModal>> waits;
        // A std::function, so that the lambda can call itself for the next turn. The inner lambda
        // copies k, since the parameter is gone by the time the box comes up.
        std::function<void(std::size_t)> wait = [&](std::size_t k) {
            waits.push_back(std::make_unique<uitest::NextModal>(&form, [&, k](QWidget* w) {
                auto* field = w->findChild<QLineEdit*>("EdBox");
                found << field->text();
                field->selectAll();
                // An empty text types nothing in the loop below, so the selected old text is
                // deleted here; otherwise the box would be ended with its old content.
                if (turns[k].first.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
                for (const QChar c : turns[k].first) {
                    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
                }
                QTest::keyClick(field, turns[k].second);
                // Armed while this box is still closing, in time for the one that replaces it
                // after a refusal. With a single turn no second waiter exists, so one turn suits
                // only input that is accepted or cancelled.
                if (k + 1 < turns.size()) wait(k + 1);
            }));
        };
        // Reads turns[0] once the box is up, so the list must hold at least one turn.
        wait(0);
        QTest::keyClick(grid(), Qt::Key_Return);
        // The length of the list tells how often the box came up: one entry for a text taken at
        // once, two when it was refused and the box returned.
        return found;
    }
};

}  // namespace

// Each test fills an FDATA, hands it to a fresh Editor and does its checks in a lambda that
// RunModal runs while the editor is open. A failed check inside the lambda leaves just the lambda,
// so the editor can still be closed and run.hung tested after it.
class TestEditTab : public QObject {
    Q_OBJECT

private slots:
    void generatedLevels();
    void explicitLevelsFollowTheCursor();
    void recordCommands();
    void editingKeepsTabZoomAndCursor();
    void escapeLeavesTheTable();
    void cellsTakeOnlyWhatReadsBack();
    void tableThatDoesNotConvert();
    void bottomBarAndScrolling();
    void tabChangeShowsTheWholeTable();
    void noTables();
    void longFileCaptionFitsItsPanel();
    void lintMarksRecords();
    void layoutGrowsWithTheWindow();
    void tabCaptionsAsTyped();
    void keyboardReachesEveryControl();
    void framesToldToAssistiveTechnology();
};

void TestEditTab::generatedLevels() {
    FDATA set;
    addKind1(set, {0, 10, 20, 300, 310}, "Резервуар 1");
    addKind1(set, rising(8));
    Editor e;
    e.form.SetTables("проект.fs", set);
    QCOMPARE(e.control<QLabel>("FilePanel")->text(), QString("проект.fs"));
    const auto run = uitest::RunModal(e.form, [&] {
        QCOMPARE(e.tabs()->count(), 2);
        QCOMPARE(e.tabs()->tabText(0), QString("Резервуар 1"));
        QCOMPARE(e.model()->headerData(0, Qt::Horizontal).toString(), QString("L <мм>"));
        QCOMPARE(e.model()->headerData(1, Qt::Horizontal).toString(), QString("V <литр>"));
        QCOMPARE(e.model()->headerData(2, Qt::Horizontal).toString(), QString(" ddV"));
        QCOMPARE(e.model()->rowCount(), 5);
        QCOMPARE(e.grid()->horizontalHeader()->sectionSize(0), 56);
        QCOMPARE(e.grid()->verticalHeader()->defaultSectionSize(), 17);

        const QStringList ddv = {"0", "0", "0", "270", "-270"};
        const QList<bool> frames = {false, false, true, true, false};
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(e.cell(r, 0), QString::number(10 * r));
            QCOMPARE(e.cell(r, 2), ddv[r]);
            QCOMPARE(e.framed(r), frames[r]);
        }
        // The frames are drawn: red pixels inside the framed cells only.
        const QImage shot = e.grid()->viewport()->grab().toImage();
        auto redIn = [&](int row) {
            const QRect r = e.grid()->visualRect(e.model()->index(row, 1));
            int red = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c =
                        shot.pixelColor(x * shot.width() / e.grid()->viewport()->width(),
                                        y * shot.height() / e.grid()->viewport()->height());
                    red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                }
            }
            return red;
        };
        QVERIFY(redIn(2) > 40);
        QVERIFY(redIn(3) > 40);
        QCOMPARE(redIn(1), 0);
        QCOMPARE(redIn(4), 0);

        // The level column is fixed: not current, not editable, refused on a double-click.
        QCOMPARE(e.model()->flags(e.model()->index(1, 0)), Qt::NoItemFlags);
        QCOMPARE(e.grid()->currentIndex(), e.model()->index(0, 1));
        uitest::NextModal box(&e.form, [](QWidget* w) { w->close(); });
        const QRect level = e.grid()->visualRect(e.model()->index(2, 0));
        uitest::DoubleClick(e.grid()->viewport(), level.center());
        const QRect ddvCell = e.grid()->visualRect(e.model()->index(2, 2));
        uitest::DoubleClick(e.grid()->viewport(), ddvCell.center());
        QVERIFY(!box.Seen());
        // A double-click on a volume does open the box.
        const QRect volume = e.grid()->visualRect(e.model()->index(2, 1));
        uitest::DoubleClick(e.grid()->viewport(), volume.center());
        QVERIFY(box.Seen());
        QCOMPARE(e.grid()->currentIndex(), e.model()->index(2, 1));

        QVERIFY(e.image()->isVisible());
        QVERIFY(e.control<QFrame>("FrGroup")->isVisible());
        // The readout follows the current record (level 20 mm: the graph's point 2).
        QCOMPARE(e.control<QLabel>("FrDia")->text(), QString("L = 2"));
        QCOMPARE(e.image()->toolTip(), QString("График"));
        QCOMPARE(e.image()->cursor().shape(), Qt::CrossCursor);
    });
    QVERIFY(!run.hung);
    // Nothing was edited.
    QCOMPARE(set.Form(0).Volume(3), std::string("300"));
}

void TestEditTab::explicitLevelsFollowTheCursor() {
    FDATA set;
    std::vector<int> levels;
    std::vector<int> volumes;
    for (int i = 0; i <= 5; ++i) {
        // Levels run from 0 to 5000 tenths of a millimetre, in steps ten times as wide as a graph
        // sample. A cursor position therefore usually falls between two records, which is what the
        // checks on the current row need.
        levels.push_back(1000 * i);
        volumes.push_back(150 * i * i + 20 * i);
    }
    addKind4(set, levels, volumes);
    Editor e;
    e.form.SetTables("f.f1", set);
    const auto run = uitest::RunModal(e.form, [&] {
        QCOMPARE(e.model()->headerData(0, Qt::Horizontal).toString(), QString("L <мм*10>"));
        QVERIFY(e.model()->flags(e.model()->index(0, 0)) & Qt::ItemIsSelectable);
        // Samples 0 to 50 cover the 5000 units at 100 each, and number 51 is the extra step.
        QCOMPARE(e.graph().SampleCount(), 52);  // 500 mm and one step beyond
        for (int r = 0; r < 6; ++r) {
            // With levels of its own the form gets no second differences and no frames, however
            // steep its volumes are.
            QCOMPARE(e.cell(r, 2), QString());
            QVERIFY(!e.framed(r));
        }
        // Sample 37 is 3700 tenths of a millimetre: the first record at least that high is 4000.
        e.clickSample(37);
        QCOMPARE(e.graph().Cursor(), 37);
        QCOMPARE(e.currentRow(), 4);
        // The readout counts centimetres: sample 37 is 370 mm.
        QCOMPARE(e.control<QLabel>("FrDia")->text(), QString("L = 37"));
        // Beyond the last level: the last record.
        e.clickSample(51);
        QCOMPARE(e.currentRow(), 5);
        // Sample 2 is level 200. Record 0 lies below it, so the first record at least that high is
        // number 1, at 1000.
        e.clickSample(2);
        QCOMPARE(e.currentRow(), 1);

        // Levels are typed here: the level cell is edited like any other.
        e.grid()->setCurrentIndex(e.model()->index(2, 0));
        QVERIFY(e.editCurrent("2500"));
        QCOMPARE(set.Form(0).Level(2), std::string("2500"));
        // The edit moves neither the row nor the column: the current cell is still the level that
        // was typed.
        QCOMPARE(e.grid()->currentIndex(), e.model()->index(2, 0));
    });
    QVERIFY(!run.hung);
}

void TestEditTab::recordCommands() {
    FDATA set;
    addKind1(set, rising(40));
    addKind1(set, {0, 5});
    Editor e;
    e.form.SetTables("", set);
    const auto run = uitest::RunModal(e.form, [&] {
        auto* append = e.control<QToolButton>("SNewButton");
        auto* insert = e.control<QToolButton>("SInsButton");
        auto* remove = e.control<QToolButton>("SDelButton");
        QCOMPARE(append->toolTip(), QString("Новая запись"));
        QCOMPARE(insert->toolTip(), QString("Вставить запись"));
        QCOMPARE(remove->toolTip(), QString("Удалить запись"));

        append->click();
        // A reference to the form in the set, so each check below sees its state after the latest
        // command.
        const FORMA& f = set.Form(0);
        QCOMPARE(f.Rows(), 41);
        // Records 0 to 39 were there, so the new one is number 40 and its generated level is 40 ·
        // 10 = 400. It starts with volume 0 and becomes the current one.
        QCOMPARE(f.Level(40), std::string("400"));
        QCOMPARE(f.Volume(40), std::string("0"));
        QCOMPARE(e.currentRow(), 40);
        QCOMPARE(e.model()->rowCount(), 41);

        e.grid()->setCurrentIndex(e.model()->index(3, 1));
        // The new record goes in before the current one: it takes place 3, and the old record 3,
        // with volume 18, moves to place 4.
        insert->click();
        QCOMPARE(f.Rows(), 42);
        QCOMPARE(f.Volume(3), std::string("0"));
        QCOMPARE(f.Volume(4), std::to_string(3 * 3 + 3 * 3));
        QCOMPARE(f.Level(41), std::string("410"));  // renumbered
        QCOMPARE(e.currentRow(), 3);                // on the new record

        // The current record is still the one just inserted, so deleting it brings 18 back to
        // place 3 and the last level back to 400.
        remove->click();
        QCOMPARE(f.Rows(), 41);
        QCOMPARE(f.Volume(3), std::to_string(3 * 3 + 3 * 3));
        QCOMPARE(f.Level(40), std::string("400"));

        // Two records are the least a table keeps.
        e.tabs()->setCurrentIndex(1);
        remove->click();
        QCOMPARE(set.Form(1).Rows(), 2);
        QCOMPARE(e.model()->rowCount(), 2);
    });
    QVERIFY(!run.hung);
}

void TestEditTab::editingKeepsTabZoomAndCursor() {
    FDATA set;
    // Three equal tables: an edit that landed in another table than the one shown would be
    // noticed, since the first must keep its volume 40 while the third takes 999.
    for (int t = 0; t < 3; ++t) addKind1(set, rising(101));
    Editor e;
    e.form.SetTables("", set);
    const auto run = uitest::RunModal(e.form, [&] {
        e.tabs()->setCurrentIndex(2);
        QCOMPARE(e.form.CurrentTable(), 2);
        e.control<QPushButton>("SelLowButton")->click();  // "-"
        // 101 records span 100 steps, and "-" halves the window to 50.
        QCOMPARE(e.graph().Length(), 50.0F);
        e.clickSample(40);
        const int cursor = e.graph().Cursor();
        QCOMPARE(cursor, 40);

        e.grid()->setCurrentIndex(e.model()->index(5, 1));
        QVERIFY(e.editCurrent("999"));
        QCOMPARE(set.Form(2).Volume(5), std::string("999"));
        QCOMPARE(set.Form(0).Volume(5), std::to_string(25 + 15));
        QCOMPARE(e.form.CurrentTable(), 2);
        QCOMPARE(e.tabs()->currentIndex(), 2);
        QCOMPARE(e.graph().Length(), 50.0F);
        QCOMPARE(e.graph().Cursor(), cursor);
        // The window of 50 is centred on the cursor: 40 - 25 = 15.
        QCOMPARE(e.graph().First(), float(cursor - 25));  // redrawn around the cursor
        QCOMPARE(e.grid()->currentIndex(), e.model()->index(5, 1));
        QCOMPARE(e.cell(5, 1), QString("999"));
        // Changing record 5 also changes the difference shown one row further on: 54 - 2·999 + 28
        // = -1916.
        QCOMPARE(e.cell(6, 2), QString::number(6 * 6 + 18 - 2 * 999 + 16 + 12));

        // Text the form file would not give back is refused, and the box comes back with it.
        e.grid()->setCurrentIndex(e.model()->index(6, 1));
        QCOMPARE(e.editInTurn({{"7л", Qt::Key_Return}, {"", Qt::Key_Escape}}),
                 (QStringList{QString::number(6 * 6 + 18), "7л"}));
        // The first box showed the stored 54 and the second the refused text. Escape then ended
        // the edit, so the form still holds 54.
        QCOMPARE(set.Form(2).Volume(6), std::to_string(6 * 6 + 18));
        QCOMPARE(e.prompt.shown,
                 (std::vector<std::string>{"Значение «7л» не подходит для ячейки"}));
        QCOMPARE(e.form.CurrentTable(), 2);
        QCOMPARE(e.graph().Cursor(), cursor);
    });
    QVERIFY(!run.hung);
}

// The edit box takes for a cell only what the form file's reader gives back as it stands: what
// the file cannot carry is refused with what the cell takes, and a number with digit-group
// blanks is taken without them.
void TestEditTab::cellsTakeOnlyWhatReadsBack() {
    const std::string fiveHundredDigits(500, '9');
    struct Case {
        int kind;
        int column;
        const char* typed;
        const char* stored;  // nullptr: refused
        const char* takes;   // the detail of the refusal
    } const cases[] = {
        {1, 1, "-5", nullptr, "Объём: целое число литров, только цифры."},
        {1, 1, "5*", nullptr, "Объём: целое число литров, только цифры."},
        {1, 1, "12 345", "12345", ""},
        {1, 1, " 12\u00A0345 ", "12345", ""},
        {1, 1, "12\u202F345", "12345", ""},
        {1, 1, "12 34", nullptr, "Объём: целое число литров, только цифры."},
        {1, 1, "", nullptr, "Объём: целое число литров, только цифры."},
        {3, 1, "1.5", nullptr, "Объём: целое число литров, только цифры."},
        {2, 1, "12,5", "12.5", ""},
        {2, 1, "1 234.567", "1234.567", ""},
        {2, 1, "-0.5", nullptr, "Объём: кубические метры, цифры и десятичная точка."},
        {4, 0, "-20", "-20", ""},
        {4, 0, "?", "?", ""},
        {4, 0, "1 000", "1000", ""},
        {4, 0, "10 20", nullptr,
         "Уровень: целое число десятых долей миллиметра до 6553399 (цифры, можно с минусом) или "
         "«?»."},
        {4, 0, "6553399", "6553399", ""},
        {4, 0, "6553400", nullptr,  // beyond every table: the reader would refuse the file
         "Уровень: целое число десятых долей миллиметра до 6553399 (цифры, можно с минусом) или "
         "«?»."},
        {4, 1, "", "", ""},
        {4, 1, "5?", nullptr, "Объём: целое число литров (цифры, можно с минусом), «?» или пусто."},
        // Characters code page 1251 lacks are not taken as the "?" of a value still missing.
        {4, 1, "\uFF15", nullptr,
         "Объём: целое число литров (цифры, можно с минусом), «?» или пусто."},
        {4, 0, "\u2212", nullptr,
         "Уровень: целое число десятых долей миллиметра до 6553399 (цифры, можно с минусом) или "
         "«?»."},
        {1, 1, "\uFF10", nullptr, "Объём: целое число литров, только цифры."},
        // Volumes no unit holds: the table would convert no more.
        {1, 1, "2147385345", "2147385345", ""},
        {1, 1, "99999999999", nullptr,
         "Объём: от -2147450880 до 2147385345 л, больше не хранит ни одна Ортана."},
        {1, 1, fiveHundredDigits.c_str(), nullptr,
         "Объём: от -2147450880 до 2147385345 л, больше не хранит ни одна Ортана."},
        {4, 1, "-2147450881", nullptr,
         "Объём: от -2147450880 до 2147385345 л, больше не хранит ни одна Ортана."},
        {2, 1, "2147386", nullptr,
         "Объём: от -2147450,880 до 2147385,345 м³, больше не хранит ни одна Ортана."},
    };
    for (const Case& c : cases) {
        FDATA set;
        if (c.kind == 4) {
            addKind4(set, {0, 1000, 2000}, {0, 100, 300});
        } else {
            FORMA* f = set.OpenForm(c.kind);
            for (const char* v : {"0", "1", "2"}) f->AppendRow("", v);
        }
        FDATA before;
        before.Assign(set);
        Editor e;
        e.form.SetTables("", set);
        const auto run = uitest::RunModal(e.form, [&] {
            e.grid()->setCurrentIndex(e.model()->index(1, c.column));
            const QString typed = QString::fromUtf8(c.typed);
            if (c.stored != nullptr) {
                QVERIFY2(e.editInTurn({{typed, Qt::Key_Return}}).size() == 1, c.typed);
                const FORMA& f = set.Form(0);
                const std::string stored = c.column == 0 ? f.Level(1) : f.Volume(1);
                QVERIFY2(stored == c.stored, (std::string(c.typed) + " gave " + stored).c_str());
                QVERIFY2(e.prompt.shown.empty(), c.typed);
            } else {
                QVERIFY2(e.editInTurn({{typed, Qt::Key_Return}, {"", Qt::Key_Escape}}).size() == 2,
                         c.typed);
                QVERIFY2(set.Equals(before), c.typed);
                QVERIFY2(e.prompt.details == std::vector<std::string>{c.takes}, c.typed);
                // The refusal quotes what was typed, as it was typed.
                QVERIFY2(
                    e.prompt.shown == std::vector<std::string>{"Значение «" + std::string(c.typed) +
                                                               "» не подходит для ячейки"},
                    c.typed);
            }
        });
        QVERIFY2(!run.hung, c.typed);
    }
}

void TestEditTab::escapeLeavesTheTable() {
    FDATA set;
    addKind1(set, rising(10));
    FDATA before;
    before.Assign(set);
    Editor e;
    e.form.SetTables("", set);
    const auto run = uitest::RunModal(e.form, [&] {
        e.grid()->setCurrentIndex(e.model()->index(4, 1));
        // True here says only that the box came up; the text was typed but ended with Escape, so
        // nothing may reach the set.
        QVERIFY(e.editCurrent("12345", Qt::Key_Escape));
        QVERIFY(set.Equals(before));
        QCOMPARE(e.cell(4, 1), QString::number(16 + 12));
        // Escape on the editor itself does not close it.
        QTest::keyClick(e.grid(), Qt::Key_Escape);
        QVERIFY(e.form.isVisible());
    });
    QVERIFY(!run.hung);
    QVERIFY(set.Equals(before));
}

void TestEditTab::tableThatDoesNotConvert() {
    FDATA set;
    addKind1(set, rising(12));
    set.Form(0).SetVolume(5, "abc");
    Editor e;
    e.form.SetTables("", set);
    const auto run = uitest::RunModal(e.form, [&] {
        QVERIFY(!e.graph().Valid());
        // The graph area says why there is no graph: the lint finding.
        QVERIFY(e.image()->isVisible());
        QCOMPARE(e.image()->Reason(),
                 QString("Таблица не переводится для Ортаны\n50 мм: \"abc\" не число"));
        QCOMPARE(QAccessible::queryAccessibleInterface(e.image())->text(QAccessible::Description),
                 QString("График не построен: Таблица не переводится для Ортаны; 50 мм: "
                         "\"abc\" не число"));
        QCOMPARE(QAccessible::queryAccessibleInterface(e.image())->role(), QAccessible::Graphic);
        QVERIFY(!e.control<QFrame>("FrGroup")->isVisible());
        QCOMPARE(e.cell(5, 1), QString("abc"));  // the bad text shows, to be found
        for (int r = 0; r < 12; ++r) {
            QCOMPARE(e.cell(r, 2), QString());
            QVERIFY(!e.framed(r));
        }
        e.grid()->setCurrentIndex(e.model()->index(5, 1));
        QVERIFY(e.editCurrent("40"));
        QVERIFY(e.graph().Valid());
        QVERIFY(e.image()->isVisible());
        QVERIFY(e.image()->Reason().isEmpty());
        QVERIFY(e.control<QFrame>("FrGroup")->isVisible());
        QCOMPARE(e.cell(5, 2), QString("2"));
    });
    QVERIFY(!run.hung);
}

void TestEditTab::bottomBarAndScrolling() {
    FDATA set;
    addKind1(set, rising(201));
    Editor e;
    e.form.SetTables("", set);
    const auto run = uitest::RunModal(e.form, [&] {
        auto* low = e.control<QPushButton>("SelLowButton");
        auto* grow = e.control<QPushButton>("SelGrowButton");
        auto* whole = e.control<QPushButton>("SelNotButton");
        auto* bar = e.control<QScrollBar>("FrScrollBar");
        QCOMPARE(low->text(), QString("-"));
        QCOMPARE(grow->text(), QString("+"));
        QCOMPARE(whole->text(), QString("100%"));
        // With the whole table in view only "-" is of use, so the other controls stay hidden until
        // the graph is zoomed.
        QVERIFY(low->isVisible());
        QVERIFY(!grow->isVisible());
        QVERIFY(!whole->isVisible());
        QVERIFY(!bar->isVisible());

        low->click();
        QVERIFY(e.graph().Zoomed());
        QVERIFY(grow->isVisible() && whole->isVisible() && bar->isVisible());
        QCOMPARE(bar->minimum(), 0);
        // The bar counts cursor positions, 0 to 200 for 201 records, and not positions of the
        // window's left edge.
        QCOMPARE(bar->maximum(), 200);
        QCOMPARE(bar->value(), e.graph().ScrollPosition());
        QCOMPARE(bar->singleStep(), e.graph().ScrollStep());

        // The bar moves the cursor, and the grid puts the cursor's record mid-grid.
        bar->setValue(150);
        QCOMPARE(e.graph().Cursor(), 150);
        QCOMPARE(e.currentRow(), 150);
        // The cursor and the bar follow each other, so the value set must survive the round trip.
        QCOMPARE(bar->value(), 150);
        const int visible = e.grid()->viewport()->height() / 17;
        // The grid scrolls by whole rows of 17 pixels. A viewport 493 pixels high shows 29 of
        // them, so record 150 would have row 136 at the top.
        QCOMPARE(e.grid()->verticalScrollBar()->value(), 150 - visible / 2);

        // A drag wider than 10 px zooms to it; a narrower one only moves the cursor.
        const float length = e.graph().Length();
        QTest::mousePress(e.image(), Qt::LeftButton, {}, QPoint(200, 100));
        // Only 4 pixels from the press: a selection has begun, but at the release it counts as a
        // click and the length stays as it was.
        moveOver(e.image(), QPoint(204, 150), Qt::LeftButton);
        QVERIFY(e.graph().Selecting());
        QTest::mouseRelease(e.image(), Qt::LeftButton, {}, QPoint(204, 150));
        QCOMPARE(e.graph().Length(), length);
        QTest::mousePress(e.image(), Qt::LeftButton, {}, QPoint(200, 100));
        moveOver(e.image(), QPoint(300, 150), Qt::LeftButton);
        QTest::mouseRelease(e.image(), Qt::LeftButton, {}, QPoint(300, 150));
        // 100 pixels are wide enough for a zoom, so fewer samples are in view than before.
        QVERIFY(e.graph().Length() < length);
        // In a table with generated levels, sample and record numbers are the same, so the row
        // equals the cursor.
        QCOMPARE(e.currentRow(), e.graph().Cursor());

        grow->click();
        whole->click();
        QVERIFY(!e.graph().Zoomed());
        QVERIFY(!grow->isVisible() && !whole->isVisible() && !bar->isVisible());
        QVERIFY(low->isVisible());
    });
    QVERIFY(!run.hung);
}

void TestEditTab::tabChangeShowsTheWholeTable() {
    FDATA set;
    addKind1(set, rising(60));
    addKind1(set, rising(30));
    Editor e;
    e.form.SetTables("", set);
    const auto run = uitest::RunModal(e.form, [&] {
        e.control<QPushButton>("SelLowButton")->click();
        e.clickSample(20);
        e.tabs()->setCurrentIndex(1);
        // Zoom and cursor belong to the table in view and are not kept for each tab. Going back to
        // the first tab therefore gives its full 59 steps, not the zoomed half it was left with.
        QVERIFY(!e.graph().Zoomed());
        QCOMPARE(e.graph().Cursor(), 0);
        QCOMPARE(e.currentRow(), 0);
        QCOMPARE(e.model()->rowCount(), 30);
        e.tabs()->setCurrentIndex(0);
        QCOMPARE(e.graph().Length(), 59.0F);
    });
    QVERIFY(!run.hung);

    // Each opening starts again on the first tab.
    const auto again = uitest::RunModal(e.form, [&] {
        QCOMPARE(e.form.CurrentTable(), 0);
        QCOMPARE(e.tabs()->currentIndex(), 0);
        QCOMPARE(e.graph().Cursor(), 0);
    });
    QVERIFY(!again.hung);
}

void TestEditTab::noTables() {
    FDATA set;
    Editor e;
    e.form.SetTables("empty.fs", set);
    const auto run = uitest::RunModal(e.form, [&] {
        QCOMPARE(e.tabs()->count(), 0);
        QCOMPARE(e.model()->rowCount(), 0);
        QVERIFY(!e.image()->isVisible());
        // The record commands stay reachable without a table, so each must do nothing when there
        // is no form to work on.
        e.control<QToolButton>("SNewButton")->click();
        e.control<QToolButton>("SInsButton")->click();
        e.control<QToolButton>("SDelButton")->click();
        // No cell is current, so Enter has nothing to edit and no box may open; nothing here waits
        // to close one.
        QTest::keyClick(e.grid(), Qt::Key_Return);
        QCOMPARE(set.Count(), 0);
    });
    QVERIFY(!run.hung);
}

void TestEditTab::longFileCaptionFitsItsPanel() {
    // A form file deep in the operator's folders: the panel shortens the path in its middle, so
    // that its start and the file name stay in sight, and keeps the whole path as its tooltip.
    const QString path =
        "/home/operator/Градуировки/Склад ГСМ №3 — резервуары наземные/"
        "горизонтальные/2024 поверка/РГС-50 №2 дизельное топливо.fs";
    Editor e;
    FDATA set;
    e.form.SetTables(path, set);
    auto* panel = e.control<QLabel>("FilePanel");
    QVERIFY(panel->text() != path);
    QVERIFY(panel->text().startsWith("/home/"));
    QVERIFY(panel->text().endsWith("топливо.fs"));
    // Measured with the panel's own font: the shortened text must fit the room inside its frame.
    // The editor need not be shown for this.
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
    QCOMPARE(panel->toolTip(), path);
}

void TestEditTab::lintMarksRecords() {
    // The volume falls on records 2 and 4; the difference centred on record 4 leaves the byte
    // range as well.
    FDATA set;
    // The second differences in rows 2 to 5 are -110, 100, -100 and 340. Only the last leaves the
    // range, and its triple is centred on record 4, which also falls from 180 to 170. Record 2
    // falls from 100 to 90 with no difference out of range.
    addKind1(set, {0, 100, 90, 180, 170, 500});
    Editor e;
    e.form.SetTables("lint.fs", set);
    const auto run = uitest::RunModal(e.form, [&] {
        // Record 1 has no mark, so its background serves as the normal one for the comparisons
        // below.
        const QColor plain =
            e.model()->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color();
        auto background = [&](int row, int column) {
            return e.model()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
        };
        auto tip = [&](int row, int column) {
            return e.model()->index(row, column).data(Qt::ToolTipRole).toString();
        };
        // A fall marks the whole row, with colour and tooltip in each of the three columns. Where
        // a record has both findings, the tooltip gives each on its own line.
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(background(2, column), QColor(255, 110, 110));
            QCOMPARE(background(4, column), QColor(255, 110, 110));
            QCOMPARE(tip(2, column), QString("объём убывает"));
            QCOMPARE(tip(4, column), QString("объём убывает\nвторая разность 340 вне -128 .. 127"));
            QCOMPARE(tip(1, column), QString());
        }
        QCOMPARE(background(3, 1), plain);
        // The two marks are independent: record 2 is red without a frame, record 4 has both.
        QVERIFY(!e.framed(2));
        QVERIFY(e.framed(4));

        // The row is painted red, the frame's record and the others are not.
        const QImage shot = e.grid()->viewport()->grab().toImage();
        auto pinkIn = [&](int row) {
            // Looks at the ddV cell, since the frame is drawn in the volume cell and would mix its
            // red into the count.
            const QRect r = e.grid()->visualRect(e.model()->index(row, 2));
            int pink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    pink += c.red() > 230 && c.green() > 80 && c.green() < 140 && c.blue() < 140;
                }
            }
            // More than half of the cell is enough, which leaves room for digits and grid lines.
            return pink > r.width() * r.height() / 2;
        };
        QVERIFY(pinkIn(2));
        QVERIFY(pinkIn(4));
        QVERIFY(!pinkIn(1));
        QVERIFY(!pinkIn(3));

        // Corrected in place, record 2 loses its mark.
        e.grid()->setCurrentIndex(e.model()->index(2, 1));
        // 150 lies between 100 and 180, so record 2 no longer falls. The triple 180, 170, 500 is
        // untouched, and record 4 stays red.
        QVERIFY(e.editCurrent("150"));
        QCOMPARE(e.cell(2, 1), QString("150"));
        QCOMPARE(tip(2, 1), QString());
        QCOMPARE(background(2, 1), plain);
        QCOMPARE(background(4, 1), QColor(255, 110, 110));
    });
    QVERIFY(!run.hung);
}

void TestEditTab::layoutGrowsWithTheWindow() {
    FDATA set;
    addKind1(set, rising(400));
    Editor e;
    e.form.SetTables("t.fs", set);
    const auto run = uitest::RunModal(e.form, [&] {
        auto* bar = e.control<QFrame>("FrGroup");
        // Zoomed before the first resize, so that the window kept through the later ones is not
        // simply the whole table.
        e.control<QPushButton>("SelLowButton")->click();
        const float first = e.graph().First();
        const float last = e.graph().Last();
        QSize shown;
        auto check = [&](QSize window) {
            // Takes the window out of a maximised state, so that the size asked for next is the
            // one applied.
            e.form.setWindowState(Qt::WindowNoState);
            e.form.resize(window);
            // Layout and repainting happen in the event loop; without the wait the geometry read
            // below could still be the old one.
            QTest::qWait(20);
            const QRect area = e.control<QFrame>("TabArea")->contentsRect();
            const QRect grid = e.grid()->geometry();
            const QRect graph = e.image()->geometry();
            // The grid takes the height, the graph the rest of the width and height, the bar
            // stays under the graph; nothing is smaller than on the form.
            QVERIFY(grid.width() == 183 && grid.height() >= 505);
            QVERIFY(area.bottom() - grid.bottom() <= 4);
            QVERIFY(area.right() - graph.right() <= 4);
            QVERIFY(graph.left() > grid.right());
            QVERIFY(graph.width() >= 593 && graph.height() >= 481);
            QCOMPARE(bar->geometry().top(), graph.bottom() + 1);
            QCOMPARE(bar->width(), graph.width());
            QCOMPARE(bar->height(), 24);
            QCOMPARE(grid.bottom(), bar->geometry().bottom());
            // The graph is laid out for its size and keeps its zoom.
            QCOMPARE(e.image()->Picture().deviceIndependentSize().toSize(), graph.size());
            // The plot leaves 40 pixels free at the right and 20 below. At the least width, 593,
            // its right edge is at 553.
            QCOMPARE(e.graph().Right(), graph.width() - 40);
            QCOMPARE(e.graph().Bottom(), graph.height() - 20);
            QCOMPARE(e.graph().First(), first);
            QCOMPARE(e.graph().Last(), last);
            // Hands the graph's size to the checks that follow each call.
            shown = graph.size();
        };
        check(QSize(1280, 1000));
        QVERIFY(shown.width() > 1000 && shown.height() > 850);
        // Less than the window's minimum, so Qt holds it at that minimum, and the checks run on
        // the smallest layout.
        check(QSize(200, 200));
        // At its smallest the window has the form's sizes (the tab area's 538 px leave the graph
        // a few pixels more than its 481).
        QCOMPARE(shown.width(), 593);
        QVERIFY(shown.height() < 500);
        QVERIFY(e.form.width() < 820);
    });
    QVERIFY(!run.hung);
}

void TestEditTab::tabCaptionsAsTyped() {
    FDATA set;
    addKind1(set, rising(5), "R&D");
    // 300 wide letters, far more than the window could show in one tab.
    const std::string longTitle = std::string(300, 'W');
    addKind1(set, rising(5), longTitle);
    addKind1(set, rising(5), "Т3");
    Editor e;
    e.form.SetTables("t.fs", set);
    const auto run = uitest::RunModal(e.form, [&] {
        QTabBar* tabs = e.tabs();
        // "&" is no shortcut marker: doubled for the tab bar, read as typed.
        QCOMPARE(tabs->tabText(0), QString("R&&D"));
        QCOMPARE(tabs->accessibleTabName(0), QString("R&D"));
        QCOMPARE(tabs->tabToolTip(0), QString("R&D"));
        // The long title is cut short; the other tabs keep their room.
        QVERIFY(tabs->tabText(1).endsWith(QChar(0x2026)));
        QVERIFY(tabs->tabRect(1).width() < 300);
        QCOMPARE(tabs->tabToolTip(1), QString::fromStdString(longTitle));
        QCOMPARE(tabs->accessibleTabName(1), QString::fromStdString(longTitle));
        // The last tab must still end inside the window, though the long title stands before it.
        QVERIFY(tabs->tabRect(2).right() < e.form.width());
    });
    QVERIFY(!run.hung);
}

void TestEditTab::keyboardReachesEveryControl() {
    FDATA set;
    addKind1(set, rising(60), "a");
    addKind1(set, rising(60), "b");
    addKind1(set, rising(60), "c");
    Editor e;
    e.form.SetTables("t.fs", set);
    const auto run = uitest::RunModal(
        e.form,
        [&] {
            // Qt gives keyboard focus only inside an active window, so the focus checks wait for
            // it.
            QVERIFY(QTest::qWaitForWindowActive(&e.form));
            e.control<QPushButton>("SelLowButton")->click();  // zoomed: every bar control shows
            e.grid()->setFocus();
            QTRY_VERIFY(e.grid()->hasFocus());
            // The arrows move inside the grid.
            QTest::keyClick(e.grid(), Qt::Key_Down);
            QCOMPARE(e.currentRow(), 1);
            // Tab leaves the grid and goes round every control; Shift+Tab comes back.
            const QStringList forward = {"SelLowButton", "SelGrowButton", "SelNotButton",
                                         "FrScrollBar",  "SNewButton",    "SInsButton",
                                         "SDelButton",   "TabControl1",   "StringGrid1"};
            for (const QString& name : forward) {
                // Each Tab goes to whatever has the focus now, so the list is walked as a user
                // would. The ninth comes back to the grid, which closes the circle.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget()->objectName(), name);
            }
            // Row 1 is still current after the full round: Tab left the grid instead of moving
            // between its cells.
            QCOMPARE(e.currentRow(), 1);
            // Shift+Tab reaches widgets as the key Backtab with Shift held.
            QTest::keyClick(e.grid(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("TabControl1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("SDelButton"));
            // The record buttons and the bar's buttons answer the space bar.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // The focus was on the delete button, so the space bar took away one of the 60
            // records.
            QCOMPARE(set.Form(0).Rows(), 59);
            e.control<QPushButton>("SelNotButton")->setFocus();
            QTest::keyClick(e.control<QPushButton>("SelNotButton"), Qt::Key_Space);
            QVERIFY(!e.graph().Zoomed());

            // Ctrl+Tab changes the table from wherever the focus is, round the strip.
            e.grid()->setFocus();
            QTest::keyClick(e.grid(), Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(e.tabs()->currentIndex(), 1);
            QCOMPARE(e.form.CurrentTable(), 1);
            QVERIFY(e.grid()->hasFocus());
            // From tab 1 two steps back lead to 0 and then, past the start, to the last of the
            // three, 2.
            QTest::keyClick(e.grid(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::keyClick(e.grid(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(e.tabs()->currentIndex(), 2);
            // Escape stays refused; the close key closes the editor.
            QTest::keyClick(e.grid(), Qt::Key_Escape);
            QVERIFY(e.form.isVisible());
            // The callback itself closes the editor here, which goes with the false passed to
            // RunModal; the check after the run confirms that it is gone.
            QTest::keyClick(e.grid(), Qt::Key_W, Qt::ControlModifier);
        },
        false);
    QVERIFY(!run.hung);
    QVERIFY(!e.form.isVisible());
}

void TestEditTab::framesToldToAssistiveTechnology() {
    FDATA set;
    addKind1(set, {0, 10, 20, 300, 310}, "Т1");
    Editor e;
    e.form.SetTables("t.fs", set);
    const auto run = uitest::RunModal(e.form, [&] {
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(e.grid());
        QVERIFY(grid != nullptr && grid->tableInterface() != nullptr);
        auto description = [&](int row) {
            QAccessibleInterface* cell = grid->tableInterface()->cellAt(row, 1);
            return cell != nullptr ? cell->text(QAccessible::Description) : QString("?");
        };
        QCOMPARE(description(2), QString("вторая разность 270 вне -128 .. 127"));
        QCOMPARE(description(3), QString("вторая разность -270 вне -128 .. 127"));
        QCOMPARE(description(1), QString());
        QCOMPARE(description(4), QString());

        // The graph names the table and its ranges, and the window when zoomed; the readout
        // and the file panel are read as they show.
        QAccessibleInterface* graph = QAccessible::queryAccessibleInterface(e.image());
        QCOMPARE(graph->text(QAccessible::Name), QString("График"));
        QCOMPARE(graph->text(QAccessible::Description),
                 QString("Т1: уровень 0…4 см, объём 0…310 л"));
        e.control<QPushButton>("SelLowButton")->click();
        QCOMPARE(graph->text(QAccessible::Description),
                 QString("Т1: уровень 0…4 см, объём 0…310 л; показано 0…2 см"));
        moveOver(e.image(), QPoint(e.graph().Right(), 100));
        QCOMPARE(QAccessible::queryAccessibleInterface(e.control<QLabel>("FrDia"))
                     ->text(QAccessible::Name),
                 QString("Курсор L = 2"));
        QCOMPARE(QAccessible::queryAccessibleInterface(e.control<QLabel>("FilePanel"))
                     ->text(QAccessible::Name),
                 QString("t.fs"));
    });
    QVERIFY(!run.hung);
}

// Supplies main, which runs the private slots above as tests. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestEditTab)
#include "test_edittab.moc"
