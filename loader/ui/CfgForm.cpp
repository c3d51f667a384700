#include "loader/ui/CfgForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "loader/data/Text1251.h"
#include "loader/ui/ChanForm.h"
#include "protocol/PortName.h"

namespace zemtab::ui {

namespace {

constexpr int kClientWidth = 317;
constexpr int kClientHeight = 161;
constexpr int kFieldWidth = 200;

}  // namespace

TCfgForm::TCfgForm(TChanForm& traffic, const std::string& programPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      traffic_(traffic),
      settings_(programPath),
      PortLabel(new QLabel("порт", this)),
      NameBox(new QComboBox(this)),
      TOLabel(new QLabel("Время ожидания ответа, мс", this)),
      TOEdit(new QLineEdit(this)),
      TORangeLabel(new QLabel(this)),
      TrafCheckBox(new QCheckBox("Показать траффик", this)),
      OKButton(new QPushButton("OK", this)),
      CancelBtn(new QPushButton("Cancel", this)) {
    setObjectName("CfgForm");
    setWindowTitle("Канал");
    setFixedSize(kClientWidth, kClientHeight);

    PortLabel->setObjectName("PortLabel");
    NameBox->setObjectName("NameBox");
    NameBox->setEditable(false);
    NameBox->setFixedWidth(kFieldWidth);
    PortLabel->setBuddy(NameBox);
    for (int i = 0; i < sork::kPortCount; ++i) {
        NameBox->addItem(PortItemText(i, NameBox->font(), kFieldWidth - 40));
        NameBox->setItemData(i, QString::fromStdString(sork::PortDevice(i)), Qt::ToolTipRole);
    }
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
    connect(TOEdit, &QLineEdit::textEdited, this, [this] { showRange(false); });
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
    left->addSpacing(6);
    left->addWidget(TOLabel);
    left->addWidget(TOEdit);
    left->addWidget(TORangeLabel);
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

    traffic_.SetApplyLink([this] { ApplyLink(); });
    settings_.Load();
    showTraffic();
}

TCfgForm::~TCfgForm() {
    traffic_.SetApplyLink({});
}

QString TCfgForm::PortItemText(int index, const QFont& font, int width) {
    const QString device = QString::fromStdString(PrintableText(sork::PortDevice(index)));
    return QString::fromStdString(sork::PortName(index)) + "  " +
           QFontMetrics(font).elidedText(device, Qt::ElideMiddle, width);
}

void TCfgForm::ApplyLink() {
    traffic_.OpenLink(settings_.line, settings_.timeoutMs, settings_.showTraffic != 0);
}

void TCfgForm::showEvent(QShowEvent* event) {
    opening();
    QDialog::showEvent(event);
}

void TCfgForm::opening() {
    TrafCheckBox->setEnabled(false);
    NameBox->setCurrentIndex(settings_.line.port < sork::kPortCount ? settings_.line.port : -1);
    TOEdit->setText(QString::number(settings_.timeoutMs));
    showRange(false);
    TrafCheckBox->setChecked(settings_.showTraffic != 0);
    // Each opening starts in the first field, whatever had the focus when it last closed.
    NameBox->setFocus(Qt::OtherFocusReason);
}

void TCfgForm::showRange(bool shown) {
    TORangeLabel->setVisible(shown);
    TOEdit->setAccessibleDescription(shown ? TORangeLabel->text() : QString());
}

void TCfgForm::OKButtonClick() {
    // A time-out outside the range keeps the dialog open with the field saying so; nothing is
    // taken.
    const auto t = LinkSettings::ParseTimeout(TOEdit->text().toStdString());
    if (t && !LinkSettings::TimeoutInRange(*t)) {
        showRange(true);
        TOEdit->setFocus();
        TOEdit->selectAll();
        return;
    }
    // A stored port beyond the list selects nothing; it is kept then.
    if (NameBox->currentIndex() >= 0)
        settings_.line.port = static_cast<std::uint8_t>(NameBox->currentIndex());
    if (t) settings_.timeoutMs = *t;
    settings_.showTraffic = TrafCheckBox->isChecked() ? 1 : 0;
    settings_.Write();
    ApplyLink();
    showTraffic();
    accept();
}

void TCfgForm::showTraffic() {
    traffic_.setVisible(settings_.showTraffic != 0);
}

}  // namespace zemtab::ui
