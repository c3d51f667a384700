#include "loader/ui/ChanForm.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>

namespace zemtab::ui {

TChanForm::TChanForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      link_(
          [this](sork::PCI&, sork::KMASTER&) {
              if (apply_) apply_();
          },
          [this](const std::string& text) { AddTraffic(text); }),
      Memo1(new QPlainTextEdit(this)) {
    setObjectName("ChanForm");
    setWindowTitle("Traffic");
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(428, 545);
    move(0, 13);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setGeometry(8, 8, 401, 505);
    // The caption stays the window's own; a listener hears what it holds.
    setAccessibleName("Обмен");
    Memo1->setAccessibleName("Обмен с Ортаной");
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TChanForm::OpenLink(const sork::LineChoice& line, std::int32_t timeoutMs, bool tracing) {
    link_.Channel().SetNetWait(sork::NetWaitOf(timeoutMs));
    link_.Channel().Configure(line);
    link_.Master().Setup(&link_.Channel(), timeoutMs, tracing);
    // The window names the line its traffic crosses.
    const QString title = "Traffic: " + QString::fromStdString(link_.LineName());
    if (QThread::currentThread() == thread())
        setWindowTitle(title);
    else
        QMetaObject::invokeMethod(
            this, [this, title] { setWindowTitle(title); }, Qt::QueuedConnection);
}

void TChanForm::OpenLink() {
    link_.OpenLink();
}

void TChanForm::CloseLink() {
    link_.CloseLink();
}

bool TChanForm::Transaction(LinkMode mode, std::uint8_t code, std::uint8_t address,
                            const std::uint8_t* bytes, std::uint32_t length,
                            std::uint8_t direction) {
    return link_.Transaction(mode, code, address, bytes, length, direction);
}

void TChanForm::AddTraffic(const std::string& text) {
    const QString line = QString::fromStdString(text);
    if (QThread::currentThread() == thread()) {
        AddLine(line);
        return;
    }
    // Queued in order behind the lines before it, ahead of the operation's end.
    QMetaObject::invokeMethod(
        this, [this, line] { AddLine(line); }, Qt::QueuedConnection);
}

void TChanForm::AddLine(const QString& line) {
    if (lines_ >= kTrafficLines) {
        Memo1->clear();
        lines_ = 0;
        return;
    }
    // A traffic record ends with a blank after its last byte; the memo shows it as it is.
    if (lines_ == 0) {
        Memo1->setPlainText(line);
    } else {
        // appendPlainText drops an empty line; an empty traffic line still counts as one.
        QTextCursor end(Memo1->document());
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        end.insertText(line);
    }
    // The newest line in sight, from its start.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->moveCursor(QTextCursor::StartOfLine);
    ++lines_;
}

QString TChanForm::TrafficText() const {
    return Memo1->toPlainText();
}

void TChanForm::closeEvent(QCloseEvent* event) {
    // The window has no close button; it goes with the program.
    event->ignore();
}

}  // namespace zemtab::ui
