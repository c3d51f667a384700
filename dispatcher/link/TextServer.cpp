#include "dispatcher/link/TextServer.h"

#include "dispatcher/link/ReportFile.h"
#include "protocol/Status.h"

namespace kordo {

namespace {

// As many bytes of each direction as the exchange window's rows and the report file keep.
constexpr std::uint16_t kLogCapacity = 22;

}  // namespace

TextServer::TextServer(sork::ByteChannel& line, const TDeviceModel& model, std::FILE* out)
    : SORK_SRVR(line), model_(model), out_(out), request_(kLogCapacity), answer_(kLogCapacity) {}

bool TextServer::Serve() {
    HandleRequest();
    ++exchanges_;
    received_ += request_.Total();
    sent_ += answer_.Total();
    // The status the master got: the first byte sent, when one was.
    if (answer_.Count() > 0) ++statuses_[answer_.Bytes()[0]];
    const std::string record = ReportRecord(request_.HexText(), answer_.HexText());
    request_.Reset();
    answer_.Reset();
    return std::fwrite(record.data(), 1, record.size(), out_) == record.size() &&
           std::fflush(out_) == 0;
}

void TextServer::PutByte(std::uint8_t byte) {
    SORK_SRVR::PutByte(byte);
    answer_.Append(byte);
}

std::uint8_t TextServer::GetByte(RecvError& flags) {
    const std::uint8_t byte = SORK_SRVR::GetByte(flags);
    request_.Append(byte);
    return byte;
}

bool TextServer::Accept(const sork::CMD_ENTRY& descriptor, std::uint8_t&, std::uint8_t&) {
    return TDeviceModel::Accepts(descriptor);
}

int TextServer::Answer(const sork::CMD_ENTRY& descriptor, std::uint8_t address, sork::Bytes& data) {
    return model_.Answer(descriptor.code, address, data);
}

std::string TextServer::Summary() const {
    std::string text = "Обменов: " + std::to_string(exchanges_) +
                       ", принято байт: " + std::to_string(received_) +
                       ", передано байт: " + std::to_string(sent_) + "\n";
    for (std::size_t status = 0; status < statuses_.size(); ++status) {
        if (statuses_[status] == 0) continue;
        text += "  " + std::to_string(status) + " " +
                std::string(sork::KordoStatusText(static_cast<int>(status))) + ": " +
                std::to_string(statuses_[status]) + "\n";
    }
    return text;
}

}  // namespace kordo
