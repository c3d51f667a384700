#include "dispatcher/link/ExchangeWindow.h"

#include <cstdio>
#include <string>

#include "dispatcher/link/ReportFile.h"
#include "protocol/Commands.h"
#include "protocol/PortName.h"
#include "protocol/Status.h"
#include "tui/DeskTop.h"
#include "tui/Program.h"
#include "tui/StaticText.h"
#include "tui/Text.h"

namespace kordo {

namespace {

constexpr int kWidth = 80;
// The label column and the rows beside it.
constexpr int kRowsX = 11;
constexpr int kRowsMargin = 12;

// The six lines at the bottom of the desktop; the usual 80 x 25 screen gives rows 17 to 23.
tui::TRect windowBounds() {
    int bottom = 23;
    if (tui::TProgram::deskTop != nullptr) bottom = tui::TProgram::deskTop->getExtent().b.y;
    return tui::TRect(0, bottom - kExchangeRows, kWidth, bottom);
}

std::uint16_t logCapacity() {
    return static_cast<std::uint16_t>((kWidth - kRowsMargin) / 3);
}

// A device path as the screen may show it: control characters become "?".
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

// " COM2 не открыт (/dev/ttyS1)": a path too long for the row keeps its end, where the device's
// own name stands.
std::string portMissing(int port, const std::string& path, int width) {
    const std::string head = " " + sork::PortName(port) + " не открыт (";
    std::string device = printable(path);
    const int room = width - tui::strwidth(head) - 1;
    if (tui::strwidth(device) > room) device = "..." + tui::utf8Right(device, room - 3);
    return head + device + ")";
}

}  // namespace

TExchangeWindow::TExchangeWindow(int port, const std::string& devicePath)
    : tui::TDialog(windowBounds(), "Диспетчер связи \"Сорк\""),
      requestLog(logCapacity()),
      answerLog(logCapacity()),
      uart_(port, devicePath) {
    state &= static_cast<tui::ushort>(~tui::sfShadow);
    // It stays on the lines above the status line when the terminal changes its height.
    growMode = tui::gfGrowLoY | tui::gfGrowHiY;
    insert(new tui::TStaticText(tui::TRect(1, 1, kRowsX, 5),
                                "Команда   Ответ     Статус    Прд/прм   "));
    const int rowWidth = size.x - kRowsMargin;
    auto row = [&](int y) {
        auto* text = new TLiveText(tui::TRect(kRowsX, y, kRowsX + rowWidth, y + 1));
        insert(text);
        return text;
    };
    requestRow = row(1);
    answerRow = row(2);
    statusRow = row(3);
    countRow = row(4);

    uart_.InitPort();
    statusRow->setText(uart_.IsOpen() ? std::string(" Ожидание команды пользователя")
                                      : portMissing(port, uart_.DevicePath(), rowWidth));
}

void TExchangeWindow::ShowExchange(int status) {
    requestRow->setText(requestLog.HexText());
    answerRow->setText(answerLog.HexText());
    // A record that could not be written is named on the counts row, for as long as the
    // exchanges shown are missing from the file.
    std::string warning;
    if (report != 0) {
        const ReportOutcome outcome =
            AppendRecord(kReportFile, ReportRecord(requestLog.HexText(), answerLog.HexText()));
        if (!outcome.Written()) warning = "   " + ReportWarning(outcome);
    }

    const std::uint8_t first = requestLog.Count() > 0 ? requestLog.Bytes()[0] : 0;
    const sork::DecodedCommand command = sork::KordoCommands().Decode(first);
    std::string_view statusName = "нет связи";
    if (status != sork::kStatusReady)
        statusName = sork::KordoStatusText(status);
    else if (answerLog.Count() > 0)
        statusName = sork::KordoStatusText(answerLog.Bytes()[0]);
    std::string line = " ";
    line += sork::KordoCommandName(command.code);
    line += "(кан.";
    line += std::to_string(command.address);
    line += ")  ->  ";
    line += statusName;
    statusRow->setText(line);

    countRow->setText(countsText() + warning + goneText());

    requestLog.Reset();
    answerLog.Reset();
}

void TExchangeWindow::ShowLineGone() {
    if (uart_.Gone()) countRow->setText(countsText() + goneText());
}

std::string TExchangeWindow::countsText() const {
    char counts[32];
    std::snprintf(counts, sizeof counts, "%6lu * %lu",
                  static_cast<unsigned long>(requestLog.Total()),
                  static_cast<unsigned long>(answerLog.Total()));
    return counts;
}

std::string TExchangeWindow::goneText() const {
    return uart_.Gone() ? "   " + printable(uart_.GoneText()) : std::string();
}

}  // namespace kordo
