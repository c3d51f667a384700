#include "loader/ui/ImportDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "loader/data/Convert.h"
#include "loader/data/FormFile.h"
#include "loader/data/Prompt.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/EditTabForm.h"
#include "loader/ui/ProjectModel.h"
#include "loader/ui/QtPrompt.h"

namespace zemtab::ui {

namespace {

constexpr const char* kSaveFilter = "fs, fs1, fs2, f1|*.fs*;*.f1";

QPushButton* sideButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // The width is provisional: the constructor gives the four buttons a common one once their
    // texts are known. The height stays 25.
    b->setFixedSize(97, 25);
    // Enter belongs to the list (title editing), never to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

TImportDlg::TImportDlg(TEditTabForm& editor, TEditDlg& editBox, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      editor_(editor),
      editBox_(editBox) {
    setObjectName("TImportDlg");
    setWindowTitle("Редактор формы");
    // The form's size is the smallest; the list takes what the dialog grows by.
    setMinimumSize(482, 384);
    resize(482, 384);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    TabGrid = new QTableView(this);
    TabGrid->setObjectName("TabGrid");
    TabGrid->setMinimumSize(345, 326);
    TabGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    model_ = new ProjectModel(project_, this);
    TabGrid->setModel(model_);
    // The list shows the channel, the check mark and the title of the project's grid.
    TabGrid->setColumnHidden(kColLevel, true);
    TabGrid->setColumnHidden(kColVolume, true);
    TabGrid->verticalHeader()->hide();
    TabGrid->verticalHeader()->setMinimumSectionSize(18);
    TabGrid->verticalHeader()->setDefaultSectionSize(18);
    TabGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TabGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TabGrid->horizontalHeader()->setHighlightSections(false);
    TabGrid->setColumnWidth(kColChannel, 41);
    TabGrid->setColumnWidth(kColCheck, 73);
    TabGrid->setColumnWidth(kColTitle, 223);
    TabGrid->horizontalHeader()->setStretchLastSection(true);
    TabGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TabGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TabGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TabGrid->setWordWrap(false);
    // The arrows move inside the list; Tab goes on to the buttons.
    TabGrid->setTabKeyNavigation(false);
    TabGrid->setAccessibleName("Таблицы файла-формы");
    TabGrid->installEventFilter(this);
    connect(TabGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == kColTitle) EditTitle(index.row());
    });

    // Each button has its letter; no two share a key of either keyboard layout (Cyrillic "С"
    // lies on Latin "C").
    EditButton = sideButton(this, "EditButton", "&Редактор таблиц");
    SaveButton = sideButton(this, "SaveButton", "Сохранить &форму");
    OkButton = sideButton(this, "OkButton", "&OK");
    CancelButton = sideButton(this, "CancelButton", "&Cancel");
    // 97 px wide, or as wide as the desktop's font needs for the longest text, within the room the
    // dialog has beside the list.
    int width = 97;
    for (QPushButton* b : {EditButton, SaveButton, OkButton, CancelButton}) {
        width = std::max(width, b->sizeHint().width());
    }
    for (QPushButton* b : {EditButton, SaveButton, OkButton, CancelButton}) {
        b->setFixedWidth(std::min(width, 113));
    }
    connect(EditButton, &QPushButton::clicked, this, &TImportDlg::OpenEditor);
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveForm(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { Finish(QDialog::Accepted); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Finish(QDialog::Rejected); });

    auto* side = new QVBoxLayout;
    side->setSpacing(8);
    side->addWidget(EditButton);
    side->addWidget(SaveButton);
    side->addWidget(OkButton);
    side->addWidget(CancelButton);
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(8);
    layout->addWidget(TabGrid, 1);
    layout->addLayout(side);
    setTabOrder(TabGrid, EditButton);
    setTabOrder(EditButton, SaveButton);
    setTabOrder(SaveButton, OkButton);
    setTabOrder(OkButton, CancelButton);
}

bool TImportDlg::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) Refresh();
    return QDialog::event(event);
}

void TImportDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        Refresh();
        // Each opening starts in the list, whatever had the focus when it last closed.
        TabGrid->setFocus(Qt::OtherFocusReason);
    }
}

void TImportDlg::Refresh() {
    setWindowTitle("Импорт " + QString::fromStdString(project_.Name()));
    project_.Check();
    model_->Reload();
    if (project_.Count() > 0) TabGrid->setCurrentIndex(model_->index(0, kColTitle));
    bool allConvert = true;
    for (int i = 0; i < project_.Count(); ++i) allConvert = allConvert && project_.Converted(i);
    OkButton->setEnabled(allConvert);
    TabGrid->show();
}

void TImportDlg::reject() {
    // Escape and the window manager's close end the dialog as Cancel does.
    Finish(QDialog::Rejected);
}

void TImportDlg::EditTitle(int row) {
    if (row < 0 || row >= project_.Count()) return;
    std::string title = project_.Title(row);
    if (EditOverCell(editBox_, TabGrid, row, kColTitle, title)) project_.SetTitle(row, title);
    Refresh();
}

void TImportDlg::OpenEditor() {
    FDATA copy;
    project_.CopyOut(copy);
    editor_.SetTables(QString::fromStdString(project_.Name()), copy);
    editor_.exec();
    project_.AcceptEdited(copy);
    Refresh();
}

bool TImportDlg::SaveForm() {
    const std::filesystem::path proposed(project_.Name());
    // The hint applies to the next file dialog, so it must stay directly before ChooseFile. It
    // proposes the project's name and its folder, and turns a typed name into a form path that
    // depends on the project's forms.
    HintNextFileDialog(CurrentPrompt(), {proposed.parent_path().string(), proposed.string(), false,
                                         [this](const std::string& typed) {
                                             return FormFilePath(project_.Forms(), typed);
                                         }});
    std::string path = CurrentPrompt().ChooseFile("", kSaveFilter, true);
    // No path means no file was chosen; finish then keeps the dialog open.
    if (path.empty()) return false;
    return project_.Save(path);
}

void TImportDlg::Finish(int result) {
    if (project_.Modified()) {
        switch (CurrentPrompt().Confirm("Сохранить форму?", PromptButtons::YesNoCancel)) {
            case PromptAnswer::Yes:
                if (!SaveForm()) return;
                break;
            case PromptAnswer::No: break;
            default: return;
        }
    }
    done(result);
}

bool TImportDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TabGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditTitle(TabGrid->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zemtab::ui
