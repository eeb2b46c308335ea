#include "planner/data/other_forms_file.hpp"

#include <algorithm>

#include "planner/data/form_fields.hpp"
#include "platform/files.hpp"
#include "platform/safe_files.hpp"
#include "shared/fixed_width.hpp"
#include "shared/text.hpp"

namespace planner {

namespace {

constexpr std::size_t record_length = 50;

std::size_t record_start(int n) { return forms_record_stride * static_cast<std::size_t>(n - 1); }

}  // namespace

std::string forms_file_display_name(std::string_view dos_name) { return shared::trim_blanks(dos_name); }

std::string forms_file_name(const FileNames& files) { return forms_file_display_name(files.other_forms.view()); }

namespace {

// Every line 50 characters and CR LF; a last record without its line end
// is completed when the file is next changed.
bool holds_fixed_records(const std::string& bytes) {
    std::size_t start = 0;
    for (; start + forms_record_stride <= bytes.size(); start += forms_record_stride) {
        const std::string_view text(bytes.data() + start, record_length);
        if (text.find_first_of("\r\n") != std::string_view::npos) return false;
        if (bytes[start + record_length] != '\r' || bytes[start + record_length + 1] != '\n') return false;
    }
    return bytes.find('\n', start) == std::string::npos;
}

// A file whose lines are not all 50 characters and CR LF (lines ending in
// LF only, or trailing blanks cut by an editor) is read line by line, as the
// calculation reads it, and kept as records of 50 characters and CR LF;
// read by byte position, its records would not be the ones the calculation
// books, and a form added to it would land where the calculation never looks.
std::string as_fixed_records(const std::string& bytes) {
    std::string records;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.resize(record_length, ' ');
        records += line + "\r\n";
        start = end + 1;
    }
    return records;
}

}  // namespace

FormsFile::FormsFile(std::string_view dos_name) : name_(dos_name), bytes_(platform::read_whole_file(dos_name)) {
    if (!holds_fixed_records(bytes_)) bytes_ = as_fixed_records(bytes_);
}

FormsCount read_forms_count(std::string_view display_name, std::string_view record1) {
    const std::string name(display_name);
    FormReader count(name, 1, record1);
    const std::optional<int> last = whole_number(count.integer(1, 10));
    if (!count.ok()) return {std::nullopt, count.describe()};
    if (!last) return {std::nullopt, name + " record 1: the number of forms is too large"};
    if (*last < 1) return {std::nullopt, name + " record 1: the number of the last form record is below 1"};
    return {last, {}};
}

int FormsFile::count() const {
    const FormsCount n = read_forms_count(forms_file_display_name(name_), record(1));
    if (!n.last)
        throw platform::FileError(forms_file_display_name(name_) +
                                  ", record 1: the number of the last form record is not readable");
    return *n.last;
}

std::string FormsFile::record(int n) const {
    std::string text;
    const std::size_t start = record_start(n);
    if (n >= 1 && start < bytes_.size()) text = bytes_.substr(start, record_length);
    text.resize(record_length, ' ');
    // A short last line may carry its line end inside the 50 characters.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

void FormsFile::make_room_for(int n) {
    const std::size_t needed = record_start(n + 1);
    while (bytes_.size() < needed) {
        const std::size_t at = bytes_.size() % forms_record_stride;
        if (at < record_length) bytes_.append(record_length - at, ' ');
        else if (at == record_length) bytes_ += "\r\n";
        else bytes_ += '\n';
    }
}

void FormsFile::set_record(int n, std::string_view text) {
    make_room_for(n);
    bytes_.replace(record_start(n), record_length, shared::left_aligned(text, record_length));
}

void FormsFile::set_count(int n) {
    make_room_for(1);
    bytes_.replace(0, 10, shared::fixed_int(n, 10));
}

int FormsFile::records_in_file() const {
    return static_cast<int>((bytes_.size() + forms_record_stride - 1) / forms_record_stride);
}

void FormsFile::save() const { platform::replace_file_atomically(name_, bytes_); }

void create_forms_file_if_missing(std::string_view dos_name) {
    if (platform::file_exists(dos_name)) return;
    std::string record1 = shared::fixed_int(1, 10);
    record1.resize(record_length, ' ');
    platform::replace_file_atomically(dos_name, record1 + "\r\n");
}

int open_forms_file(std::string_view dos_name) { return FormsFile(dos_name).count(); }

std::string read_form_record(std::string_view dos_name, int n) { return FormsFile(dos_name).record(n); }

int append_form_record(std::string_view dos_name, std::string_view record) {
    // Another program may change the file between our read and our save.
    const platform::UpdateLock lock(dos_name);
    FormsFile file(dos_name);
    // A short file gets its gap filled with blank records, but a count far
    // past the end (more than a whole list of forms) would mean gigabytes of
    // them: then the form goes right after the file's last record.
    const int last = file.count();
    const int n = last - file.records_in_file() > max_stored_forms ? file.records_in_file() + 1 : last + 1;
    file.set_record(n, record);
    file.set_count(n);
    file.save();
    return n;
}

void rewrite_form_record(std::string_view dos_name, int n, std::string_view record) {
    const platform::UpdateLock lock(dos_name);
    FormsFile file(dos_name);
    file.set_record(n, record);
    file.save();
}

int delete_form_record(std::string_view dos_name, int n) {
    const platform::UpdateLock lock(dos_name);
    FormsFile file(dos_name);
    const int last = file.count();
    if (n < 2 || n > last) return last;
    // Records past the end of the file read as blanks: moving them is bounded
    // by the file, whatever N claims.
    const int stop = std::min(last, file.records_in_file() + 1);
    for (int r = n; r < stop; ++r) file.set_record(r, file.record(r + 1));
    file.set_count(last - 1);
    file.save();
    return last - 1;
}

void erase_all_form_records(std::string_view dos_name) {
    const platform::UpdateLock lock(dos_name);
    FormsFile file(dos_name);
    file.set_count(1);
    file.save();
}

}  // namespace planner
