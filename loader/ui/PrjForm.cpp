/*
 * Runs the main window: it builds the menus, toolbar, table grid and status bars, and carries out
 * the commands on one project held in project_. A command changes the project and then calls
 * Refresh(), which brings the grid, the name panel and the enabled commands in line with it.
 * Commands that talk to the unit go through UnitOperation(), which runs the exchange in the
 * background, shows its progress and writes the journal. busy_ and Timer1 together keep a second
 * operation from starting during one or shortly after it. SetWindows() supplies the other windows
 * and must come before the commands that use them.
 */
#include "loader/ui/PrjForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "loader/data/Compare.h"
#include "loader/data/FormFile.h"
#include "loader/data/Grouptab.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/device/Backup.h"
#include "loader/device/Journal.h"
#include "loader/device/Slink.h"
#include "loader/report/Record.h"
#include "loader/ui/CfgForm.h"
#include "loader/ui/ChanForm.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/EditTabForm.h"
#include "loader/ui/Glyphs.h"
#include "loader/ui/ImportDlg.h"
#include "loader/ui/LinkSettings.h"
#include "loader/ui/ProjectModel.h"
#include "loader/ui/QtPrompt.h"
#include "protocol/PortName.h"
#include "protocol/SystemReason.h"

namespace zemtab::ui {

namespace {

// The window's client area: an outer size of 368 x 477 less a frame and a title bar.
constexpr int kClientWidth = 360;
constexpr int kClientHeight = 450;
constexpr int kGridWidth = 345;
constexpr int kGridHeight = 326;
constexpr int kRowHeight = 18;
// Least widths, 333 pixels together. BuildGrid() widens a column whose header text needs more.
constexpr int kColumnWidths[kProjectColumns] = {41, 61, 68, 64, 99};
// The gaps in the toolbar after its third and its fourth button.
constexpr int kGapAfterThird = 52;
constexpr int kGapAfterFourth = 73;
constexpr int kProgressTickMs = 50;
// How long the project bar says where a record was written.
constexpr int kReportMessageMs = 10000;

const char* const kSavePrompt = "Сохранить проект?";
const QString kBackupKey = QStringLiteral("backup/beforeWrite");
const char* const kBackupSettingNotSaved = "Настройка резервной копии не сохранена.";
const char* const kBackupSkipHint =
    "Чтобы записать без неё, снимите флажок «Параметры — Резервная копия перед записью».";
const char* const kStopToClose = "Идёт операция с Ортаной. Остановить её и закрыть окно?";
const char* const kNoTables = "Градуировки объёма отсутствуют";
const char* const kProgram = "zemtab";

QString qt(const std::string& s) {
    return QString::fromStdString(s);
}

// A status bar panel: a label of at least the given width that never cuts its text. Its
// accessible name is the text it shows, and a new text is announced as a change of the name.
QLabel* panel(QStatusBar* bar, const char* name, const QString& text, int width, bool raised) {
    auto* label = new QLabel(text, bar);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | (raised ? QFrame::Raised : QFrame::Sunken));
    label->setMinimumWidth(std::max(width, label->sizeHint().width()));
    return label;
}

QWidget* gap(int width) {
    auto* w = new QWidget;
    w->setFixedWidth(width);
    return w;
}

}  // namespace

// Builds the window without the other forms, which SetWindows() hands over later. The lock-out
// timer is also started here, so no unit operation can begin in the first kLockOutMs.
TPrjForm::TPrjForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      Timer1(new QTimer(this)) {
    setObjectName("PrjForm");
    setWindowTitle(kMainCaption);
    setWindowIcon(AppIcon());
    // The form's size is the smallest; the grid takes what the window grows by.
    setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);

    Timer1->setObjectName("Timer1");
    // The timer has no handler: the code only asks whether it is still active, and a single shot
    // makes that answer turn false by itself when the interval ends.
    Timer1->setSingleShot(true);
    Timer1->setInterval(kLockOutMs);

    // The order matters: the toolbar shows actions made by the menu, the status bars go into the
    // central layout made by the grid, and Refresh() below touches all of them.
    BuildMenu();
    BuildToolbar();
    BuildGrid();
    BuildStatusBars();

    NTabPaste->setEnabled(false);
    Refresh();
    Timer1->start();
}

TPrjForm::~TPrjForm() = default;

// Only the addresses are kept, so the windows must outlive this form. The backup setting is loaded
// here because the path of its file comes from the settings window.
void TPrjForm::SetWindows(TEditTabForm& editor, TEditDlg& editBox, TImportDlg& importer,
                          TChanForm& traffic, TCfgForm& settings) {
    editor_ = &editor;
    editBox_ = &editBox;
    importer_ = &importer;
    traffic_ = &traffic;
    settings_ = &settings;
    LoadBackupSetting();
}

// Empty until the settings window is known; the callers then neither read nor write the setting.
std::string TPrjForm::IniPath() const {
    return settings_ != nullptr ? LinkSettings::IniPath(settings_->Settings().Path())
                                : std::string();
}

void TPrjForm::LoadBackupSetting() {
    const std::string path = IniPath();
    if (path.empty()) return;
    const QSettings ini(QString::fromStdString(path), QSettings::IniFormat);
    // setChecked() would otherwise emit toggled, and SaveBackupSetting() would write back the
    // value just read. A missing key counts as checked.
    const QSignalBlocker quiet(NBackup);
    NBackup->setChecked(ini.value(kBackupKey, true).toBool());
}

void TPrjForm::SaveBackupSetting() {
    const std::string path = IniPath();
    if (path.empty()) return;
    QSettings ini(QString::fromStdString(path), QSettings::IniFormat);
    ini.setValue(kBackupKey, NBackup->isChecked());
    // The status is known only after the write has been forced by sync().
    ini.sync();
    if (ini.status() != QSettings::NoError)
        CurrentPrompt().MessageDetailed(
            {kBackupSettingNotSaved, PrintableText(path) + ": " + sork::SystemReason(EACCES)});
}

// Makes an action whose command runs inside Guarded(), so an exception from it ends as a message.
// With a null command nothing is connected, and the caller connects the action itself.
QAction* TPrjForm::MakeAction(const char* name, const char* text, const char* tip,
                              void (TPrjForm::*command)()) {
    auto* a = new QAction(QString::fromUtf8(text), this);
    a->setObjectName(name);
    if (tip != nullptr) a->setToolTip(QString::fromUtf8(tip));
    if (command != nullptr)
        connect(a, &QAction::triggered, this,
                [this, command] { Guarded([this, command] { (this->*command)(); }); });
    return a;
}

void TPrjForm::BuildMenu() {
    NPrjNew = MakeAction("NPrjNew", "&Новый", "Новый проект", &TPrjForm::NewProject);
    NFormRead = MakeAction("NFormRead", "&Чтение", "Чтение из формы", &TPrjForm::ReadForm);
    // WriteForm() returns a bool for SavePrompt() and so does not fit MakeAction()'s pointer to a
    // void method; the next line connects it and drops the result.
    NFormWrite = MakeAction("NFormWrite", "&Запись", "Запись в форму", nullptr);
    connect(NFormWrite, &QAction::triggered, this, [this] { Guarded([this] { WriteForm(); }); });
    NUnitRead = MakeAction("NUnitRead", "&Чтение", "Чтение из Ортаны", &TPrjForm::ReadUnit);
    NUnitWrite = MakeAction("NUnitWrite", "&Запись", "Запись в Ортану", &TPrjForm::WriteUnit);
    NUnitDelete = MakeAction("NUnitDelete", "&Удаление", nullptr, &TPrjForm::DeleteUnit);
    NUnitCompare = MakeAction("NUnitCompare", "&Сравнение", nullptr, &TPrjForm::CompareUnit);
    NReport = MakeAction("NReport", "О&тчёт...", nullptr, &TPrjForm::WriteReport);
    NExit = new QAction("&Выход", this);
    NExit->setObjectName("NExit");
    connect(NExit, &QAction::triggered, this, &QWidget::close);
    NTabNew = MakeAction("NTabNew", "&Новая таблица", nullptr, &TPrjForm::NewTable);
    NTabInsert = MakeAction("NTabInsert", "&Вставить", nullptr, &TPrjForm::InsertTable);
    NTabDelete = MakeAction("NTabDelete", "&Удалить", nullptr, &TPrjForm::DeleteTable);
    NTabCopy = MakeAction("NTabCopy", "&Копировать в буфер", nullptr, &TPrjForm::CopyTable);
    NTabPaste = MakeAction("NTabPaste", "За&местить из буфера", nullptr, &TPrjForm::PasteTable);
    NTabEdit = MakeAction("NTabEdit", "Контро&ль", "Контроль таблиц", &TPrjForm::CheckTables);
    NLink = MakeAction("NLink", "&Связь", nullptr, &TPrjForm::LinkSettingsDialog);
    Nfolder = MakeAction("Nfolder", "&Каталог форм", nullptr, &TPrjForm::ChooseFormsFolder);
    // The desktop's usual keys; "Выход" closes the window, which asks the save prompt.
    NPrjNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    NFormRead->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    NFormWrite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    NExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    bar->setAccessibleName("Главное меню");
    // The trailing blanks space the menu bar out. Every menu and item has its letter (Alt+П,
    // then О for "Ортана" and Ч for "Чтение").
    NPrj = bar->addMenu("&Проект    ");
    NPrj->setObjectName("NPrj");
    NPrj->addAction(NPrjNew);
    NForm = NPrj->addMenu("&Файл-форма");
    NForm->setObjectName("NForm");
    NForm->addAction(NFormRead);
    NForm->addAction(NFormWrite);
    NUnit = NPrj->addMenu("&Ортана");
    NUnit->setObjectName("NUnit");
    NUnit->addAction(NUnitRead);
    NUnit->addAction(NUnitWrite);
    NUnit->addAction(NUnitDelete);
    NUnit->addAction(NUnitCompare);
    NPrj->addAction(NReport);
    NPrj->addSeparator();
    NPrj->addAction(NExit);

    NTab = bar->addMenu("&Таблица       ");
    NTab->setObjectName("NTab");
    NTab->addAction(NTabNew);
    NTab->addAction(NTabInsert);
    NTab->addAction(NTabDelete);
    NTab->addSeparator();
    NTab->addAction(NTabCopy);
    NTab->addAction(NTabPaste);
    NTab->addSeparator();
    NTab->addAction(NTabEdit);

    NParam = bar->addMenu("Пара&метры      ");
    NParam->setObjectName("NParam");
    NParam->addAction(NLink);
    NParam->addAction(Nfolder);
    // Before every write the unit's tables are read and kept; the operator may skip that.
    NBackup = MakeAction("NBackup", "&Резервная копия перед записью",
                         "Сохранять таблицы Ортаны в файл перед каждой записью", nullptr);
    NBackup->setCheckable(true);
    // Checked before the signal is connected, so that setting the initial state does not count as
    // a change to be saved.
    NBackup->setChecked(true);
    connect(NBackup, &QAction::toggled, this, [this] { SaveBackupSetting(); });
    NParam->addAction(NBackup);

    NHelp = bar->addMenu("&Справка");
    NHelp->setObjectName("NHelp");
    // A menu's list is read by its title, without the letter's mark and the spacing blanks.
    for (QMenu* m : {NPrj, NForm, NUnit, NTab, NParam, NHelp})
        m->setAccessibleName(m->title().remove('&').trimmed());
}

void TPrjForm::BuildToolbar() {
    // No title, which would show in a menu of the window's bars; a screen reader reads its
    // accessible name.
    ToolBar1 = new QToolBar(this);
    addToolBar(ToolBar1);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setAccessibleName("Панель инструментов");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    const struct {
        QAction* action;
        Glyph glyph;
        int gapAfter;
    } buttons[] = {
        {NPrjNew, Glyph::NewProject, 0},
        {NFormRead, Glyph::ReadForm, 0},
        {NUnitRead, Glyph::ReadUnit, kGapAfterThird},
        {NTabEdit, Glyph::CheckTables, kGapAfterFourth},
        {NUnitWrite, Glyph::WriteUnit, 0},
        {NFormWrite, Glyph::WriteForm, 0},
    };
    // Each action is shared with the menu, so enabling or disabling it acts on the button too. The
    // button is named after its action: NUnitWrite gives "ToolNUnitWrite".
    for (const auto& b : buttons) {
        b.action->setIcon(ToolIcon(b.glyph));
        ToolBar1->addAction(b.action);
        if (QWidget* w = ToolBar1->widgetForAction(b.action)) {
            w->setObjectName(QString("Tool") + b.action->objectName());
            w->setAccessibleName(b.action->toolTip());
            w->setAccessibleDescription(b.action->toolTip());
            // Tab goes from button to button and on to the grid.
            w->setFocusPolicy(Qt::TabFocus);
        }
        if (b.gapAfter > 0) ToolBar1->addWidget(gap(b.gapAfter));
    }
    // Menu items show their own captions; the toolbar its tooltips.
    for (QAction* a : {NPrjNew, NFormRead, NUnitRead, NTabEdit, NUnitWrite, NFormWrite})
        a->setIconVisibleInMenu(false);
}

void TPrjForm::BuildGrid() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(0);

    model_ = new ProjectModel(project_, this);
    TabGrid = new QTableView(central);
    TabGrid->setObjectName("TabGrid");
    TabGrid->setAccessibleName("Таблицы проекта");
    TabGrid->setModel(model_);
    TabGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TabGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TabGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the grid for the next control instead of moving from cell to cell.
    TabGrid->setTabKeyNavigation(false);
    TabGrid->verticalHeader()->hide();
    TabGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    TabGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = TabGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    // A header the desktop's font makes wider than its column widens the column, and the grid
    // and the window with it, rather than being cut or scrolled away.
    int columns = 0;
    for (int c = 0; c < kProjectColumns; ++c) {
        const int text = header->fontMetrics().horizontalAdvance(
            model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        // A header text 70 pixels wide in the 61-pixel column gives 80; a text of 40 leaves it at
        // 61.
        const int width = std::max(kColumnWidths[c], text + 10);
        TabGrid->setColumnWidth(c, width);
        columns += width;
    }
    // The title column takes what the grid grows by.
    header->setStretchLastSection(true);
    TabGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the least widths and a frame of 1 pixel the columns need 335, so 345 holds, and the
    // window keeps its 360 (345 + 15). Wider headers raise both.
    const int gridWidth = std::max(kGridWidth, columns + 2 * TabGrid->frameWidth());
    TabGrid->setMinimumSize(gridWidth, kGridHeight);
    TabGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Hidden while the project has no table, it keeps its room between the bars.
    QSizePolicy keep = TabGrid->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    TabGrid->setSizePolicy(keep);
    setMinimumSize(std::max(kClientWidth, gridWidth + 15), kClientHeight);
    resize(minimumSize());
    // eventFilter() opens the title editor on Return or Enter, which the view would otherwise
    // handle itself.
    TabGrid->installEventFilter(this);
    connect(TabGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() == kColTitle)
            Guarded([this, index] { EditTitle(index.row()); });
    });
    // The current cell is always the title cell.
    connect(TabGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid() && current.column() != kColTitle)
                    TabGrid->setCurrentIndex(model_->index(current.row(), kColTitle));
            });

    layout->addWidget(TabGrid, 1);
    setCentralWidget(central);
}

void TPrjForm::BuildStatusBars() {
    // Relies on BuildGrid() having set a central widget whose layout is a QVBoxLayout; the cast
    // itself does not check this.
    auto* layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
    ProjBar = new QStatusBar(centralWidget());
    ProjBar->setObjectName("ProjBar");
    ProjBar->setAccessibleName("Строка проекта");
    // A message over the bar ("Отчёт записан: ...") is its name while it shows, so that a screen
    // reader says it; then the bar is named for what it is again.
    connect(ProjBar, &QStatusBar::messageChanged, ProjBar, [this](const QString& message) {
        ProjBar->setAccessibleName(message.isEmpty() ? QString("Строка проекта") : message);
    });
    ProjBar->setSizeGripEnabled(false);
    ProjPanel0 = panel(ProjBar, "ProjPanel0", "ПРОЕКТ", 50, true);
    ProjPanel1 = panel(ProjBar, "ProjPanel1", QString(), 300, false);
    ProjBar->addWidget(ProjPanel0);
    ProjBar->addWidget(ProjPanel1, 1);
    // The filter sees the panel's resize events, on which the project name is fitted again.
    ProjPanel1->installEventFilter(this);

    UnitBar = new QStatusBar(centralWidget());
    UnitBar->setObjectName("UnitBar");
    UnitBar->setAccessibleName("Строка Ортаны");
    UnitBar->setSizeGripEnabled(false);
    UnitPanel0 = panel(UnitBar, "UnitPanel0", "ОРТАНА", 50, true);
    UnitPanel1 = panel(UnitBar, "UnitPanel1", "?", 50, false);
    // Panel 2 holds the progress or result text and, while an operation runs, the progress bar
    // of the block on the line beside it.
    auto* third = new QFrame(UnitBar);
    third->setObjectName("UnitPanel2Frame");
    third->setAccessibleName("Ход операции");
    third->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    third->setMinimumWidth(250);
    auto* thirdLayout = new QHBoxLayout(third);
    thirdLayout->setContentsMargins(2, 0, 2, 0);
    UnitPanel2 = new QLabel(third);
    UnitPanel2->setObjectName("UnitPanel2");
    BlockBar = new QProgressBar(third);
    BlockBar->setObjectName("BlockBar");
    BlockBar->setAccessibleName("Передано из блока");
    BlockBar->setRange(0, 100);
    BlockBar->setTextVisible(false);
    BlockBar->setFixedSize(80, 12);
    BlockBar->hide();
    StopButton = new QPushButton("Стоп", third);
    StopButton->setObjectName("StopButton");
    StopButton->setAccessibleName("Стоп");
    StopButton->setToolTip("Остановить операцию");
    // Without focus the button cannot take the keyboard from the grid; Escape reaches it as a
    // shortcut.
    StopButton->setFocusPolicy(Qt::NoFocus);
    StopButton->setShortcut(Qt::Key_Escape);
    StopButton->setFixedHeight(BlockBar->height() + 6);
    StopButton->hide();
    // A stop is only requested here: the operation ends in its own time, and UnitOperation() then
    // restores the window. The button is disabled after the first press and enabled again when the
    // next operation starts.
    connect(StopButton, &QPushButton::clicked, this, [this] {
        if (busy_ && traffic_ != nullptr) {
            traffic_->Stop();
            StopButton->setEnabled(false);
        }
    });
    thirdLayout->addWidget(UnitPanel2, 1);
    thirdLayout->addWidget(BlockBar);
    thirdLayout->addWidget(StopButton);
    UnitBar->addWidget(UnitPanel0);
    UnitBar->addWidget(UnitPanel1);
    UnitBar->addWidget(third, 1);

    layout->addWidget(ProjBar);
    layout->addWidget(UnitBar);
}

// Commands run from Qt signals, and an exception must not pass through Qt's event handling. It
// ends here as a message, and the rest of the command is skipped.
void TPrjForm::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        CurrentPrompt().Message(e.what());
    } catch (...) {
        CurrentPrompt().Message("Непредвиденная ошибка");
    }
}

// Falls back to row 0 without a current cell. This counts on the table commands being disabled
// while the project is empty.
int TPrjForm::SelectedTable() const {
    const QModelIndex current = TabGrid->currentIndex();
    return current.isValid() ? current.row() : 0;
}

// Tables are counted from 1 for the operator: table 0 titled "A" gives "Канал 1: «A»", and without
// a title just "Канал 1".
std::string TPrjForm::TableDetail(int table) const {
    std::string detail = "Канал " + std::to_string(table + 1);
    const std::string title = DisplayText(project_.Title(table));
    if (!title.empty()) detail += ": «" + title + "»";
    return detail;
}

// Brings the window in line with project_ and has to follow every change of the number or content
// of the tables. selectTable is the row to make current and may lie past the end.
void TPrjForm::Refresh(int selectTable) {
    const bool hasTables = project_.Count() > 0;
    if (hasTables) {
        const QString name = qt(PrintableText(project_.Name()));
        // The tooltip holds the full name and is what FitProjectName() reads, so it is set first.
        ProjPanel1->setToolTip(name);
        FitProjectName();
        // A name shortened to fit is read whole.
        ProjPanel1->setAccessibleName(name);
        project_.Check();
    }
    model_->Reload();
    // Starting from hasTables keeps writing to the unit disabled for an empty project, where the
    // loop below has nothing to test. One table that does not convert is enough to disable it.
    bool allConvert = hasTables;
    for (int i = 0; i < project_.Count(); ++i) allConvert = allConvert && project_.Converted(i);

    for (QAction* a :
         {NTabNew, NTabInsert, NTabDelete, NTabCopy, NTabEdit, NUnitCompare, NFormWrite, NReport})
        a->setEnabled(hasTables);
    NTab->menuAction()->setEnabled(hasTables);
    NUnitWrite->setEnabled(allConvert);
    NTabPaste->setEnabled(pasteEnabled_);
    // The row is clamped to the tables there are: after the last of four is deleted, row 3 becomes
    // row 2. The test also keeps the clamp's upper bound from being -1.
    if (hasTables)
        TabGrid->setCurrentIndex(
            model_->index(std::clamp(selectTable, 0, project_.Count() - 1), kColTitle));
    // The grid that comes into sight takes the focus: the tables are what the operator works on.
    const bool appears = hasTables && TabGrid->isHidden();
    // Whether the grid was hidden had to be asked before this call changes it, and the focus can
    // be given only once the grid is shown.
    TabGrid->setVisible(hasTables);
    if (appears) TabGrid->setFocus(Qt::OtherFocusReason);
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored, and leave the focus where it was.
void TPrjForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The focus starts in the grid, or on the first toolbar button while there is no table.
    if (!event->spontaneous() && (focusWidget() == nullptr || !focusWidget()->isVisible())) {
        if (TabGrid->isVisible())
            TabGrid->setFocus(Qt::OtherFocusReason);
        else if (QWidget* first = ToolBar1->widgetForAction(NPrjNew))
            first->setFocus(Qt::OtherFocusReason);
    }
}

// True means that the caller may go on and drop the current tables. After "Yes" that depends on
// WriteForm(), so a cancelled file dialog or a failed save holds the caller back just as "Cancel"
// does.
bool TPrjForm::SavePrompt() {
    if (!project_.Modified()) return true;
    switch (CurrentPrompt().Confirm(kSavePrompt, PromptButtons::YesNoCancel)) {
        case PromptAnswer::Yes: return WriteForm();
        case PromptAnswer::No: return true;
        default: return false;
    }
}

void TPrjForm::NewProject() {
    if (!SavePrompt()) return;
    project_.New();
    Refresh();
}

void TPrjForm::ReadForm() {
    if (!SavePrompt()) return;
    HintNextFileDialog(
        CurrentPrompt(),
        {settings_ != nullptr ? settings_->FormsFolder() : std::string(), {}, false, {}});
    // A cancelled choice gives an empty path, for which OpenForm() imports nothing and only
    // refreshes.
    OpenForm(CurrentPrompt().ChooseFile("", kReadFilter, false));
}

void TPrjForm::OpenForm(const std::string& path) {
    // The file is loaded into the importer's own project, so project_ stays unchanged when loading
    // fails or the import dialog is not accepted.
    if (!path.empty() && importer_ != nullptr && importer_->Project().Load(path)) {
        // How a spreadsheet table was read ("см → мм ×10"), before it is taken anywhere.
        const std::string& note = importer_->Project().Forms().ReadingNote();
        if (!note.empty()) CurrentPrompt().Message(note);
        if (importer_->exec() == QDialog::Accepted) project_.Import(importer_->Project());
        // The keys come back here: a box closed just before the dialog can leave the window
        // manager with no window to give them to.
        activateWindow();
    }
    Refresh();
}

// Returns false when the operator cancels or the save fails, which SavePrompt() takes as a reason
// not to go on.
bool TPrjForm::WriteForm() {
    std::filesystem::path proposed(project_.Name());
    // Only the last extension is exchanged: "tank.v1.txt" is proposed as "tank.v1.fs".
    proposed.replace_extension(".fs");
    HintNextFileDialog(
        CurrentPrompt(),
        {settings_ != nullptr ? settings_->FormsFolder() : std::string(), proposed.string(), false,
         [this](const std::string& typed) { return FormFilePath(project_.Forms(), typed); }});
    std::string path = CurrentPrompt().ChooseFile("", kFormFilter, true);
    if (path.empty()) return false;
    return project_.Save(path);
}

// Writes the report on the current tables. The heading names the unit only while the project still
// has the unit's name and its tables, built again, show no difference from those last read; after
// an edit that makes a difference the unit is left out.
void TPrjForm::WriteReport() {
    std::filesystem::path proposed(project_.Name());
    proposed.replace_extension(".pdf");
    // The record is written under the name typed, with ".pdf" added when it lacks it, so the
    // replace question is about that file.
    HintNextFileDialog(CurrentPrompt(),
                       {settings_ != nullptr ? settings_->FormsFolder() : std::string(),
                        proposed.string(), false, RecordPath});
    // The same RecordPath is given to the dialog and applied to its answer, so the file asked
    // about and the file written are one.
    const std::string path = RecordPath(CurrentPrompt().ChooseFile("", kReportFilter, true));
    if (path.empty()) return;
    // Never over the project's own file, whatever name leads to it.
    if (const std::string refused = RecordOutRefusal(path, project_.Name()); !refused.empty()) {
        CurrentPrompt().MessageDetailed({kCannotWrite, refused});
        return;
    }
    RecordHeading heading(project_.Name(), std::time(nullptr), kProgram);
    // Of a file's tables edited since (a project read from the unit is no file's).
    std::error_code ec;
    heading.unsaved = project_.Modified() && std::filesystem::is_regular_file(project_.Name(), ec);
    // Of the unit's tables as they were read from it.
    if (GROUPTAB now; readFrom_ && project_.Name() == kUnitProjectName &&
                      project_.BuildGroup(now) && CompareLines(readTables_, now).empty())
        heading.unit = readFrom_;
    if (!WriteRecord(project_.Forms(), heading, path)) return;
    // Said where it went, for the eye and for a screen reader alike.
    ProjBar->showMessage(qt("Отчёт записан: " + PrintableText(path)), kReportMessageMs);
}

// Runs one exchange with the unit from start to finish. The returned bool tells only whether it
// was started; whether it succeeded is passed to after(). The order at the end is fixed: result
// text, normal window, journal entry with note.complete, then after().
bool TPrjForm::UnitOperation(std::uint8_t operation, GROUPTAB* group, const char* busyText,
                             const std::function<void(bool)>& after, const UnitJournalNote& note) {
    // Refuses during the lock-out, during another operation, and before the traffic window is
    // known.
    if (Timer1->isActive() || busy_ || traffic_ == nullptr) return false;
    SLINK link(*traffic_);
    link.SetOperation(operation, group);
    link.SetRestoreHint(note.restoreHint);
    const std::string id = NewOperationId();
    // Operations that change the unit are also recorded before they begin, so the journal shows an
    // attempt that never came to its end. Both entries carry the same id.
    if (operation == kOpWrite || operation == kOpClear)
        RecordInJournal(link, operation, group, note, id, true);

    busy_ = true;
    SetCommandsEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    UnitPanel1->setText("?");
    UnitPanel2->setText(QString::fromUtf8(busyText));
    progress_.Reset();
    BlockBar->setValue(0);
    BlockBar->show();
    StopButton->setEnabled(true);
    StopButton->show();
    // Paints the busy state now rather than at the next turn of the event loop.
    repaint();
    traffic_->SetObserver(&progress_);

    // Whatever the operation ends with, the window comes back and the lock-out runs.
    struct Restore {
        TPrjForm* form;
        bool restored = false;
        // The busy display ends: normal cursor, the commands back.
        void End() {
            if (restored) return;
            restored = true;
            form->traffic_->SetObserver(nullptr);
            QApplication::restoreOverrideCursor();
            form->BlockBar->hide();
            form->StopButton->hide();
            form->SetCommandsEnabled(true);
        }
        ~Restore() {
            End();
            form->busy_ = false;
            form->Timer1->start();
        }
    } restore{this};
    // Both functions use locals and members by reference, and the results are read from link right
    // after the call, so the operation must be over when this returns.
    RunInBackground([&link] { link.Run(); }, [this] { BlockBar->setValue(progress_.Percent()); },
                    kProgressTickMs);
    UnitPanel1->setText(qt(link.VersionText()));
    UnitPanel2->setText(qt(link.ResultText()));
    // The result display comes before the command's own result messages.
    restore.End();
    // busy_ is still true here and in after(), so no second operation can start while a result
    // message is open, although the commands are enabled again.
    RecordInJournal(link, operation, group, note, id, false);
    if (after) after(link.Succeeded());
    // A close was asked for during the operation. It is put off to the event loop, because here
    // busy_ is still set and closeEvent() would refuse it.
    if (closeAfterStop_) {
        closeAfterStop_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return true;
}

// Builds and appends one journal entry, either the one before the operation (start) or the one
// after it. Only the latter takes its result from link and lets note.complete adjust it.
void TPrjForm::RecordInJournal(const SLINK& link, std::uint8_t operation, const GROUPTAB* group,
                               const UnitJournalNote& note, const std::string& id, bool start) {
    sork::PCI& channel = traffic_->Channel();
    // The note's name wins, so that a backup or a comparison, which are both plain reads for the
    // unit, can be told apart from a read.
    const char* name =
        note.operation != nullptr ? note.operation : JournalOperation(operation, false);
    const std::string port = sork::PortName(channel.Choice().port);
    JournalEntry entry =
        start ? StartJournalEntry(kProgram, name, port, note.version, group)
              : UnitJournalEntry(kProgram, name, port, channel.DevicePath(), link, group);
    if (start) entry.device = channel.DevicePath();
    entry.id = id;
    entry.file = note.file;
    entry.backup = note.backup;
    // The unsaved mark is added after this call because complete may replace the whole outcome.
    // With an empty outcome the mark stands alone, otherwise it follows "; ".
    if (!start && note.complete) note.complete(entry, link);
    if (note.unsaved)
        entry.outcome += std::string(entry.outcome.empty() ? "" : "; ") + kOutcomeUnsaved;
    // A journal that cannot be written does not stop the operation; the warning goes to the
    // traffic window.
    if (std::string warning; !AppendJournal(entry, warning)) traffic_->AddTraffic(warning);
}

// Reads the unit's tables and saves them before a write, filling write with the version, the file
// and the restore hint. False means that the write must not follow: the read did not start or
// failed, or the file was not saved.
bool TPrjForm::TakeBackup(UnitJournalNote& write) {
    GROUPTAB old;
    std::string path;
    std::string error;
    bool saved = false;
    bool heldNone = false;
    UnitJournalNote note;
    note.operation = kBackupOperation;
    // Runs inside UnitOperation() just before the journal entry is appended, so the entry can name
    // the saved file or the reason why there is none. The locals it refers to live until that call
    // returns.
    note.complete = [&](JournalEntry& entry, const SLINK& op) {
        write.version = op.VersionText();
        if (!op.Succeeded()) {
            error = op.StoppedByOperator() ? kStoppedText : op.ResultText();
            return;
        }
        // A unit without tables leaves nothing to save. This counts as success with an empty path,
        // and heldNone passes the fact on to the restore hint.
        if (old.Count() == 0) {
            heldNone = saved = true;
            entry.outcome = kOutcomeHeldNone;
            return;
        }
        saved = SaveBackup(old, op.VersionText(), path, error);
        if (saved)
            entry.file = path;
        else
            entry.outcome = "not saved: " + error;
    };
    // Nothing is shown when the read could not be started; a failed read or save is reported
    // below.
    if (!UnitOperation(kOpRead, &old, "Резервная копия...", {}, note)) return false;
    if (!saved) {
        CurrentPrompt().MessageDetailed({kBackupFailedText, error + '\n' + kBackupSkipHint});
        return false;
    }
    if (!path.empty()) traffic_->AddTraffic(kBackupKeptText + PrintableText(path));
    write.backup = path;
    write.restoreHint = BackupRestoreHint(path, heldNone);
    // The write follows as part of the same command, without the lock-out between operations.
    Timer1->stop();
    return true;
}

// The stop button sits in the unit status bar, outside these three widgets, so it stays usable
// during an operation.
void TPrjForm::SetCommandsEnabled(bool enabled) {
    menuBar()->setEnabled(enabled);
    ToolBar1->setEnabled(enabled);
    TabGrid->setEnabled(enabled);
}

void TPrjForm::ReadUnit() {
    // UnitOperation() makes the same test, but here it spares the operator a save question for a
    // read that could not start.
    if (Timer1->isActive() || busy_) return;
    if (!SavePrompt()) return;
    GROUPTAB group;
    std::optional<RecordUnit> from;
    UnitJournalNote note;
    // complete runs before the after function below, so from is already filled when the project
    // takes the tables.
    note.complete = [this, &from](JournalEntry&, const SLINK& op) {
        if (!op.Succeeded()) return;
        const sork::PCI& channel = traffic_->Channel();
        from = RecordUnit{sork::PortName(channel.Choice().port), channel.DevicePath(),
                          op.VersionText(), op.Row(), op.TableDataCrc()};
    };
    // Cleared before the read, so that after a failed or empty one the report cannot name the unit
    // from an earlier read.
    readFrom_.reset();
    UnitOperation(
        kOpRead, &group, "Чтение...",
        [this, &group, &from](bool ok) {
            // The project is emptied before ok is looked at, so a failed read also leaves no
            // tables. SavePrompt() has already offered to keep the old ones.
            project_.Clear();
            if (ok && group.Count() > 0) {
                project_.TakeFromGroup(group, kUnitProjectName);
                readFrom_ = from;
                readTables_ = group;
            } else if (ok) {
                CurrentPrompt().Message(kNoTables);
            }
            Refresh();
        },
        note);
}

void TPrjForm::WriteUnit() {
    if (Timer1->isActive() || busy_) return;
    GROUPTAB group;
    // The tables are built before the backup is taken, so what is written is the project as it
    // stood when the command was given.
    project_.BuildGroup(group);
    UnitJournalNote note;
    std::error_code ec;
    // A project read from the unit has a name but normally no file behind it; the journal names a
    // file only when one exists. The error_code form reports trouble as false instead of throwing.
    if (std::filesystem::is_regular_file(project_.Name(), ec)) {
        note.file = std::filesystem::absolute(project_.Name(), ec).lexically_normal().string();
        note.unsaved = project_.Modified();
    }
    // TakeBackup() also completes the note, so the write's journal entries name the backup and the
    // link gets its restore hint. If it fails, nothing is written to the unit.
    if (NBackup->isChecked() && !TakeBackup(note)) return;
    if (!NBackup->isChecked()) note.restoreHint = BackupRestoreHint({}, false);
    UnitOperation(kOpWrite, &group, "Запись...", {}, note);
}

void TPrjForm::DeleteUnit() {
    UnitOperation(kOpClear, nullptr, "Удаление...", {});
}

void TPrjForm::CompareUnit() {
    if (Timer1->isActive() || busy_) return;
    GROUPTAB mine;
    project_.BuildGroup(mine);
    GROUPTAB unit;
    UnitJournalNote note;
    // Without this name the journal entry would be called a plain read.
    note.operation = JournalOperation(kOpRead, true);
    std::error_code ec;
    if (std::filesystem::is_regular_file(project_.Name(), ec)) {
        note.file = std::filesystem::absolute(project_.Name(), ec).lexically_normal().string();
        note.unsaved = project_.Modified();
    }
    // The result is used twice: here for the journal entry, then in the function below for the
    // operator. Both need the unit's tables, which are there only after a successful read.
    note.complete = [&unit, &mine](JournalEntry& entry, const SLINK& op) {
        if (op.Succeeded()) SetCompareOutcome(entry, unit, mine);
    };
    UnitOperation(
        kOpRead, &unit, "Сравнение...",
        [&mine, &unit](bool ok) {
            if (!ok) return;
            const std::vector<std::string> lines = CompareLines(unit, mine);
            if (lines.empty())
                CurrentPrompt().Message(kTablesSame);
            else
                CurrentPrompt().MessageDetailed({kTablesDiffer, JoinedLines(lines)});
        },
        note);
}

void TPrjForm::NewTable() {
    project_.AppendForm();
    Refresh();
}

void TPrjForm::InsertTable() {
    project_.InsertForm(SelectedTable());
    Refresh();
}

void TPrjForm::DeleteTable() {
    const int table = SelectedTable();
    if (CurrentPrompt().ConfirmDetailed({"Удалить таблицу?", TableDetail(table)},
                                        PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    project_.DeleteForm(table);
    // The selection stays where it was, on the table that took the deleted one's place (or the
    // new last one): a second delete must not hit table 1.
    Refresh(table);
}

// pasteEnabled_ remembers that there is something to paste, because Refresh() sets the action from
// it. The action is enabled directly as well, since copying changes no table and needs no refresh.
void TPrjForm::CopyTable() {
    project_.CopyForm(SelectedTable());
    pasteEnabled_ = true;
    NTabPaste->setEnabled(true);
}

void TPrjForm::PasteTable() {
    const int table = SelectedTable();
    if (CurrentPrompt().ConfirmDetailed({"Заместить таблицу?", TableDetail(table)},
                                        PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    project_.PasteForm(table);
    Refresh();
}

// The editor works on a copy while this window is hidden, and the project sees the edits only when
// the copy is handed to AcceptEdited(). That happens however the editor was closed, as the result
// of exec() is not looked at.
void TPrjForm::CheckTables() {
    if (editor_ == nullptr) return;
    FDATA copy;
    project_.CopyOut(copy);
    editor_->SetTables(qt(project_.Name()), copy);
    hide();
    editor_->exec();
    show();
    activateWindow();
    project_.AcceptEdited(copy);
    Refresh();
}

void TPrjForm::LinkSettingsDialog() {
    if (settings_ != nullptr) settings_->exec();
}

void TPrjForm::ChooseFormsFolder() {
    if (settings_ == nullptr) return;
    HintNextFileDialog(CurrentPrompt(), {settings_->FormsFolder(), "*.*", true, {}});
    const std::string path = CurrentPrompt().ChooseFile("Открыть папку", "", false);
    if (!path.empty()) settings_->SetFormsFolder(path);
}

void TPrjForm::EditTitle(int modelRow) {
    // The row may be -1, when Return is pressed with no current cell.
    if (editBox_ == nullptr || modelRow < 0 || modelRow >= project_.Count()) return;
    // The box edits a copy, so a cancelled edit leaves the project's title alone. Afterwards only
    // this row is announced to the model, without a full Refresh().
    std::string title = project_.Title(modelRow);
    if (!EditOverCell(*editBox_, TabGrid, modelRow, kColTitle, title)) return;
    project_.SetTitle(modelRow, title);
    model_->TitleChanged(modelRow);
}

// The project name, shortened in its middle to the panel's width; the whole name is its tooltip.
void TPrjForm::FitProjectName() {
    // The whole name comes from the tooltip, because the label's text may already be shortened; a
    // wider panel can then show more of it again.
    const QString name = ProjPanel1->toolTip();
    // The minimum width stands in while the panel is still narrower than that, and 6 pixels are
    // left for the frame: a width of 300 gives the text 294.
    ProjPanel1->setText(ProjPanel1->fontMetrics().elidedText(
        name, Qt::ElideMiddle, std::max(ProjPanel1->width(), ProjPanel1->minimumWidth()) - 6));
}

bool TPrjForm::eventFilter(QObject* watched, QEvent* event) {
    // A panel grown with the window shows more of the name.
    if (watched == ProjPanel1 && event->type() == QEvent::Resize) FitProjectName();
    if (watched == TabGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = TabGrid->currentIndex().row();
            Guarded([this, row] { EditTitle(row); });
            // The key is used up here, so the view does not also act on it.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Decides whether the window may close. During an operation the event is always refused and the
// close is at most postponed; otherwise the save prompt decides.
void TPrjForm::closeEvent(QCloseEvent* event) {
    if (busy_) {
        // The window stays while a unit operation runs; the operator may stop it, and the window
        // closes once it has ended (with the save prompt as always).
        event->ignore();
        // The stop has already been agreed to, so a further close request does not ask again.
        if (closeAfterStop_) return;
        if (CurrentPrompt().Confirm(kStopToClose, PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
        // The operation goes on while the question is open and may have ended before the answer,
        // so busy_ is asked again.
        if (busy_) {
            // Set before the stop, so that UnitOperation() finds it when the exchange ends.
            // click() does nothing if the button was already pressed and disabled, and the close
            // still follows.
            closeAfterStop_ = true;
            StopButton->click();
        } else {
            // A new close request follows this refused one and comes to the save prompt below.
            QTimer::singleShot(0, this, &QWidget::close);
        }
        return;
    }
    // Stays false if SavePrompt() throws, since Guarded() swallows the exception; the window then
    // stays open with its tables.
    bool goOn = false;
    Guarded([this, &goOn] { goOn = SavePrompt(); });
    if (goOn)
        event->accept();
    else
        event->ignore();
}

}  // namespace zemtab::ui
