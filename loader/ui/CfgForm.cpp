/*
 * Shows the channel settings dialog and turns its fields into stored settings and an opened link.
 * Opening fills the fields from settings_ and choices_ at each showing. Switching ports moves the
 * device text between the field and typed_, which holds one draft per port, so several ports can
 * be edited before OK. OKButtonClick checks the fields first and only then writes both stores,
 * opens the link through ApplyLink and closes. Cancelling leaves the stores alone, and the next
 * Opening overwrites the drafts.
 */
#include "loader/ui/CfgForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <chrono>
#include <optional>

#include "loader/data/Text1251.h"
#include "loader/ui/ChanForm.h"
#include "protocol/NetLine.h"
#include "protocol/Pci.h"
#include "protocol/PortName.h"
#include "protocol/SerialDevices.h"
#include "protocol/WholeNumber.h"

namespace zemtab::ui {

namespace {

constexpr int kClientWidth = 317;
// The form's 161 pixels, the device field with its note below the port, and the byte wait's
// field below the time-out.
constexpr int kClientHeight = 161 + 62 + 42;
constexpr int kFieldWidth = 200;

// Doubles as a marker: the edit handler of DeviceBox compares the note with this text to recognise
// an address error, so both places have to use the same constant.
constexpr const char* kBadAddress = "адрес: socket://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ";

// The byte wait's text: empty (or blanks) is the channel's own wait, 0; digits in the range are
// that wait; anything else is no byte wait (nullopt).
std::optional<std::int32_t> ParseByteWait(const QString& text) {
    // Blanks are trimmed before the test for empty. Callers have to test the optional and not the
    // number, since 0 is a valid answer.
    const std::string typed = text.trimmed().toStdString();
    if (typed.empty()) return 0;
    const auto ms = sork::ParseWholeNumber(typed, sork::NumberForm::Digits, sork::kMinByteWaitMs,
                                           sork::kMaxByteWaitMs);
    if (!ms) return std::nullopt;
    return static_cast<std::int32_t>(*ms);
}

}  // namespace

// Builds the widgets, then loads both stores and fills the port list; the device, time-out and
// byte wait fields stay empty until Opening runs. choices_ takes its path from settings_.Path(),
// so settings_ has to be constructed before it.
TCfgForm::TCfgForm(TChanForm& traffic, const std::string& programPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      traffic_(traffic),
      settings_(programPath),
      choices_(LinkSettings::IniPath(settings_.Path())),
      PortLabel(new QLabel("порт", this)),
      NameBox(new QComboBox(this)),
      DeviceLabel(new QLabel("устройство", this)),
      DeviceBox(new QComboBox(this)),
      DeviceNote(new QLabel(this)),
      TOLabel(new QLabel("Время ожидания ответа, мс", this)),
      TOEdit(new QLineEdit(this)),
      TORangeLabel(new QLabel(this)),
      ByteWaitLabel(new QLabel("Ожидание байта, мс", this)),
      ByteWaitEdit(new QLineEdit(this)),
      ByteWaitRangeLabel(new QLabel(this)),
      TrafCheckBox(new QCheckBox("Показать траффик", this)),
      OKButton(new QPushButton("OK", this)),
      CancelBtn(new QPushButton("Cancel", this)) {
    setObjectName("CfgForm");
    setWindowTitle("Канал");
    // 317 by 265 px (161 + 62 + 42). With the size fixed, a note or range label that appears takes
    // its room from the stretch at the end of the column and does not grow the window.
    setFixedSize(kClientWidth, kClientHeight);

    PortLabel->setObjectName("PortLabel");
    NameBox->setObjectName("NameBox");
    NameBox->setEditable(false);
    NameBox->setFixedWidth(kFieldWidth);
    PortLabel->setBuddy(NameBox);
    NameBox->setAccessibleName("Порт");
    DeviceLabel->setObjectName("DeviceLabel");
    DeviceBox->setObjectName("DeviceBox");
    DeviceBox->setEditable(true);
    // Without this policy, Enter in the field would add the typed text to the list.
    DeviceBox->setInsertPolicy(QComboBox::NoInsert);
    DeviceBox->setFixedWidth(kFieldWidth);
    DeviceBox->setAccessibleName("Устройство порта");
    DeviceBox->lineEdit()->setAccessibleName("Устройство порта");
    DeviceBox->setToolTip("путь устройства, socket://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ");
    DeviceLabel->setBuddy(DeviceBox);
    DeviceNote->setObjectName("DeviceNote");
    DeviceNote->setWordWrap(true);
    DeviceNote->hide();
    // Typing withdraws the address error only; a note with another text, such as the one about the
    // environment, is left alone.
    connect(DeviceBox, &QComboBox::editTextChanged, this, [this] {
        if (DeviceNote->text() == kBadAddress) DeviceNote->hide();
    });
    // The order matters: shownPort_ still names the port being left, so its text is kept under
    // that port before ShowDevice clears the field and moves shownPort_ on.
    connect(NameBox, &QComboBox::currentIndexChanged, this, [this](int port) {
        KeepTypedDevice();
        ShowDevice(port);
    });
    TOLabel->setObjectName("TOLabel");
    TOEdit->setObjectName("TOEdit");
    TOEdit->setFixedWidth(kFieldWidth);
    TOLabel->setBuddy(TOEdit);
    TORangeLabel->setObjectName("TORangeLabel");
    TORangeLabel->setText(QString("от %1 до %2 мс")
                              .arg(kMinTimeoutMs)
                              .arg(QLocale(QLocale::Russian).toString(kMaxTimeoutMs)));
    TORangeLabel->setStyleSheet("color: #b00000");
    // The range is read with the field: the label names the field as its own, and while it shows
    // it is the field's description, which a screen reader says when the focus comes back there.
    TORangeLabel->setBuddy(TOEdit);
    TORangeLabel->hide();
    // textEdited comes from the user's typing and not from setText, so filling the field in
    // Opening does not run this.
    connect(TOEdit, &QLineEdit::textEdited, this, [this] { ShowRange(false); });
    ByteWaitLabel->setObjectName("ByteWaitLabel");
    ByteWaitEdit->setObjectName("ByteWaitEdit");
    ByteWaitEdit->setFixedWidth(kFieldWidth);
    ByteWaitEdit->setPlaceholderText(QString("%1, по сети %2")
                                         .arg(sork::kByteTimeout.count())
                                         .arg(sork::kNetByteTimeout.count()));
    ByteWaitEdit->setToolTip(QString("пусто: %1 мс, по сети %2 мс")
                                 .arg(sork::kByteTimeout.count())
                                 .arg(sork::kNetByteTimeout.count()));
    ByteWaitLabel->setBuddy(ByteWaitEdit);
    ByteWaitRangeLabel->setObjectName("ByteWaitRangeLabel");
    ByteWaitRangeLabel->setText(QString("от %1 до %2 мс или пусто")
                                    .arg(sork::kMinByteWaitMs)
                                    .arg(QLocale(QLocale::Russian).toString(sork::kMaxByteWaitMs)));
    ByteWaitRangeLabel->setStyleSheet("color: #b00000");
    ByteWaitRangeLabel->setBuddy(ByteWaitEdit);
    ByteWaitRangeLabel->hide();
    connect(ByteWaitEdit, &QLineEdit::textEdited, this, [this] { ShowByteWaitRange(false); });
    TrafCheckBox->setObjectName("TrafCheckBox");
    // The caption stands to the left of the box.
    TrafCheckBox->setLayoutDirection(Qt::RightToLeft);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    CancelBtn->setObjectName("CancelBtn");

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(PortLabel);
    left->addWidget(NameBox);
    left->addWidget(DeviceLabel);
    left->addWidget(DeviceBox);
    left->addWidget(DeviceNote);
    left->addSpacing(6);
    left->addWidget(TOLabel);
    left->addWidget(TOEdit);
    left->addWidget(TORangeLabel);
    left->addSpacing(6);
    left->addWidget(ByteWaitLabel);
    left->addWidget(ByteWaitEdit);
    left->addWidget(ByteWaitRangeLabel);
    left->addSpacing(6);
    left->addWidget(TrafCheckBox, 0, Qt::AlignLeft);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(OKButton);
    right->addWidget(CancelBtn);
    right->addStretch();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    // Escape rejects a dialog by itself; Cancel does the same.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The callback captures this, so the destructor has to take it back.
    traffic_.SetApplyLink([this] { ApplyLink(); });
    settings_.Load();
    choices_.Load();
    FillPortNames();
    ShowTraffic();
}

// Rebuilds the list from the current choices and keeps the selected index. Clearing and adding
// items move the current index, and without the blocker those moves would run the port handler,
// which refills the device field. With nothing selected, the first item added becomes current, and
// the last line sets -1 again.
void TCfgForm::FillPortNames() {
    const QSignalBlocker quiet(NameBox);
    const int current = NameBox->currentIndex();
    NameBox->clear();
    for (int i = 0; i < sork::kPortCount; ++i) {
        // The path gets 160 of the field's 200 px; the tooltip below carries it uncut.
        NameBox->addItem(PortItemText(i, choices_.Device(i), NameBox->font(), kFieldWidth - 40));
        NameBox->setItemData(i, QString::fromStdString(PrintableText(choices_.Device(i))),
                             Qt::ToolTipRole);
    }
    NameBox->setCurrentIndex(current);
}

// Copies the field into the draft of the port it belongs to. A disabled field is passed over: it
// may show the environment's device, which must not become the user's choice.
void TCfgForm::KeepTypedDevice() {
    if (shownPort_ < 0 || shownPort_ >= sork::kPortCount || !DeviceBox->isEnabled()) return;
    typed_[static_cast<std::size_t>(shownPort_)] = DeviceBox->currentText().trimmed().toStdString();
}

// Fills the field for port and makes that port the one KeepTypedDevice writes to. Text still in
// the field is lost here, so it has to be kept beforehand. An index of -1, as for a stored port
// beyond the list, leaves the field empty and disabled.
void TCfgForm::ShowDevice(int port) {
    shownPort_ = port;
    DeviceNote->hide();
    DeviceBox->clear();
    if (port < 0 || port >= sork::kPortCount) {
        DeviceBox->setEnabled(false);
        return;
    }
    const std::string override = sork::PortOverride(port);
    if (!override.empty()) {
        // The environment goes first; the field shows what it names and takes nothing.
        DeviceBox->addItem(QString::fromStdString(PrintableText(override)));
        DeviceBox->setEnabled(false);
        DeviceNote->setText(
            QString("задано в SORK_%1").arg(QString::fromStdString(sork::PortName(port))));
        DeviceNote->setStyleSheet({});
        DeviceNote->show();
        return;
    }
    DeviceBox->setEnabled(true);
    // Each item shows a printable form and carries the path itself as its data, which is what the
    // search below compares.
    for (const std::string& device : sork::SerialDevices())
        DeviceBox->addItem(QString::fromStdString(PrintableText(device)),
                           QString::fromStdString(device));
    const std::string& typed = typed_[static_cast<std::size_t>(port)];
    // An empty draft means no choice, and the field then shows the port's default device.
    const std::string shown = typed.empty() ? sork::PortDevice(port, {}) : typed;
    // A device that is not in the list, such as a network address, goes in as free text.
    const int at = DeviceBox->findData(QString::fromStdString(shown));
    if (at >= 0)
        DeviceBox->setCurrentIndex(at);
    else
        DeviceBox->setEditText(QString::fromStdString(shown));
}

TCfgForm::~TCfgForm() {
    // Otherwise traffic_ could call into a destroyed dialog. traffic_ itself must still exist at
    // this point.
    traffic_.SetApplyLink({});
}

// Cuts a long path in the middle, so that its start and its end both stay readable. The width
// applies to the path alone; the port name comes on top of it.
QString TCfgForm::PortItemText(int index, const std::string& path, const QFont& font, int width) {
    const QString device = QString::fromStdString(PrintableText(path));
    return QString::fromStdString(sork::PortName(index)) + "  " +
           QFontMetrics(font).elidedText(device, Qt::ElideMiddle, width);
}

// Hands the settings in force to the channel. The device and the byte wait go in before OpenLink,
// which is passed neither of them. Runs after OK and whenever traffic_ uses the callback set in
// the constructor.
void TCfgForm::ApplyLink() {
    // A port beyond the list has no device: the channel says "нет такого порта".
    const int port = settings_.line.port;
    traffic_.Channel().SetDevicePath(port < sork::kPortCount ? choices_.Device(port)
                                                             : std::string());
    traffic_.Channel().SetByteWait(std::chrono::milliseconds(choices_.ByteWaitMs()));
    traffic_.OpenLink(settings_.line, settings_.timeoutMs, settings_.showTraffic != 0);
}

void TCfgForm::showEvent(QShowEvent* event) {
    Opening();
    QDialog::showEvent(event);
}

// Drops what an earlier, cancelled showing left behind: the drafts come from choices_ again, and
// shownPort_ becomes -1 so that KeepTypedDevice has no port to write old text to until ShowDevice
// names one.
void TCfgForm::Opening() {
    TrafCheckBox->setEnabled(false);
    for (int i = 0; i < sork::kPortCount; ++i)
        typed_[static_cast<std::size_t>(i)] = choices_.Chosen(i);
    shownPort_ = -1;
    FillPortNames();
    {
        const QSignalBlocker quiet(NameBox);
        NameBox->setCurrentIndex(settings_.line.port < sork::kPortCount ? settings_.line.port : -1);
    }
    // Called directly because the blocker above holds the port handler back, and an unchanged
    // index would send no signal in any case.
    ShowDevice(NameBox->currentIndex());
    TOEdit->setText(QString::number(settings_.timeoutMs));
    ShowRange(false);
    // A wait of 0 shows as an empty field, which ParseByteWait reads back as 0.
    ByteWaitEdit->setText(choices_.ByteWaitMs() > 0 ? QString::number(choices_.ByteWaitMs())
                                                    : QString());
    ShowByteWaitRange(false);
    TrafCheckBox->setChecked(settings_.showTraffic != 0);
    // Each opening starts in the first field, whatever had the focus when it last closed.
    NameBox->setFocus(Qt::OtherFocusReason);
}

void TCfgForm::ShowRange(bool shown) {
    TORangeLabel->setVisible(shown);
    // Cleared together with the label, or a screen reader would go on reading out a range that is
    // no longer on the screen.
    TOEdit->setAccessibleDescription(shown ? TORangeLabel->text() : QString());
}

void TCfgForm::ShowByteWaitRange(bool shown) {
    ByteWaitRangeLabel->setVisible(shown);
    ByteWaitEdit->setAccessibleDescription(shown ? ByteWaitRangeLabel->text() : QString());
}

// Works in two halves: checks that may return with the dialog still open, then the taking over.
// settings_ and choices_ are not touched until the time-out, the byte wait and the device drafts
// have passed; before that only typed_ changes.
void TCfgForm::OKButtonClick() {
    // A time-out outside the range keeps the dialog open with the field saying so; nothing is
    // taken.
    const auto t = LinkSettings::ParseTimeout(TOEdit->text().toStdString());
    // A text that ParseTimeout gives no value for is not held back here; the stored time-out then
    // stays as it was.
    if (t && !LinkSettings::TimeoutInRange(*t)) {
        ShowRange(true);
        TOEdit->setFocus();
        TOEdit->selectAll();
        return;
    }
    ShowRange(false);
    const std::optional<std::int32_t> byteWait = ParseByteWait(ByteWaitEdit->text());
    if (!byteWait) {
        ShowByteWaitRange(true);
        ByteWaitEdit->setFocus();
        ByteWaitEdit->selectAll();
        return;
    }
    // A typed network address that is none keeps the dialog open, the note saying what one is.
    KeepTypedDevice();
    // The loop covers all the ports and not just the selected one, since drafts typed for other
    // ports are saved as well.
    for (int i = 0; i < sork::kPortCount; ++i) {
        const std::string& typed = typed_[static_cast<std::size_t>(i)];
        if (sork::IsNetName(typed) && !sork::ParseNetAddress(typed)) {
            // Switching runs the port handler, whose ShowDevice refills the field and hides the
            // note, so the note has to be set after the switch.
            if (NameBox->currentIndex() != i) NameBox->setCurrentIndex(i);
            DeviceNote->setText(kBadAddress);
            DeviceNote->setStyleSheet("color: #b00000");
            DeviceNote->show();
            DeviceBox->setFocus();
            return;
        }
    }
    // The default device is no choice: the port keeps its rule.
    for (int i = 0; i < sork::kPortCount; ++i) {
        // KeepTypedDevice also turns a default that was merely shown into a draft, so a text equal
        // to the default is stored as an empty choice. Ports named by the environment are skipped
        // and keep the choice they had.
        const std::string& typed = typed_[static_cast<std::size_t>(i)];
        if (sork::PortOverride(i).empty())
            choices_.Choose(i, typed == sork::PortDevice(i, {}) ? std::string() : typed);
    }
    choices_.SetByteWaitMs(*byteWait);
    choices_.Save();
    // Puts the new devices into the list. The index read below is still the user's, because
    // FillPortNames restores it.
    FillPortNames();
    // A stored port beyond the list selects nothing; it is kept then.
    if (NameBox->currentIndex() >= 0)
        settings_.line.port = static_cast<std::uint8_t>(NameBox->currentIndex());
    if (t) settings_.timeoutMs = *t;
    settings_.showTraffic = TrafCheckBox->isChecked() ? 1 : 0;
    settings_.Write();
    // ApplyLink reads settings_ and choices_, so it has to follow the assignments above.
    ApplyLink();
    ShowTraffic();
    accept();
}

void TCfgForm::ShowTraffic() {
    traffic_.setVisible(settings_.showTraffic != 0);
}

}  // namespace zemtab::ui
