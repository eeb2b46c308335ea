// A forms file read front to back, one fixed-length record at a time, with
// one buffer of fixed size: the calculation reads every record once, so it
// needs neither positioning nor an index of record starts.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "planner/data/calc_state.hpp"

namespace planner {

class RecordStream {
public:
    // Opens the file named as DOS does ("d:NAME.EXT"); throws platform::FileError.
    RecordStream(std::string_view dos_name, std::size_t record_length);
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // The next record, blank-padded or cut to the record length, valid until
    // the next call; nullopt at the end. A CR before the line end is dropped,
    // so CR LF and LF-only files read alike; a lone end-of-file mark (0x1A)
    // on the last line is not a record.
    std::optional<std::string_view> next();
    // The name as the participant knows it ("A:DECFOR.TXT"), for messages.
    const std::string& display_name() const { return name_; }

private:
    bool refill();
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool at_eof_ = false;
    std::string record_;
    std::size_t length_;
    std::string name_;
};

// The header record of a forms file; an empty file is noted in `skipped`.
std::optional<std::string_view> read_header_record(RecordStream& file, SkippedRecords& skipped);

// Notes in `skipped` that the file ended at record `missing` although its
// header says `last`, counting every record that is not there.
void note_file_ends_early(const RecordStream& file, int missing, int last, SkippedRecords& skipped);

// Hands records 2..last, as the header counts them, to book(number, record);
// a file that ends early is noted once and stops the loop.
template <class Book>
void book_records_after_header(RecordStream& file, int last, SkippedRecords& skipped, Book book) {
    for (int r = 2; r <= last; ++r) {
        const auto record = file.next();
        if (!record) {
            note_file_ends_early(file, r, last, skipped);
            break;
        }
        book(r, *record);
    }
}

}  // namespace planner
