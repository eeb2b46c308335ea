// A tiny program that talks to the screen manager like the real ones do:
// a few commands of each reply shape, echoing what it read.
#include "channel/channel.hpp"
#include "platform/process.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (std::getenv("FAKE_CHILD_RELAUNCH") != nullptr) platform::relaunch_under_screen_manager_if_terminal(argc, argv);
    channel::StdioTransport transport;
    channel::Channel ch(transport);
    try {
        if (std::getenv("FAKE_CHILD_FAIL") != nullptr) {
            // Stands for a program that gives up with its own message.
            ch.send("USE,CFCF.AID");
            ch.send("INPUT,PAKTC,RC");
            ch.read_key();
            std::cerr << "fake child: giving up\n";
            return 4;
        }
        const char* drive = std::getenv("SUITE_DRIVE_A");
        ch.send("USE,CF1.AID");
        ch.send(std::string("DISPLAY,DRIVE,=") + (drive ? drive : "(none)"));
        ch.send("DISPLAY,NAME,=\xEA" "mega");  // code page 437 omega
        ch.send("INPUT,AMOUNT,RC");
        std::string key = ch.read_key();
        std::string amount = "-";
        if (key != "ESC") {
            auto v = ch.read_real();
            amount = v ? channel::real_field(*v) : "not a number";
        }
        ch.send("MESSAGE,key " + key + " amount " + amount);
        ch.send("MENU," + channel::int_field(2) + ",RC");
        key = ch.read_key();
        if (key != "ESC") ch.send("MESSAGE,item " + ch.read_line());
        ch.send("HSMENU,INPUT/RC");
        key = ch.read_key();
        if (key == "*M*") ch.send("MESSAGE,code " + ch.read_text(4));
        ch.send("CURRENT");
        std::string field = ch.read_text(10);
        std::string index = ch.read_line();
        ch.send("MESSAGE," + field + "/" + index + std::string(80, '.'));
        ch.finish_with_empty_lines();
    } catch (const channel::ChannelClosed& e) {
        std::cerr << "fake child: " << e.what() << '\n';
        return 3;
    }
    return 0;
}
