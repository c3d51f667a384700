/*
 * Builds the request dialog and runs one request each time the button or Ins is used. The channel
 * is remembered as its field reports changes, while the command is read from its field at the
 * start of the request. The model does the exchange and the decoding, and the returned text goes
 * into the answer field.
 */
#include "dispatcher/link/ClientWindow.h"

#include "dispatcher/link/ClientEngine.h"
#include "dispatcher/link/WindowParts.h"
#include "dispatcher/widgets/LayoutGrid.h"
#include "tui/Button.h"
#include "tui/Keys.h"
#include "tui/StaticText.h"

namespace kordo {

const THCollection& ClientCommandList() {
    // The list is built at the first call and then shared, so the reference stays valid for the
    // window's fields.
    static const THCollection list{
        {0x10, "Проверка связи"},
        {0x14, "Состояние уровнемера"},
        {0x11, "Конфигурация уровнемера"},
        {0x20, "Уровень"},
        {0x30, "Температура"},
        {0x40, "Вода"},
        {0x50, "Плотность"},
        {0x60, "Температура головы"},
        {0x70, "Коды"},
        {0x80, "Объём"},
        {0xB0, "Масса"},
    };
    return list;
}

// The model keeps pointers to the engine and its answer, so the engine must outlive this window.
TClientWindow::TClientWindow(ClientEngine& engine)
    : TGridDialog(DesktopExtent(), "Клиент"), model(&engine, &engine.Answer()) {
    TLayoutGrid grid(2, 2);
    insert(new tui::TStaticText(grid.cell(0, 0, 8, 1), "Канал"));
    channelField = new TChoiceField(grid.cell(8, 0, 6, 1), ChannelNumberList(), 0, fidChannel);
    insert(channelField);
    insert(new tui::TStaticText(grid.cell(0, 1, 8, 1), "Команда"));
    commandField = new TChoiceField(grid.cell(8, 1, 30, 1), ClientCommandList(),
                                    ClientCommandList().valueAt(0), fidCommand);
    insert(commandField);
    insert(new tui::TButton(grid.cell(39, 1, 13, 2), "ПУСК (Ins)", cmRunRequest, tui::bfNormal));
    insert(new tui::TStaticText(grid.cell(0, 3, 8, 1), "Ответ:"));
    answerField = new TField(grid.cell(8, 3, 60, 1), "??");
    // The answer only shows a result, so it is kept out of the focus order.
    answerField->options &= static_cast<tui::ushort>(~tui::ofSelectable);
    insert(answerField);
    // The fitting uses the grid's extent and so comes after the last cell has been taken.
    FitDialog(this, grid.extent(), 2, 2);
    channelField->select();
}

void TClientWindow::fieldChanged(int id) {
    if (id == fidChannel) channel = channelField->value();
}

void TClientWindow::handleEvent(tui::TEvent& event) {
    const bool ins = event.what == tui::evKeyDown && event.keyDown.keyCode == tui::kbIns;
    const bool button = event.what == tui::evCommand && event.message.command == cmRunRequest;
    if (ins || button) {
        // The event is used up before the exchange starts, so the dialog does not handle the same
        // key or command again.
        clearEvent(event);
        RunRequest(channel, static_cast<std::uint8_t>(commandField->value()));
        return;
    }
    TGridDialog::handleEvent(event);
}

std::string TClientWindow::RunRequest(int requestChannel, std::uint8_t code) {
    std::string text = model.RunRequest(requestChannel, code);
    answerField->setText(text);
    return text;
}

}  // namespace kordo
