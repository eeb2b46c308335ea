// A text file of fixed-length records read front to back, one record at a
// time, with one buffer of fixed size: the forms files are read once from
// the first record to the last, so neither positioning nor an index of
// record starts is needed, and memory stays the same whatever the file's size.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TextRecordFile {
public:
    // Opens the file named as DOS does ("d:NAME.EXT"); throws FileError
    // naming the file when it is missing, not a regular file or unreadable.
    TextRecordFile(std::string_view dos_name, std::size_t record_length);
    // The file when a regular file is there, nullopt when none is (missing,
    // unusable name, a folder), found and opened with one look at its folder;
    // throws FileError naming the file when it is there but cannot be opened.
    static std::optional<TextRecordFile> open_if_present(std::string_view dos_name, std::size_t record_length);
    ~TextRecordFile();
    TextRecordFile(TextRecordFile&& other) noexcept;
    TextRecordFile(const TextRecordFile&) = delete;
    TextRecordFile& operator=(const TextRecordFile&) = delete;
    TextRecordFile& operator=(TextRecordFile&&) = delete;

    // The next record, blank-padded or cut to the record length, valid until
    // the next call; nullopt at the end. A CR before the line end is dropped,
    // so CR LF and LF-only files read alike; a lone end-of-file mark (0x1A)
    // on the last line is not a record.
    std::optional<std::string_view> next();
    // The name as the participant knows it ("A:DECFOR.TXT"), for messages.
    const std::string& display_name() const { return name_; }

private:
    TextRecordFile(int fd, std::string name, std::size_t record_length);
    bool refill();
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool at_eof_ = false;
    std::string record_;
    std::size_t length_;
    std::string name_;
};

}  // namespace platform
