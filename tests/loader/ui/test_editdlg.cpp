// The in-place edit box: where it stands, and how Enter, Escape and a double-click end it.
#include <QtTest>

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include "ModalDriver.h"
#include "loader/ui/EditDlg.h"

using zemtab::ui::TEditDlg;

class TestEditDlg : public QObject {
    Q_OBJECT

private slots:
    void coversTheCell();
    void endings_data();
    void endings();
};

void TestEditDlg::coversTheCell() {
    QStandardItemModel model(40, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(300, 200);
    grid.move(100, 50);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    TEditDlg box;
    for (auto [row, column] : {std::pair{2, 1}, std::pair{0, 0}, std::pair{30, 2}}) {
        box.PlaceOverCell(&grid, row, column);
        const QModelIndex index = model.index(row, column);
        const QRect cell = grid.visualRect(index);
        QVERIFY(grid.viewport()->rect().contains(cell));  // a row below the view is scrolled in
        QCOMPARE(box.geometry(), QRect(grid.viewport()->mapToGlobal(cell.topLeft()), cell.size()));
    }

    // Shown, the field fills the box.
    uitest::RunModal(box, [&] { QCOMPARE(box.EdBox()->geometry(), box.rect()); });
}

void TestEditDlg::endings_data() {
    QTest::addColumn<int>("ending");  // 0 Enter, 1 Escape, 2 double-click
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << 0 << int(QDialog::Accepted);
    QTest::newRow("Escape") << 1 << int(QDialog::Rejected);
    QTest::newRow("double-click") << 2 << int(QDialog::Accepted);
}

void TestEditDlg::endings() {
    QFETCH(int, ending);
    QFETCH(int, result);
    TEditDlg box;
    box.setGeometry(200, 200, 60, 17);
    QCOMPARE(box.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    box.SetText("old");
    QCOMPARE(box.GetText(), QString("old"));
    const auto run = uitest::RunModal(
        box,
        [&] {
            QLineEdit* field = box.EdBox();
            // The text is selected, so typing replaces it; any text is taken as it is.
            QTest::keyClicks(field, "12,5 ");
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString("л"), Qt::NoModifier);
            switch (ending) {
                case 0: QTest::keyClick(field, Qt::Key_Return); break;
                case 1: QTest::keyClick(field, Qt::Key_Escape); break;
                default: QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(5, 5)); break;
            }
        },
        false);
    QVERIFY(!run.hung);
    QCOMPARE(run.result, result);
    if (result == QDialog::Accepted) QCOMPARE(box.GetText(), QString("12,5 л"));
}

QTEST_MAIN(TestEditDlg)
#include "test_editdlg.moc"
