#include "dispatcher/link/ClientModel.h"

#include <ios>

#include "dispatcher/widgets/Field.h"
#include "protocol/Constants.h"
#include "protocol/Encodings.h"
#include "protocol/SorkClient.h"
#include "protocol/Status.h"
#include "tui/Text.h"

namespace kordo {

namespace {

// The request a code stands for: the channel requests by their high nibble, the others whole.
std::uint8_t requestOf(std::uint8_t code) {
    // 0x23 becomes 0x20, while 0x11 and 0x14 differ only in their low nibble and must stay whole.
    return code >= 0x20 ? static_cast<std::uint8_t>(code & 0xF0) : code;
}

// The stream's general format: up to six significant digits, no trailing zeros.
std::string general(float v) {
    return FormatNumber(v, 0, {}, {}, 0);
}

const char* readiness(bool ready) {
    return ready ? "готов" : "неготов";
}

}  // namespace

// Both pointers are kept, so the engine and its answer buffer must outlive the model; the buffer
// has to be the one this engine fills.
TClientModel::TClientModel(sork::SORK_CLNT* engine, const sork::Bytes* answer)
    : engine_(engine), answer_(answer) {}

std::string TClientModel::RunRequest(int channel, std::uint8_t code) {
    // Only the low four bits count, here and in the array indexes below, so channel 17 would
    // address channel 1.
    const auto address = static_cast<std::uint8_t>(channel & 0x0F);
    const int status = engine_->DataRequest(code, address);
    return TakeAnswer(channel, code, status, *answer_);
}

std::string TClientModel::TakeAnswer(int channel, std::uint8_t code, int status,
                                     std::span<const std::uint8_t> data) {
    // Returning before the decoding keeps the values of the last good answer in the model.
    if (status != sork::kStatusReady) return "?????";
    ClientChannel& c = channels[static_cast<std::size_t>(channel & 0x0F)];
    // The engine gives the whole block of the command's length with status 0; a shorter one is
    // read as zeros.
    std::array<std::uint8_t, 16> d{};
    // Both bounds are needed: a short block leaves zeros at the end, and bytes past the sixteenth
    // are dropped.
    for (std::size_t i = 0; i < d.size() && i < data.size(); ++i) d[i] = data[i];
    switch (requestOf(code)) {
        case 0x10: link = d[0]; break;
        // One answer carries the configuration bytes of all 16 channels, so the whole array is
        // replaced whichever channel was asked for.
        case 0x11: config = d; break;
        case 0x14: state = d[0]; break;
        case 0x16: word = sork::DecodeWord(d.data()); break;
        case 0x20: c.level = static_cast<float>(sork::DecodeTenths(d.data())); break;
        case 0x30:
            c.t1 = static_cast<float>(sork::DecodeHalfDegree(d[0]));
            c.t2 = static_cast<float>(sork::DecodeHalfDegree(d[1]));
            c.t3 = static_cast<float>(sork::DecodeHalfDegree(d[2]));
            c.meanTemp = static_cast<float>(sork::DecodeHalfDegree(d[3]));
            break;
        case 0x40: c.water = d[0]; break;
        case 0x50: c.density = static_cast<float>(sork::DecodeTenths(d.data())); break;
        case 0x60: c.headTemp = static_cast<float>(sork::DecodeHalfDegree(d[0])); break;
        case 0x70:
            c.code1 = sork::DecodeWord(d.data());
            c.code2 = sork::DecodeWord(d.data() + 2);
            break;
        case 0x80: c.volume = static_cast<float>(sork::DecodeTenths(d.data())); break;
        case 0xB0: c.mass = static_cast<float>(sork::DecodeTenths(d.data())); break;
        default: break;
    }
    // The cut is made by the UTF-8 helper because the texts are Cyrillic, where a character takes
    // more than one byte.
    return tui::utf8Left(text(channel, code), static_cast<int>(kAnswerColumns));
}

std::string TClientModel::text(int channel, std::uint8_t code) const {
    const ClientChannel& c = channels[static_cast<std::size_t>(channel & 0x0F)];
    switch (requestOf(code)) {
        case 0x10: return link == sork::kLinkCheckByte ? "есть связь" : "нет связи";
        case 0x11: {
            const std::uint8_t cfg = config[static_cast<std::size_t>(channel & 0x0F)];
            // Without bit 0x80 the other bits are not shown. As an example, 0xB7 has every bit
            // tested here except 0x40 and gives "канал
            // включен,неготов,уровень,объём,темп.,вода,плотн.".
            if ((cfg & 0x80) == 0) return "канал выключен";
            std::string t = "канал включен,";
            t += readiness((cfg & 0x40) != 0);
            if ((cfg & 0x01) != 0) t += ",уровень";
            if ((cfg & 0x04) != 0) t += ",объём";
            if ((cfg & 0x02) != 0) t += ",темп.";
            if ((cfg & 0x10) != 0) t += ",вода";
            if ((cfg & 0x20) != 0) t += ",плотн.";
            return t;
        }
        case 0x14:
            // 0xA0 has bit 0x80 but not 0x40, which reads "БВ готов, уровнемер неготов".
            return std::string("БВ ") + readiness((state & 0x80) != 0) + ", уровнемер " +
                   readiness((state & 0x40) != 0);
        case 0x20: return FormatNumber(c.level, 1, std::ios_base::fixed, {}, 0) + " мм";
        case 0x30:
            return "Т1 / Т2 / Т3 / Тср (гр.Ц) - " + general(c.t1) + " / " + general(c.t2) + " / " +
                   general(c.t3) + " / " + general(c.meanTemp);
        case 0x40: return std::to_string(static_cast<unsigned>(c.water)) + " мм";
        case 0x50: return general(c.density) + " кг/м3";
        case 0x60: return "Тh (гр.Ц) - " + general(c.headTemp);
        case 0x70: return std::to_string(c.code1) + ", " + std::to_string(c.code2);
        case 0x80: return general(c.volume) + " литр";
        case 0xB0: return general(c.mass) + " кг";
        // A code with no text, 0x16 among them, gives an empty line even though its exchange
        // succeeded.
        default: return {};
    }
}

}  // namespace kordo
