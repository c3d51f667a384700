#include "loader/ui/EditTabForm.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "loader/data/Convert.h"
#include "loader/data/Fdata.h"
#include "loader/data/FormCell.h"
#include "loader/data/Lint.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/Glyphs.h"
#include "loader/ui/GraphView.h"
#include "loader/ui/RecordModel.h"

namespace zemtab::ui {

namespace {

// The button has only an icon, so the tip is also given as its accessible name for a screen
// reader.
QToolButton* recordButton(QWidget* parent, const char* name, const QString& tip, Glyph g) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(ToolIcon(g));
    b->setIconSize(QSize(GlyphSize(g), GlyphSize(g)));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAccessibleDescription(tip);
    return b;
}

// The window's font is sized in pixels; setPointSize replaces that size in the copy and leaves the
// family as it was.
QFont pointFont(const QFont& base, int points, bool bold = false) {
    QFont f = base;
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// Sizes of the Part's form, in px: the smallest the editor's parts become when the window grows.
constexpr int kFilePanelWidth = 352;
constexpr int kPanelGap = 52;
constexpr int kTabAreaWidth = 783;
constexpr int kTabAreaHeight = 538;
constexpr int kGridWidth = 183;
constexpr int kGridHeight = 505;
// The columns take 56 + 60 + 45 = 161 of the grid's 183 px. The other 22 are left for the frame
// and the vertical scroll bar, as the grid has no horizontal one.
constexpr int kColumnWidths[3] = {56, 60, 45};
constexpr int kRowHeight = 17;
constexpr int kBarHeight = 24;
constexpr int kScrollBarWidth = 233;
// The widest a tab's caption becomes; the whole title is the tab's tooltip.
constexpr int kTabCaptionWidth = 220;

// Keeps a control's place in its row when it is hidden, as the bar's controls have fixed places.
void keepPlace(QWidget* w) {
    // sizePolicy returns a copy, so the changed policy has to be set back.
    QSizePolicy sp = w->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    w->setSizePolicy(sp);
}

// Why a table draws no graph: the lint findings that keep it from converting, at most a few.
std::string NoGraphReason(const FORMA& form, int channel) {
    constexpr std::size_t kShownFindings = 4;
    std::string reason = "Таблица не переводится для Ортаны";
    std::size_t shown = 0;
    for (const LintFinding& f : LintForm(form, channel)) {
        if (f.kind != LintKind::BadCell && f.kind != LintKind::UnitRange) continue;
        if (shown++ == kShownFindings) {
            reason += "\n…";
            break;
        }
        reason += "\n";
        if (f.levelMm != kNoLevel) reason += std::to_string(f.levelMm) + " мм: ";
        reason += f.text;
    }
    return reason;
}

}  // namespace

TEditTabForm::TEditTabForm(TEditDlg& editBox, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      editBox_(editBox) {
    setObjectName("TEditTabForm");
    setWindowTitle("Редактор таблиц");
    QFont base = font();
    base.setPixelSize(14);
    setFont(base);

    BuildToolbar();
    BuildTabs();
    BuildGrid();
    BuildGraph();
    BuildBottomBar();
    BuildLayout();
    BuildKeys();

    setWindowState(Qt::WindowMaximized);
}

void TEditTabForm::BuildToolbar() {
    SNewButton = recordButton(this, "SNewButton", "Новая запись", Glyph::AppendRecord);
    SInsButton = recordButton(this, "SInsButton", "Вставить запись", Glyph::InsertRecord);
    SDelButton = recordButton(this, "SDelButton", "Удалить запись", Glyph::DeleteRecord);
    connect(SNewButton, &QToolButton::clicked, this, &TEditTabForm::NewRecord);
    connect(SInsButton, &QToolButton::clicked, this, &TEditTabForm::InsertRecord);
    connect(SDelButton, &QToolButton::clicked, this, &TEditTabForm::DeleteRecord);

    FilePanel = new QLabel(this);
    FilePanel->setObjectName("FilePanel");
    FilePanel->setFixedWidth(kFilePanelWidth);
    FilePanel->setFont(pointFont(font(), 8));
    FilePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FilePanel->setAutoFillBackground(true);
    FilePanel->setBackgroundRole(QPalette::Light);
    FilePanel->setTextFormat(Qt::PlainText);
}

void TEditTabForm::BuildTabs() {
    tabArea_ = new QFrame(this);
    tabArea_->setObjectName("TabArea");
    tabArea_->setAccessibleName("Таблица");
    tabArea_->setMinimumSize(kTabAreaWidth, kTabAreaHeight);
    TabControl1 = new QTabBar(tabArea_);
    TabControl1->setObjectName("TabControl1");
    TabControl1->setAccessibleName("Таблицы формы");
    TabControl1->setFont(pointFont(font(), 8));
    TabControl1->setExpanding(false);
    TabControl1->setUsesScrollButtons(true);
    connect(TabControl1, &QTabBar::currentChanged, this, &TEditTabForm::TabChanged);
}

void TEditTabForm::BuildGrid() {
    StringGrid1 = new QTableView(tabArea_);
    StringGrid1->setObjectName("StringGrid1");
    // As wide as its columns; as high as the window lets it be, at least the grid's own height.
    StringGrid1->setFixedWidth(kGridWidth);
    StringGrid1->setMinimumHeight(kGridHeight);
    StringGrid1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    model_ = new RecordModel(this);
    StringGrid1->setModel(model_);
    StringGrid1->setItemDelegate(new RecordDelegate(StringGrid1));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->horizontalHeader()->setFixedHeight(19);
    // The captions ("L <мм*10>", "V <м.куб>") fit their narrow columns in a smaller face: the
    // largest that holds the widest caption of any kind.
    QFont headerFont = font();
    for (int px = 12; px >= 8; --px) {
        headerFont.setPixelSize(px);
        const QFontMetrics m(headerFont);
        if (m.horizontalAdvance("L <мм*10>") <= 53 && m.horizontalAdvance("V <м.куб>") <= 57) break;
    }
    StringGrid1->horizontalHeader()->setFont(headerFont);
    StringGrid1->horizontalHeader()->setStyleSheet("QHeaderView::section { padding: 0px 1px; }");
    for (int c = 0; c < 3; ++c) StringGrid1->setColumnWidth(c, kColumnWidths[c]);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setWordWrap(false);
    StringGrid1->setAccessibleName("Записи таблицы");
    StringGrid1->installEventFilter(this);
    // The readout follows the current record as the keyboard moves it.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (readoutFollows_ && current.isValid()) ShowRecordLevel(current.row());
            });
    connect(StringGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        StringGrid1->setCurrentIndex(index);
        EditCell();
    });
}

void TEditTabForm::BuildGraph() {
    Image1 = new GraphView(tabArea_);
    keepPlace(Image1);
    Image1->hide();
    connect(Image1, &GraphView::Pressed, this, &TEditTabForm::GraphPressed);
    connect(Image1, &GraphView::Moved, this, &TEditTabForm::GraphMoved);
    connect(Image1, &GraphView::Released, this, &TEditTabForm::GraphReleased);
}

void TEditTabForm::BuildBottomBar() {
    FrGroup = new QFrame(tabArea_);
    FrGroup->setObjectName("FrGroup");
    // As wide as the graph above it, at least its own width; always one row high.
    FrGroup->setMinimumWidth(GraphView::kWidth);
    FrGroup->setFixedHeight(kBarHeight);
    FrGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FrGroup->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FrGroup->setAccessibleName("Курсор и диапазон графика");
    keepPlace(FrGroup);
    auto* cursorLabel = new QLabel("Курсор", FrGroup);
    FrDia = new QLabel(FrGroup);
    FrDia->setObjectName("FrDia");
    FrDia->setMinimumWidth(64);
    QPalette black = FrDia->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    FrDia->setPalette(black);
    auto* rangeLabel = new QLabel("Диапазон", FrGroup);
    const QFont signFont = pointFont(font(), 12, true);
    auto signButton = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, FrGroup);
        b->setObjectName(name);
        b->setFont(signFont);
        QPalette blue = b->palette();
        blue.setColor(QPalette::ButtonText, Qt::blue);
        b->setPalette(blue);
        b->setFixedSize(28, 20);
        keepPlace(b);
        return b;
    };
    SelLowButton = signButton("SelLowButton", "-");
    SelGrowButton = signButton("SelGrowButton", "+");
    SelNotButton = new QPushButton("100%", FrGroup);
    SelNotButton->setObjectName("SelNotButton");
    // The signs say nothing to a listener: the buttons are read by what they do.
    for (const auto& [b, what] : {std::pair{SelLowButton, "Сузить"},
                                  {SelGrowButton, "Расширить"},
                                  {SelNotButton, "Весь график"}}) {
        b->setAccessibleName(what);
        b->setToolTip(what);
    }
    SelNotButton->setFixedSize(48, 20);
    keepPlace(SelNotButton);
    FrScrollBar = new QScrollBar(Qt::Horizontal, FrGroup);
    FrScrollBar->setObjectName("FrScrollBar");
    FrScrollBar->setAccessibleName("Положение курсора");
    FrScrollBar->setFixedWidth(kScrollBarWidth);
    keepPlace(FrScrollBar);
    connect(SelLowButton, &QPushButton::clicked, this, [this] { GraphButton(&VGRAF::Narrow); });
    connect(SelGrowButton, &QPushButton::clicked, this, [this] { GraphButton(&VGRAF::Widen); });
    connect(SelNotButton, &QPushButton::clicked, this, [this] { GraphButton(&VGRAF::FullView); });
    connect(FrScrollBar, &QScrollBar::valueChanged, this, &TEditTabForm::Scrolled);

    auto* bar = new QHBoxLayout(FrGroup);
    bar->setContentsMargins(4, 1, 4, 1);
    bar->setSpacing(4);
    bar->addWidget(cursorLabel);
    bar->addWidget(FrDia);
    bar->addWidget(rangeLabel);
    bar->addWidget(SelLowButton);
    bar->addWidget(SelGrowButton);
    bar->addWidget(SelNotButton);
    bar->addWidget(FrScrollBar);
    bar->addStretch();
    FrGroup->hide();
}

// The toolbar row on top; below it the tab area fills the window: the grid takes its height at
// the left, the graph the rest of its width and height, the bottom bar stays under the graph.
void TEditTabForm::BuildLayout() {
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(0);
    toolbar->addWidget(SNewButton);
    toolbar->addWidget(SInsButton);
    toolbar->addWidget(SDelButton);
    toolbar->addSpacing(kPanelGap);
    toolbar->addWidget(FilePanel);
    toolbar->addStretch();

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(Image1, 1);
    right->addWidget(FrGroup);
    auto* body = new QHBoxLayout;
    body->setSpacing(3);
    body->addWidget(StringGrid1);
    body->addLayout(right, 1);
    auto* tabLayout = new QVBoxLayout(tabArea_);
    tabLayout->setContentsMargins(2, 0, 2, 2);
    tabLayout->setSpacing(2);
    tabLayout->addWidget(TabControl1);
    tabLayout->addLayout(body, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addWidget(tabArea_, 1);
}

// Tab and Shift+Tab go from control to control in the window's order, the arrows move inside
// the grid; Ctrl+Tab and Ctrl+Shift+Tab change the table; the close keys close the editor as its
// close button does.
void TEditTabForm::BuildKeys() {
    StringGrid1->setTabKeyNavigation(false);
    FrScrollBar->setFocusPolicy(Qt::StrongFocus);
    QWidget* order[] = {SNewButton,   SInsButton,    SDelButton,   TabControl1, StringGrid1,
                        SelLowButton, SelGrowButton, SelNotButton, FrScrollBar};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    auto key = [this](const QList<QKeySequence>& keys, auto slot) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key({QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [this] { StepTab(1); });
    key({QKeySequence(Qt::CTRL | Qt::Key_Backtab),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
        [this] { StepTab(-1); });
    key(QKeySequence::keyBindings(QKeySequence::Close), [this] { close(); });
}

void TEditTabForm::StepTab(int by) {
    const int count = TabControl1->count();
    if (count > 1) TabControl1->setCurrentIndex((TabControl1->currentIndex() + by + count) % count);
}

TEditTabForm::~TEditTabForm() = default;

// Keeps a pointer to tables without owning them, so they must outlive their use here. The tabs are
// not touched: they are filled by opening, so the call belongs before the window is shown.
void TEditTabForm::SetTables(const QString& fileCaption, FDATA& tables) {
    tables_ = &tables;
    // A long path is shortened in its middle, so that its start and the file name stay in
    // sight; the whole of it is the panel's tooltip.
    const int room = FilePanel->contentsRect().width() - 2 * FilePanel->margin() - 4;
    FilePanel->setText(FilePanel->fontMetrics().elidedText(fileCaption, Qt::ElideMiddle, room));
    FilePanel->setToolTip(fileCaption);
    FilePanel->setAccessibleName(fileCaption);
}

FORMA* TEditTabForm::EditedForm() {
    if (tables_ == nullptr || current_ < 0 || current_ >= tables_->Count()) return nullptr;
    return &tables_->Form(current_);
}

void TEditTabForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) Opening();
}

void TEditTabForm::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        // The model was given the graph's address by refresh, so it lets go of it before the graph
        // is dropped.
        model_->SetTable(nullptr, nullptr);
        Image1->DropGraph();
    }
    QDialog::hideEvent(event);
}

void TEditTabForm::keyPressEvent(QKeyEvent* event) {
    // The editor has no Cancel: Escape does not close it, only the close button does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TEditTabForm::Opening() {
    Image1->NewGraph();
    {
        const QSignalBlocker block(TabControl1);
        while (TabControl1->count() > 0) TabControl1->removeTab(0);
        const int count = tables_ != nullptr ? tables_->Count() : 0;
        for (int i = 0; i < count; ++i) {
            const QString title = QString::fromStdString(DisplayText(tables_->Form(i).Title()));
            TabControl1->addTab(TabCaption(title));
            TabControl1->setTabTextColor(i, Qt::blue);
            TabControl1->setTabToolTip(i, title);
            // A table without a title is read by its channel.
            TabControl1->setAccessibleTabName(
                i, title.isEmpty() ? QString("Канал %1").arg(i + 1) : title);
        }
        TabControl1->setCurrentIndex(0);
    }
    current_ = 0;
    Image1->Graph().Reset();
    Refresh();
    SetCurrentRecord(0);
    ShowRecordLevel(std::max(0, CurrentRecord()));
    // Each opening starts in the records.
    StringGrid1->setFocus(Qt::OtherFocusReason);
}

QString TEditTabForm::TabCaption(const QString& title) const {
    // A long title is cut short with an ellipsis, so that one tab never fills the strip; "&"
    // shows as typed instead of marking a shortcut letter.
    QString shown = TabControl1->fontMetrics().elidedText(title, Qt::ElideRight, kTabCaptionWidth);
    return shown.replace('&', QStringLiteral("&&"));
}

void TEditTabForm::TabChanged(int index) {
    if (!Image1->HasGraph() || index < 0) return;
    current_ = index;
    Image1->Graph().Reset();
    Refresh();
    SetCurrentRecord(0);
}

void TEditTabForm::Refresh() {
    if (!Image1->HasGraph()) return;
    VGRAF& graph = Image1->Graph();
    FORMA* form = EditedForm();
    if (form == nullptr) {
        Image1->hide();
        FrGroup->hide();
        model_->SetTable(nullptr, nullptr);
        return;
    }
    const QModelIndex keep = StringGrid1->currentIndex();
    const int keepRow = keep.row();
    const int keepColumn = keep.column();
    graph.LoadTable(*form);
    const QString title = QString::fromStdString(DisplayText(form->Title()));
    StringGrid1->setAccessibleName(QString("Записи таблицы канала %1").arg(current_ + 1) +
                                   (title.isEmpty() ? QString() : ": «" + title + "»"));
    if (graph.Valid()) {
        graph.Redraw();
        Image1->update();
        UpdateBottomBar();
    } else {
        // Instead of the picture, why there is none: what keeps the table from converting.
        Image1->ShowReason(QString::fromStdString(NoGraphReason(*form, current_ + 1)));
        FrGroup->hide();
    }
    model_->SetTable(form, &graph);
    if (keepRow >= 0) SetCurrentCell(keepRow, keepColumn);
}

void TEditTabForm::DescribeGraph() {
    const FORMA* form = EditedForm();
    const VGRAF& graph = Image1->Graph();
    if (form == nullptr || !graph.Valid() || graph.SampleCount() == 0) {
        Image1->setAccessibleDescription(QString());
        return;
    }
    std::int32_t low = graph.Sample(0);
    std::int32_t high = low;
    for (int i = 1; i < graph.SampleCount(); ++i) {
        low = std::min(low, graph.Sample(i));
        high = std::max(high, graph.Sample(i));
    }
    QString text = QString("%1: уровень 0…%2 см, объём %3…%4 л")
                       .arg(QString::fromStdString(DisplayText(form->Title())))
                       .arg(graph.SampleCount() - 1)
                       .arg(low)
                       .arg(high);
    if (graph.Zoomed() && graph.Length() > 0) {
        text += QString("; показано %1…%2 см")
                    .arg(static_cast<int>(graph.First()))
                    .arg(static_cast<int>(graph.Last()));
    }
    if (Image1->accessibleDescription() != text) Image1->setAccessibleDescription(text);
}

void TEditTabForm::UpdateBottomBar() {
    VGRAF& graph = Image1->Graph();
    DescribeGraph();
    FrGroup->show();
    const bool zoomed = graph.Zoomed();
    if (zoomed) {
        const QSignalBlocker block(FrScrollBar);
        FrScrollBar->setRange(0, std::max(0, graph.SampleCount() - 1));
        FrScrollBar->setValue(graph.ScrollPosition());
        FrScrollBar->setSingleStep(std::max(1, graph.ScrollStep()));
        FrScrollBar->setPageStep(std::max(1, static_cast<int>(graph.Length())));
    }
    SelNotButton->setVisible(zoomed);
    SelGrowButton->setVisible(zoomed);
    FrScrollBar->setVisible(zoomed);
}

int TEditTabForm::CurrentRecord() const {
    return StringGrid1->currentIndex().row();
}

void TEditTabForm::SetCurrentRecord(int record) {
    SetCurrentCell(record, StringGrid1->currentIndex().column());
}

void TEditTabForm::SetCurrentCell(int record, int column) {
    const int rows = model_->rowCount();
    if (rows == 0) return;
    record = std::clamp(record, 0, rows - 1);
    // The fixed level column cannot hold the current cell.
    if (column < 0 || column > RecordModel::kDdv ||
        (column == RecordModel::kLevel && model_->LevelsFixed())) {
        column = model_->LevelsFixed() ? RecordModel::kVolume : RecordModel::kLevel;
    }
    StringGrid1->setCurrentIndex(model_->index(record, column));
}

void TEditTabForm::FollowCursor() {
    const FORMA* form = EditedForm();
    if (form == nullptr || form->Rows() == 0) return;
    const int cursor = Image1->Graph().Cursor();
    if (cursor == -1) return;
    // The cursor counts points of the table, one per 10 mm; the level column has the kind's units.
    const FormKind* kind = KindInfo(form->Kind());
    const long double wanted =
        static_cast<long double>(cursor) * 10.0L *
        static_cast<long double>(kind != nullptr ? kind->levelUnitsPerMm : 1);
    auto reaches = [&](int i) {
        const auto level = ParseDecimal(form->Level(i));
        return level && *level >= wanted;
    };
    int record = form->Rows() - 1;
    // Generated levels are 10 mm apart, so the record at the cursor's index is the one sought
    // when it reaches the level and the one before it does not: no walk through the records.
    const int guess = std::min(cursor, form->Rows() - 1);
    if (form->Generated() && guess >= 0 && reaches(guess) && (guess == 0 || !reaches(guess - 1))) {
        record = guess;
    } else {
        for (int i = 0; i < form->Rows(); ++i) {
            if (reaches(i)) {
                record = i;
                break;
            }
        }
    }
    {
        // The readout stays on the graph's cursor, not on the record's own level.
        readoutFollows_ = false;
        SetCurrentRecord(record);
        readoutFollows_ = true;
    }
    ShowReadout(cursor);

    // Rows that do not all fit put the current one in the middle of the grid.
    const int rowHeight = StringGrid1->verticalHeader()->defaultSectionSize();
    const int visible = std::max(1, StringGrid1->viewport()->height() / rowHeight);
    if (form->Rows() > visible) {
        StringGrid1->verticalScrollBar()->setValue(std::max(0, record - visible / 2));
    }
}

void TEditTabForm::EditCell() {
    FORMA* form = EditedForm();
    const QModelIndex cell = StringGrid1->currentIndex();
    if (form == nullptr || !cell.isValid() || !model_->Editable(cell.column())) return;
    const int record = cell.row();
    const bool level = cell.column() == RecordModel::kLevel;
    std::string text = level ? form->Level(record) : form->Volume(record);
    // Only what the form file gives back as it stands: a cell that a save and a read would turn
    // into something else ("-5" into 5, "12 345" into two records) is refused here.
    const int kind = form->Kind();
    const FormColumn column = level ? FormColumn::Level : FormColumn::Volume;
    const CellCheck takes = [&](const std::string& typed, const QString& asTyped) {
        std::optional<std::string> cellText = TypedCell(kind, column, record, typed);
        if (!cellText) {
            // The refusal quotes what was typed, also what code page 1251 lacks ("０").
            CurrentPrompt().MessageDetailed(
                {"Значение «" + PrintableText(asTyped.toStdString()) + "» не подходит для ячейки",
                 CellRefusal(kind, column, record, typed) + "."});
        }
        return cellText;
    };
    if (!EditOverCell(editBox_, StringGrid1, record, cell.column(), text, takes)) return;
    if (level) {
        form->SetLevel(record, text);
    } else {
        form->SetVolume(record, text);
    }
    Refresh();
}

void TEditTabForm::NewRecord() {
    FORMA* form = EditedForm();
    if (form == nullptr) return;
    form->AppendRow("0", "0");
    Refresh();
    SetCurrentRecord(form->Rows() - 1);
}

void TEditTabForm::InsertRecord() {
    FORMA* form = EditedForm();
    if (form == nullptr) return;
    form->InsertRow(std::max(0, CurrentRecord()), "0", "0");
    Refresh();
}

void TEditTabForm::DeleteRecord() {
    FORMA* form = EditedForm();
    if (form == nullptr || CurrentRecord() < 0) return;
    if (form->DeleteRow(CurrentRecord())) Refresh();
}

void TEditTabForm::GraphPressed(QPoint at) {
    if (Image1->HasGraph()) Image1->Graph().BeginSelection(at.x(), at.y());
}

void TEditTabForm::GraphMoved(QPoint at, Qt::MouseButtons buttons) {
    if (!Image1->HasGraph()) return;
    VGRAF& graph = Image1->Graph();
    if (buttons & Qt::LeftButton) {
        graph.DragSelection(at.x(), at.y());
        Image1->update();
    }
    ShowReadout(graph.IndexAt(at.x()));
}

void TEditTabForm::ShowReadout(int index) {
    const QString text = index < 0 ? QString() : QString("L = %1").arg(index);
    FrDia->setText(text);
    FrDia->setAccessibleName("Курсор " + text);
}

void TEditTabForm::ShowRecordLevel(int record) {
    const FORMA* form = EditedForm();
    if (form == nullptr || record < 0 || record >= form->Rows()) return;
    const FormKind* kind = KindInfo(form->Kind());
    const auto level = ParseDecimal(form->Level(record));
    if (!level) return;
    // The graph's points are 10 mm apart; the level column has the kind's units.
    const long double mm =
        *level / static_cast<long double>(kind != nullptr ? kind->levelUnitsPerMm : 1);
    if (mm < 0 || mm > 10.0L * kMaxTablePoints) return;
    ShowReadout(static_cast<int>(mm / 10.0L));
}

void TEditTabForm::GraphReleased(QPoint at) {
    if (!Image1->HasGraph()) return;
    Image1->Graph().EndSelection(at.x(), at.y());
    Image1->update();
    UpdateBottomBar();
    FollowCursor();
}

void TEditTabForm::GraphButton(void (VGRAF::*op)()) {
    if (!Image1->HasGraph()) return;
    (Image1->Graph().*op)();
    Image1->update();
    UpdateBottomBar();
}

void TEditTabForm::Scrolled(int position) {
    if (!Image1->HasGraph()) return;
    Image1->Graph().ScrollTo(position);
    Image1->update();
    DescribeGraph();
    FollowCursor();
}

bool TEditTabForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditCell();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zemtab::ui
