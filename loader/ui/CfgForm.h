// TCfgForm: the "Канал" dialog. It keeps the link settings and the forms folder (LinkSettings,
// loaded from the settings file when the dialog is created), lets the operator choose the port,
// the device behind it, the answer time-out and the wait for each byte of an answer, and applies
// the settings to the traffic window's link. The device of each COMn (a serial device of the list,
// or a typed path or network address) and the byte wait are kept in zemtab's own INI file beside
// the settings file (PortChoices); where SORK_COMn names the device the dialog shows it and says
// so, and the field is locked.
#pragma once

#include <QDialog>
#include <string>

#include "loader/ui/LinkSettings.h"
#include "loader/ui/PortChoices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zemtab::ui {

class TChanForm;

class TCfgForm : public QDialog {
    Q_OBJECT

public:
    // Loads the settings file of the program at programPath and shows or hides the traffic
    // window by it; the traffic window applies the settings through this dialog from now on.
    TCfgForm(TChanForm& traffic, const std::string& programPath, QWidget* parent = nullptr);
    ~TCfgForm() override;

    // The stored settings onto the link, which opens the port.
    void ApplyLink();
    std::string FormsFolder() const { return settings_.FormsFolder(); }
    bool SetFormsFolder(const std::string& path) { return settings_.SetFormsFolder(path); }

    LinkSettings& Settings() { return settings_; }
    PortChoices& Choices() { return choices_; }

    // "COM3  /dev/ttyS2": a port's name and the device behind it, control characters shown as
    // "?", the device cut in the middle to width pixels of font.
    static QString PortItemText(int index, const std::string& device, const QFont& font, int width);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Opening();
    void OKButtonClick();
    void ShowTraffic();
    // The device field for the port chosen in NameBox: the list of the devices present, the
    // port's device, and whether SORK_COMn has it.
    void ShowDevice(int port);
    void KeepTypedDevice();
    void FillPortNames();

    // The range below the time-out field, shown or not.
    void ShowRange(bool shown);
    // The same for the byte wait's field.
    void ShowByteWaitRange(bool shown);

    TChanForm& traffic_;
    LinkSettings settings_;
    PortChoices choices_;
    // What the field holds for each port while the dialog is open; taken on OK.
    std::array<std::string, sork::kPortCount> typed_;
    int shownPort_ = -1;

    QLabel* PortLabel;
    QComboBox* NameBox;
    QLabel* DeviceLabel;
    // Editable: a device of the list, or a path or network address typed in.
    QComboBox* DeviceBox;
    // Below the field: that SORK_COMn names the device, or that a typed address is wrong.
    QLabel* DeviceNote;
    QLabel* TOLabel;
    QLineEdit* TOEdit;
    // Below the field while the typed time-out is outside the range the dialog takes.
    QLabel* TORangeLabel;
    QLabel* ByteWaitLabel;
    // Empty for the channel's own wait (50 ms, 300 ms on a network line).
    QLineEdit* ByteWaitEdit;
    // Below the field while its text is no byte wait the dialog takes.
    QLabel* ByteWaitRangeLabel;
    QCheckBox* TrafCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelBtn;
};

}  // namespace zemtab::ui
