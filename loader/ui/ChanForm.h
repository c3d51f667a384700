// TChanForm: the "Traffic" window. It owns the program's one serial port channel and master
// engine for the whole run, is the transaction entry of every device operation, and lists each
// transaction's traffic line in its memo.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "loader/device/PortLink.h"

class QPlainTextEdit;

namespace zemtab::ui {

// The memo holds this many lines; the next one empties it.
inline constexpr int kTrafficLines = 5000;

class TChanForm : public QWidget, public Link {
    Q_OBJECT

public:
    explicit TChanForm(QWidget* parent = nullptr);

    // What the stored settings are applied with when a device operation opens the link: the
    // settings dialog's ApplyLink.
    void SetApplyLink(std::function<void()> apply) { apply_ = std::move(apply); }

    // Configures the channel (which closes and reopens the port; its result is not looked at),
    // then sets the engine up with the channel, the time-out and the tracing flag; the title
    // then names the line ("Traffic: /dev/ttyUSB0").
    void OpenLink(const sork::LineChoice& line, std::int32_t timeoutMs, bool tracing);

    // Link: OpenLink applies the stored settings; the rest goes to the port's link. A
    // transaction may run on a worker thread; its traffic line reaches the memo on the window's.
    void OpenLink() override;
    void CloseLink() override;
    bool Transaction(LinkMode mode, std::uint8_t code, std::uint8_t address,
                     const std::uint8_t* data, std::uint32_t length,
                     std::uint8_t direction) override;
    int LinkStatus() const override { return link_.LinkStatus(); }
    const sork::Bytes& AnswerData() const override { return link_.AnswerData(); }
    void Stop() override { link_.Stop(); }
    bool Stopped() const override { return link_.Stopped(); }
    std::string PortFailure() const override { return link_.PortFailure(); }
    std::string LineName() const override { return link_.LineName(); }

    // Adds text as the memo's last line; a full memo is emptied instead.
    void AddTraffic(const std::string& text);
    int TrafficLines() const { return lines_; }
    QString TrafficText() const;

    // Told of the bytes moved of the current block; null for none.
    void SetObserver(sork::TransferObserver* observer) { link_.Master().SetObserver(observer); }
    sork::PCI& Channel() { return link_.Channel(); }
    sork::KMASTER& Master() { return link_.Master(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AddLine(const QString& line);

    std::function<void()> apply_;
    PortLink link_;
    QPlainTextEdit* Memo1;
    int lines_ = 0;
};

}  // namespace zemtab::ui
