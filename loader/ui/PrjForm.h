// TPrjForm: the main window. It owns the one project for the whole run and gives every project
// and unit command: the menu, the toolbar, the grid of tables (TabGrid) and the two status bars.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "loader/data/Eprj.h"
#include "loader/data/Grouptab.h"
#include "loader/report/Record.h"
#include "loader/ui/Background.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class QToolBar;

namespace zemtab {
struct JournalEntry;
class GROUPTAB;
class Prompt;
class SLINK;
}  // namespace zemtab

namespace zemtab::ui {

// What a unit operation's journal lines say beyond the operation itself.
struct UnitJournalNote {
    // The operation's name in the journal; by default by its code.
    const char* operation = nullptr;
    std::string file;         // the project file's whole path
    std::string backup;       // the backup taken before a write
    std::string restoreHint;  // how to undo a write cut off half-way
    std::string version;      // the unit's version as known before the operation
    bool unsaved = false;     // the tables were edited since the file was read or saved
    // Completes the end line from the finished operation.
    std::function<void(JournalEntry&, const SLINK&)> complete;
};

class ProjectModel;
class TCfgForm;
class TChanForm;
class TEditDlg;
class TEditTabForm;
class TImportDlg;

inline constexpr const char* kMainCaption = "Zemtab 1.03";
inline constexpr const char* kFormFilter = "Формы (fs, fs1, fs2, f1)|*.FS*;*.F1";
// "Чтение из формы" reads spreadsheet tables as well.
inline constexpr const char* kReadFilter =
    "Формы (fs, fs1, fs2, f1)|*.FS*;*.F1|Таблицы CSV|*.csv;*.CSV";
inline constexpr const char* kReportFilter = "Отчёт PDF|*.pdf";
// The lock-out after a unit operation.
inline constexpr int kLockOutMs = 1000;

class TPrjForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TPrjForm(QWidget* parent = nullptr);
    ~TPrjForm() override;

    // The windows created after this one, in the start-up order.
    void SetWindows(TEditTabForm& editor, TEditDlg& editBox, TImportDlg& importer,
                    TChanForm& traffic, TCfgForm& settings);

    EPROJECT& Project() { return project_; }
    // The project view read anew: grid, marks, enabling, the project name; the selection on the
    // row of the given table (the last one when there are fewer).
    void Refresh(int selectTable = 0);
    bool Busy() const { return busy_; }

    // The commands, as the menu and the toolbar give them.
    void NewProject();
    void ReadForm();
    // A form file or a CSV table read as "Чтение из формы" reads the one chosen (zemtab FILE).
    void OpenForm(const std::string& path);
    bool WriteForm();
    void ReadUnit();
    void WriteUnit();
    void DeleteUnit();
    void CompareUnit();
    // The calibration record of the project as PDF, to a file the operator names.
    void WriteReport();
    void NewTable();
    void InsertTable();
    void DeleteTable();
    void CopyTable();
    void PasteTable();
    void CheckTables();
    void LinkSettingsDialog();
    void ChooseFormsFolder();
    // Title editing over the title cell of the grid's row (table row - 1 is row's model row).
    void EditTitle(int modelRow);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* MakeAction(const char* name, const char* text, const char* tip,
                        void (TPrjForm::*command)());
    void BuildMenu();
    void BuildToolbar();
    void BuildGrid();
    void BuildStatusBars();

    // Runs a command, showing an error it raises in a message box.
    void Guarded(const std::function<void()>& command);
    // False when the command must stop.
    bool SavePrompt();
    int SelectedTable() const;
    // What a question about a table names below its text: the channel and the title.
    std::string TableDetail(int table) const;
    // The unit operation: nothing while the lock-out runs; else the device operation with the
    // busy display, its journal line, then after(succeeded), the lock-out and the port closed.
    // compare: a read journalled as a compare. False when ignored.
    // note: what the journal says beyond the operation itself.
    bool UnitOperation(std::uint8_t operation, GROUPTAB* group, const char* busyText,
                       const std::function<void(bool)>& after, const UnitJournalNote& note = {});
    // The operation's start line (start) or end line in the journal; a journal that cannot be
    // written is a line in the traffic window.
    void RecordInJournal(const SLINK& link, std::uint8_t operation, const GROUPTAB* group,
                         const UnitJournalNote& note, const std::string& id, bool start);
    // Reads the unit's tables and keeps them as a form file before a write; false when the write
    // must not start (the operator has been told why and how to write without a backup).
    bool TakeBackup(UnitJournalNote& write);
    // The backup setting, in the program's INI file beside the settings file.
    std::string IniPath() const;
    void LoadBackupSetting();
    void SaveBackupSetting();
    void SetCommandsEnabled(bool enabled);
    void FitProjectName();

    EPROJECT project_;
    // The unit the project's tables were last read from, and those tables: a record of them while
    // the project holds them unchanged names the unit.
    std::optional<RecordUnit> readFrom_;
    GROUPTAB readTables_;
    ProjectModel* model_ = nullptr;
    BlockProgress progress_;
    bool busy_ = false;
    bool pasteEnabled_ = false;
    // Closing was asked for during a unit operation and the operator stopped it: the window
    // closes when it has ended.
    bool closeAfterStop_ = false;

    TEditTabForm* editor_ = nullptr;
    TEditDlg* editBox_ = nullptr;
    TImportDlg* importer_ = nullptr;
    TChanForm* traffic_ = nullptr;
    TCfgForm* settings_ = nullptr;

    QTimer* Timer1;
    QTableView* TabGrid = nullptr;
    QStatusBar* ProjBar = nullptr;
    QLabel* ProjPanel0 = nullptr;
    QLabel* ProjPanel1 = nullptr;
    QStatusBar* UnitBar = nullptr;
    QLabel* UnitPanel0 = nullptr;
    QLabel* UnitPanel1 = nullptr;
    QLabel* UnitPanel2 = nullptr;
    QProgressBar* BlockBar = nullptr;
    // Beside the progress bar while a unit operation runs: stops it after the byte on the line.
    QPushButton* StopButton = nullptr;
    QToolBar* ToolBar1 = nullptr;

    QMenu* NPrj = nullptr;
    QMenu* NForm = nullptr;
    QMenu* NUnit = nullptr;
    QMenu* NTab = nullptr;
    QMenu* NParam = nullptr;
    QMenu* NHelp = nullptr;
    QAction* NPrjNew = nullptr;
    QAction* NFormRead = nullptr;
    QAction* NFormWrite = nullptr;
    QAction* NUnitRead = nullptr;
    QAction* NUnitWrite = nullptr;
    QAction* NUnitDelete = nullptr;
    QAction* NUnitCompare = nullptr;
    QAction* NBackup = nullptr;
    QAction* NReport = nullptr;
    QAction* NExit = nullptr;
    QAction* NTabNew = nullptr;
    QAction* NTabInsert = nullptr;
    QAction* NTabDelete = nullptr;
    QAction* NTabCopy = nullptr;
    QAction* NTabPaste = nullptr;
    QAction* NTabEdit = nullptr;
    QAction* NLink = nullptr;
    QAction* Nfolder = nullptr;
};

}  // namespace zemtab::ui
