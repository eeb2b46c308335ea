// A text file of fixed-length records read front to back, one record at a
// time, with one buffer of fixed size: the forms files are read once from
// the first record to the last, so neither positioning nor an index of
// record starts is needed, and memory stays the same whatever the file's size.
// A large file is read ahead by a second thread, into one half of the same
// buffer while the records of the other half are taken: the time of copying
// a file that no longer fits the processor's caches then overlaps the time
// of using its records.
#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstring>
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
    std::optional<std::string_view> next() {
        // The common record, kept inline: full length, its CR LF after it,
        // no line end inside, and all of it in the buffer.
        const char* const start = chunk_ + begin_;
        if (end_ - begin_ >= length_ + 2 && start[length_] == '\r' && start[length_ + 1] == '\n' &&
            no_line_end(start, length_)) {
            begin_ += length_ + 2;
            return std::string_view(start, length_);
        }
        return next_in_general();
    }
    // The name as the participant knows it ("A:DECFOR.TXT"), for messages.
    const std::string& display_name() const { return name_; }

private:
    // True when none of the n bytes at `p` is a line feed.
    static bool no_line_end(const char* p, std::size_t n) {
#ifdef __SSE2__
        if (n >= 16) {
            const __m128i lf = _mm_set1_epi8('\n');
            __m128i seen = _mm_setzero_si128();
            std::size_t i = 0;
            for (; i + 64 <= n; i += 64) {  // four at a time: a record is read in few steps
                const auto* q = reinterpret_cast<const __m128i*>(p + i);
                seen = _mm_or_si128(seen, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(q), lf),
                                                                    _mm_cmpeq_epi8(_mm_loadu_si128(q + 1), lf)),
                                                       _mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(q + 2), lf),
                                                                    _mm_cmpeq_epi8(_mm_loadu_si128(q + 3), lf))));
            }
            for (; i + 16 <= n; i += 16)
                seen = _mm_or_si128(seen, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf));
            if (i < n)  // the last 16 bytes, overlapping what was seen
                seen = _mm_or_si128(seen, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)), lf));
            return _mm_movemask_epi8(seen) == 0;
        }
#endif
        return std::memchr(p, '\n', n) == nullptr;
    }
    std::optional<std::string_view> next_in_general();
    TextRecordFile(int fd, std::string name, std::size_t record_length);
    bool refill();
    class ReadAhead;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    char* chunk_;            // the bytes read last: buffer_, or one half of it once reading ahead
    std::size_t begin_ = 0;  // unread bytes are chunk_[begin_, end_)
    std::size_t end_ = 0;
    bool at_eof_ = false;
    int full_reads_ = 0;  // reads that filled the buffer, before reading ahead
    std::unique_ptr<ReadAhead> ahead_;
    std::string record_;
    std::size_t length_;
    std::string name_;
};

}  // namespace platform
