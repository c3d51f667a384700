// TExchangeWindow, "Диспетчер связи "Сорк"": the last exchange on the line across the bottom of
// the desktop (request bytes, answer bytes, command and status in words, byte counts), and the
// report file "sork.rep" when the report flag is set. It owns the UART the engine of its variant
// runs over (TClientExchange, TSlaveExchange).
#pragma once

#include <cstdint>
#include <string>

#include "dispatcher/link/ByteLog.h"
#include "dispatcher/link/ReportFile.h"
#include "dispatcher/link/Uart.h"
#include "dispatcher/widgets/LiveText.h"
#include "tui/Dialog.h"

namespace kordo {

// The rows the exchange window takes at the bottom of the desktop, its frame included; the
// windows above it keep out of them.
constexpr int kExchangeRows = 6;

class TExchangeWindow : public tui::TDialog {
public:
    // The window stands on the six lines at the bottom of the desktop, 80 columns wide; it opens
    // the UART of port (0 to 3 for COM1 to COM4, or devicePath when given). A port that cannot be
    // opened is named in the status row until the first exchange.
    explicit TExchangeWindow(int port, const std::string& devicePath = {});

    // Shows the exchange the logs hold, appends it to the report file when the flag is set, and
    // resets the logs. status is the exchange's own status; when it is 0 the status named is the
    // first answer byte ("нет связи" without one).
    void ShowExchange(int status);
    // The counts row says that the line's device has gone (Uart::GoneText), when it has.
    void ShowLineGone();

    Uart& Line() { return uart_; }

    TByteLog requestLog;  // bytes from master to slave, whichever side kordo plays
    TByteLog answerLog;   // bytes from slave to master
    std::uint16_t report = 0;

    TLiveText* requestRow;
    TLiveText* answerRow;
    TLiveText* statusRow;
    TLiveText* countRow;

private:
    // "     3 * 12": the bytes sent and received so far.
    std::string countsText() const;
    // "   /dev/ttyUSB0: устройство отключено" while the line is gone; empty otherwise.
    std::string goneText() const;

    Uart uart_;
};

}  // namespace kordo
