/*
 * Turns a forms file that is empty, or shorter than its header claims, into entries on the skipped
 * list instead of errors.
 */
#include "planner/calc/forms_records.hpp"

#include <string>

namespace planner {

std::optional<std::string_view> read_header_record(platform::TextRecordFile& file, SkippedRecords& skipped) {
    const auto header = file.next();
    if (!header) skipped.note(file.display_name() + " record 1: the file is empty");
    return header;
}

void note_file_ends_early(const platform::TextRecordFile& file, int missing, int last, SkippedRecords& skipped) {
    // With last 10 and record 7 missing, 10 - 7 + 1 = 4 records are counted.
    skipped.note(file.display_name() + " record " + std::to_string(missing) +
                     ": beyond the end of the file (the header says " + std::to_string(last) + ")",
                 last - missing + 1);
}

}  // namespace planner
