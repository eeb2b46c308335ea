// A forms file read front to back, one fixed-length record at a time, with
// one record's buffer: the calculation reads every record once, so it needs
// neither positioning nor an index of record starts.
#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace planner {

class RecordStream {
public:
    // Opens the file named as DOS does ("d:NAME.EXT"); throws platform::FileError.
    RecordStream(std::string_view dos_name, std::size_t record_length);

    // The next record, blank-padded or cut to the record length, valid until
    // the next call; nullopt at the end. A CR before the line end is dropped,
    // so CR LF and LF-only files read alike; a lone end-of-file mark (0x1A)
    // on the last line is not a record.
    std::optional<std::string_view> next();
    // The name as the participant knows it ("A:DECFOR.TXT"), for messages.
    const std::string& display_name() const { return name_; }

private:
    std::unique_ptr<char[]> buffer_;
    std::ifstream in_;
    std::string line_;
    std::size_t length_;
    std::string name_;
};

}  // namespace planner
