// The loading loop over a forms file's records: its header record, then
// records 2..N as the header counts them, each record that is not there
// noted once as unbookable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "planner/calc/calc_notices.hpp"
#include "planner/data/calc_state.hpp"
#include "platform/files.hpp"
#include "platform/text_records.hpp"

namespace planner {

// The header record of a forms file; an empty file is noted in `skipped`.
std::optional<std::string_view> read_header_record(platform::TextRecordFile& file, SkippedRecords& skipped);

// Notes in `skipped` that the file ended at record `missing` although its
// header says `last`, counting every record that is not there.
void note_file_ends_early(const platform::TextRecordFile& file, int missing, int last, SkippedRecords& skipped);

// Hands records 2..last, as the header counts them, to book(number, record);
// a file that ends early is noted once and stops the loop.
template <class Book>
void book_records_after_header(platform::TextRecordFile& file, int last, SkippedRecords& skipped, Book book) {
    for (int r = 2; r <= last; ++r) {
        const auto record = file.next();
        if (!record) {
            note_file_ends_early(file, r, last, skipped);
            break;
        }
        book(r, *record);
    }
}

// A forms file read through: a missing file is the notice `missing` and
// books nothing; then last_of(shown name, header) gives the number of the
// last record (nullopt: nothing is booked), and records 2..last go to
// book(shown name, number, record).
template <class LastOf, class Book>
void load_forms_records(std::string_view dos_name, std::size_t record_length, const Notice& missing,
                        Notices& notices, SkippedRecords& skipped, LastOf last_of, Book book) {
    std::optional<platform::TextRecordFile> opened = platform::TextRecordFile::open_if_present(dos_name, record_length);
    if (!opened) {
        notices.push_back(missing);
        return;
    }
    platform::TextRecordFile& file = *opened;
    const std::string& shown = file.display_name();
    const auto header = read_header_record(file, skipped);
    if (!header) return;
    const std::optional<int> last = last_of(shown, *header);
    if (!last) return;
    book_records_after_header(file, *last, skipped,
                              [&](int r, std::string_view record) { book(shown, r, record); });
}

}  // namespace planner
