#include "platform/text_records.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files.hpp"

namespace platform {

namespace {

constexpr std::size_t buffer_size = 1 << 16;

}  // namespace

TextRecordFile::TextRecordFile(std::string_view dos_name, std::size_t record_length)
    : buffer_(new char[buffer_size]), length_(record_length), name_(shown_name(dos_name)) {
    const std::filesystem::path path = path_to_read(dos_name);
    // Read straight into the record buffer: no stream buffer of its own.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw FileError(name_ + ": cannot open: " + std::strerror(errno));
    record_.reserve(record_length);
}

TextRecordFile::TextRecordFile(int fd, std::string name, std::size_t record_length)
    : fd_(fd), buffer_(new char[buffer_size]), length_(record_length), name_(std::move(name)) {
    record_.reserve(record_length);
}

std::optional<TextRecordFile> TextRecordFile::open_if_present(std::string_view dos_name, std::size_t record_length) {
    const int fd = open_existing_regular_file(dos_name);
    if (fd < 0) return std::nullopt;
    try {
        return TextRecordFile(fd, shown_name(dos_name), record_length);
    } catch (...) {
        ::close(fd);
        throw;
    }
}

TextRecordFile::TextRecordFile(TextRecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_),
      at_eof_(other.at_eof_),
      record_(std::move(other.record_)),
      length_(other.length_),
      name_(std::move(other.name_)) {}

TextRecordFile::~TextRecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Moves the unread bytes to the front and reads more; false when nothing more came.
bool TextRecordFile::refill() {
    if (at_eof_) return false;
    const std::size_t kept = end_ - begin_;
    std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    ssize_t n;
    while ((n = ::read(fd_, buffer_.get() + end_, buffer_size - end_)) < 0 && errno == EINTR) {
    }
    if (n < 0) throw FileError(name_ + ": read error: " + std::strerror(errno));
    const auto got = static_cast<std::size_t>(n);
    end_ += got;
    if (got == 0) at_eof_ = true;
    return got > 0;
}

std::optional<std::string_view> TextRecordFile::next_in_general() {
    record_.clear();
    for (;;) {
        const char* start = buffer_.get() + begin_;
        const std::size_t available = end_ - begin_;
        const void* newline = std::memchr(start, '\n', available);
        if (newline) {
            std::size_t n = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
            begin_ += n + 1;
            if (record_.empty()) {
                if (n > 0 && start[n - 1] == '\r') --n;
                // A full-length line is handed out where it lies in the buffer.
                if (n >= length_) return std::string_view(start, length_);
                record_.assign(start, n);
                record_.resize(length_, ' ');
                return std::string_view(record_);
            }
            record_.append(start, n);
            break;
        }
        // A line longer than the buffer keeps only what a record can hold.
        record_.append(start, std::min(available, length_ + 1 - std::min(record_.size(), length_ + 1)));
        begin_ = end_;
        if (!refill()) {
            if (record_.empty() || record_ == "\x1A") return std::nullopt;  // end, or a lone end-of-file mark
            break;
        }
    }
    if (!record_.empty() && record_.back() == '\r') record_.pop_back();
    record_.resize(length_, ' ');
    return std::string_view(record_);
}

}  // namespace platform
