/*
 * Reads a file once from front to back and returns each line as a record of fixed length. The
 * constructor resolves the name and opens the file or throws FileError; next() then refills one
 * string for every record.
 */
#include "planner/calc/record_stream.hpp"

#include <cerrno>
#include <cstring>

#include "platform/files.hpp"

namespace planner {

namespace {

constexpr std::size_t buffer_size = 1 << 16;

std::string trimmed(std::string_view name) {
    const auto first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

}  // namespace

RecordStream::RecordStream(std::string_view dos_name, std::size_t record_length)
    : buffer_(new char[buffer_size]), length_(record_length), name_(trimmed(dos_name)) {
    const auto path = platform::resolve_dos_name(dos_name);
    if (!path) throw platform::FileError(name_ + ": not a usable file name or drive");
    // Set before open(), because a buffer offered afterwards may be ignored.
    in_.rdbuf()->pubsetbuf(buffer_.get(), buffer_size);
    in_.open(*path, std::ios::binary);
    if (!in_) throw platform::FileError(name_ + ": cannot open: " + std::strerror(errno));
}

std::optional<std::string_view> RecordStream::next() {
    if (!std::getline(in_, line_)) {
        // Separates a failed read from the normal end, which would otherwise look the same.
        if (in_.bad()) throw platform::FileError(name_ + ": read error");
        return std::nullopt;
    }
    if (in_.eof() && line_ == "\x1A") return std::nullopt;
    // Dropped before padding, or it would stay inside the record.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    line_.resize(length_, ' ');
    return std::string_view(line_);
}

}  // namespace planner
