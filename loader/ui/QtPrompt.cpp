#include "loader/ui/QtPrompt.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace zemtab::ui {

namespace {

QString qt(const std::string& s) {
    return QString::fromStdString(s);
}

// Runs f on the application's thread, waiting for it when called from another thread (a device
// operation's worker): widgets live on that thread alone.
template <typename F>
auto onWindowThread(F f) -> decltype(f()) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) return f();
    if constexpr (std::is_void_v<decltype(f())>) {
        QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
    } else {
        decltype(f()) result{};
        QMetaObject::invokeMethod(
            app, [&result, &f] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// The widest a box grows for the lines of its detail before they wrap.
constexpr int kMaxDetailWidth = 480;

// The detail below a box's text, the box wide enough for its longest line (up to a limit): a box
// sized for a short text alone would break a device's path or a table's title into pieces.
void setDetail(QMessageBox& box, const std::string& detail) {
    if (detail.empty()) return;
    const QString text = qt(detail);
    box.setInformativeText(text);
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, box.fontMetrics().horizontalAdvance(line));
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(std::min(widest, kMaxDetailWidth) + 60, 0,
                                      QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// The box keeps the application's title as its caption, which tells a listener nothing: it is
// read by its text, and its detail as the description.
void nameBox(QMessageBox& box, const std::string& text, const std::string& detail) {
    box.setAccessibleName(qt(text));
    box.setAccessibleDescription(qt(detail));
    // The question mark beside a question is read as what it is.
    if (auto* icon = box.findChild<QLabel*>("qt_msgboxex_icon_label"))
        icon->setAccessibleName(box.icon() == QMessageBox::Question ? "Вопрос" : "Сообщение");
}

// Qt's file dialog leaves the frame around its list of files unnamed.
void nameFileDialog(QFileDialog& dialog) {
    if (auto* files = dialog.findChild<QFrame*>("frame")) files->setAccessibleName("Файлы");
}

// A save dialog that settles the name the file is written under before it closes: the question
// about replacing an existing file is asked for that name, and No keeps the dialog open with the
// file untouched.
class SaveDialog final : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const QString& title, const QString& folder,
               std::function<std::string(const std::string&)> finalName)
        : QFileDialog(parent, title, folder), finalName_(std::move(finalName)) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // The question below takes the place of the dialog's own, and a platform's dialog
        // would ask its own for the typed name.
        setOption(QFileDialog::DontConfirmOverwrite);
        setOption(QFileDialog::DontUseNativeDialog);
        nameFileDialog(*this);
    }

    const std::string& Chosen() const { return chosen_; }

    void accept() override {
        const QStringList files = selectedFiles();
        // A folder typed is opened by the dialog itself.
        if (files.isEmpty() || QFileInfo(files.front()).isDir()) {
            QFileDialog::accept();
            return;
        }
        const std::string path = finalName_(files.front().toStdString());
        if (QFileInfo::exists(qt(path))) {
            QMessageBox box(QMessageBox::Question, kApplicationTitle, kReplaceFile,
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setDefaultButton(QMessageBox::No);
            setDetail(box, path);
            nameBox(box, kReplaceFile, path);
            if (box.exec() != QMessageBox::Yes) return;
        }
        chosen_ = path;
        QFileDialog::accept();
    }

private:
    std::function<std::string(const std::string&)> finalName_;
    std::string chosen_;
};

}  // namespace

void HintNextFileDialog(Prompt& prompt, const FileDialogHint& hint) {
    if (auto* hints = dynamic_cast<FileDialogHints*>(&prompt)) hints->NextFileDialog(hint);
}

std::string QtFilter(const std::string& filter) {
    std::string out;
    std::size_t at = 0;
    while (at < filter.size()) {
        const std::size_t bar = filter.find('|', at);
        const std::string description =
            filter.substr(at, bar == std::string::npos ? bar : bar - at);
        std::string patterns;
        if (bar != std::string::npos) {
            const std::size_t next = filter.find('|', bar + 1);
            patterns = filter.substr(bar + 1, next == std::string::npos ? next : next - bar - 1);
            at = next == std::string::npos ? filter.size() : next + 1;
        } else {
            at = filter.size();
        }
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (!out.empty()) out += ";;";
        out.append(description).append(" (").append(patterns).append(")");
    }
    return out;
}

void QtPrompt::Message(const std::string& text) {
    MessageDetailed({text, {}});
}

PromptAnswer QtPrompt::Confirm(const std::string& text, PromptButtons buttons) {
    return ConfirmDetailed({text, {}}, buttons);
}

void QtPrompt::MessageDetailed(const DetailedText& m) {
    onWindowThread([this, &m] { ShowMessage(m); });
}

PromptAnswer QtPrompt::ConfirmDetailed(const DetailedText& m, PromptButtons buttons) {
    return onWindowThread([this, &m, buttons] { return AskConfirm(m, buttons); });
}

std::string QtPrompt::ChooseFile(const std::string& title, const std::string& filter,
                                 bool forSaving) {
    return onWindowThread(
        [this, &title, &filter, forSaving] { return RunFileDialog(title, filter, forSaving); });
}

void QtPrompt::ShowMessage(const DetailedText& m) {
    QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, qt(m.text), QMessageBox::Ok, parent_);
    setDetail(box, m.detail);
    nameBox(box, m.text, m.detail);
    box.exec();
}

PromptAnswer QtPrompt::AskConfirm(const DetailedText& m, PromptButtons buttons) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
        case PromptButtons::Ok: set = QMessageBox::Ok; break;
        case PromptButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
        case PromptButtons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case PromptButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    QMessageBox box(QMessageBox::Question, kApplicationTitle, qt(m.text), set, parent_);
    setDetail(box, m.detail);
    nameBox(box, m.text, m.detail);
    switch (box.exec()) {
        case QMessageBox::Ok: return PromptAnswer::Ok;
        case QMessageBox::Yes: return PromptAnswer::Yes;
        case QMessageBox::No: return PromptAnswer::No;
        default: return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}

std::string QtPrompt::RunFileDialog(const std::string& title, const std::string& filter,
                                    bool forSaving) {
    const FileDialogHint hint = hint_;
    hint_ = {};
    if (forSaving && hint.finalName && !hint.chooseFolder) {
        SaveDialog dialog(parent_, qt(title), qt(hint.folder), hint.finalName);
        if (!filter.empty()) dialog.setNameFilter(qt(QtFilter(filter)));
        if (!hint.name.empty()) dialog.selectFile(qt(hint.name));
        if (dialog.exec() != QDialog::Accepted) return {};
        return dialog.Chosen();
    }
    QFileDialog dialog(parent_, qt(title), qt(hint.folder));
    nameFileDialog(dialog);
    if (hint.chooseFolder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!filter.empty()) dialog.setNameFilter(qt(QtFilter(filter)));
        if (!hint.name.empty()) dialog.selectFile(qt(hint.name));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    std::string chosen = dialog.selectedFiles().front().toStdString();
    if (hint.chooseFolder && (chosen.empty() || chosen.back() != '/')) chosen += '/';
    return chosen;
}

}  // namespace zemtab::ui
