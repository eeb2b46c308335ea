// DECFOR.OTH, the other parties' forms file: 50-character records followed
// by CR LF; record 1 holds N (I10), the last record in use; records 2..N
// hold one form each, records beyond N may hold stale forms.
//
// Every change rereads the file and replaces it as a whole, atomically, with
// the record count written in the same step, so an interruption leaves
// either the old file or the new one. Bytes a change does not touch (the
// rest of record 1, stale records beyond N) are kept as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "planner/data/file_names.hpp"

namespace planner {

inline constexpr std::size_t forms_record_stride = 52;  // 50 characters and CR LF
// The list for edit and delete has room for 70 lines.
inline constexpr int max_stored_forms = 70;

// N of record 1 (I10 in positions 1-10): the last record in use, at least 1
// (the count of a file without forms). When it is no such number, `last` is
// empty and `problem` says why ("A:DECFOR.OTH record 1: ...").
struct FormsCount {
    std::optional<int> last;
    std::string problem;
};
FormsCount read_forms_count(std::string_view display_name, std::string_view record1);

// The file's bytes while one operation works on them.
class FormsFile {
public:
    explicit FormsFile(std::string_view dos_name);  // reads the file; throws platform::FileError

    // N from record 1; throws platform::FileError naming the file and record
    // when it is not a number of at least 1.
    int count() const;
    // Record n (1-based), 50 characters; blanks past the end of the file.
    std::string record(int n) const;
    void set_record(int n, std::string_view text);
    void set_count(int n);
    // Records the file holds, the last one possibly short.
    int records_in_file() const;
    void save() const;  // replaces the file atomically

private:
    void make_room_for(int n);
    std::string name_;
    std::string bytes_;
};

std::string forms_file_display_name(std::string_view dos_name);
// The other parties' forms file of this run, named as in messages.
std::string forms_file_name(const FileNames& files);

// A missing file is created holding only record 1 with N = 1 (52 bytes).
void create_forms_file_if_missing(std::string_view dos_name);
// N of record 1.
int open_forms_file(std::string_view dos_name);
// Record n of the file, 50 characters.
std::string read_form_record(std::string_view dos_name, int n);
// Stores a form in record N + 1 and N + 1 in record 1; returns the new N.
int append_form_record(std::string_view dos_name, std::string_view record);
// Writes a form over record n.
void rewrite_form_record(std::string_view dos_name, int n, std::string_view record);
// Moves records n + 1 .. N one place up and decreases N; returns the new N.
int delete_form_record(std::string_view dos_name, int n);
// N = 1; the old forms stay in the file beyond N.
void erase_all_form_records(std::string_view dos_name);

}  // namespace planner
