// TClientWindow, "Клиент": the operator picks a channel and a request, starts it with the button
// or Ins, and reads the decoded answer in one line; the exchange window shows its bytes.
#pragma once

#include <cstdint>
#include <string>

#include "dispatcher/link/ClientModel.h"
#include "dispatcher/widgets/Field.h"
#include "dispatcher/widgets/FieldDialog.h"

namespace kordo {

class ClientEngine;

// Posted by the "ПУСК (Ins)" button.
constexpr std::uint16_t cmRunRequest = 116;

class TClientWindow : public TGridDialog {
public:
    // Field ids.
    enum : int { fidChannel = 0, fidCommand = 1 };

    // engine runs the requests (the client's exchange window); not owned.
    explicit TClientWindow(ClientEngine& engine);

    void fieldChanged(int id) override;
    void handleEvent(tui::TEvent& event) override;

    // Sends the request and shows its answer text in the answer field; gives the text.
    std::string RunRequest(int channel, std::uint8_t code);

    TClientModel model;
    TChoiceField* channelField;
    TChoiceField* commandField;
    TField* answerField;
    int channel = 0;  // the one last chosen in the channel field
};

// The command field's list: the texts and the request codes sent (the channel requests by their
// high nibble).
const THCollection& ClientCommandList();

}  // namespace kordo
