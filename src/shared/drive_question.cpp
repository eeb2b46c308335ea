#include "shared/drive_question.hpp"

namespace shared {

std::optional<char> ask_for_data_drive(channel::Channel& ch) {
    ch.send("OPEN,CFDD.AID");
    ch.send("EXIT,ESC=A");
    ch.send("INPUT,DRIVE,RC");
    if (ch.read_key() == "ESC") {
        ch.send("CLOSE");
        return std::nullopt;
    }
    const std::string drive = ch.read_text(1);
    ch.send("CLOSE");
    return drive[0];
}

}  // namespace shared
