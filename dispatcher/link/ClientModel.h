// What kordo's client knows of the polled system: the last decoded answer of every request, and
// the one-line text each answer is shown as.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "protocol/Bytes.h"

namespace sork {
class SORK_CLNT;
}

namespace kordo {

// The decoded answers of one measuring channel.
struct ClientChannel {
    float level = 0;
    float t1 = 0;
    float t2 = 0;
    float t3 = 0;
    float meanTemp = 0;
    float water = 0;
    float density = 0;
    float headTemp = 0;
    float volume = 0;
    float mass = 0;
    std::uint16_t code1 = 0;
    std::uint16_t code2 = 0;
};

// The answer field holds at most this many characters.
constexpr std::size_t kAnswerColumns = 60;

class TClientModel {
public:
    // engine runs the exchanges and fills answer; neither is owned.
    TClientModel(sork::SORK_CLNT* engine, const sork::Bytes* answer);

    // Sends the data request code (0x2n and the like by their high nibble) for channel 0 to 15,
    // decodes its answer and gives the text the answer field shows.
    std::string RunRequest(int channel, std::uint8_t code);

    // Takes the answer of a request that ended with status: with status 0 the data is decoded
    // into the model. Gives the answer's text, "?????" for any other status.
    std::string TakeAnswer(int channel, std::uint8_t code, int status,
                           std::span<const std::uint8_t> data);

    std::array<ClientChannel, 16> channels{};
    std::array<std::uint8_t, 16> config{};
    std::uint8_t state = 0;
    std::uint8_t link = 0;
    std::uint16_t word = 0;  // the answer to 0x16, kept and never shown

private:
    std::string text(int channel, std::uint8_t code) const;

    sork::SORK_CLNT* engine_;
    const sork::Bytes* answer_;
};

}  // namespace kordo
