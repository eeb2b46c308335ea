// The reply reader: the number parsers on the raw bytes, then the reply
// lines read by every reader of the channel in an order the input chooses.
#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz_support::as_text(data, size);
    (void)channel::parse_real(text);
    (void)channel::parse_int(text);

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    channel::MemoryTransport transport(lines);
    transport.check_reads(false);  // the reads are picked at random, not by the reply table
    channel::Channel ch(transport);
    try {
        for (std::size_t i = 0;; ++i) {
            ch.send("INPUT,FIELD,RC");
            const std::uint8_t pick = size == 0 ? 0 : data[i % size];
            switch (pick % 6) {
                case 0: (void)ch.read_key(); break;
                case 1: (void)ch.read_text(1 + i % 30); break;
                case 2: (void)ch.read_real(); break;
                case 3: (void)ch.read_int(); break;
                case 4: (void)ch.read_line(); break;
                default: (void)ch.read_text(30); break;
            }
        }
    } catch (const channel::ChannelClosed&) {
    }
    (void)transport.commands();
    return 0;
}
