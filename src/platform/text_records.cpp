#include "platform/text_records.hpp"

#include <fcntl.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/files.hpp"

namespace platform {

namespace {

constexpr std::size_t buffer_size = 1 << 16;
// Reading ahead starts after this many full buffers (256 KiB, some 1 800
// forms): below that a second thread costs more than it saves.
constexpr int full_reads_before_reading_ahead = 4;

ssize_t read_retrying(int fd, char* to, std::size_t size) {
    ssize_t n;
    while ((n = ::read(fd, to, size)) < 0 && errno == EINTR) {
    }
    return n;
}

// Waits until `a` no longer holds `old`. The other side changes it within
// microseconds (a read, or the records of a half), far sooner than a thread
// put to sleep is woken again on a busy machine: spin up to a fifth of a
// millisecond first, then sleep.
void wait_for_change(const std::atomic<std::uint32_t>& a, std::uint32_t old) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    do {
        for (int i = 0; i < 64; ++i) {
            if (a.load(std::memory_order_acquire) != old) return;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
    } while (std::chrono::steady_clock::now() < until);
    a.wait(old, std::memory_order_acquire);
}

}  // namespace

// Reading ahead: chunk k of the rest of the file goes into half k % 2 of
// the buffer, read by a second thread as soon as chunk k - 2 has been given
// back, or by the taking thread itself when the second has not claimed it
// yet: on a busy machine a new thread may wait long for a processor, and
// then the file is simply read as without it. The second thread never
// holds the taking one up at the end either: it owns the file and the
// buffer from the start, and whichever thread lets go last frees them.
class TextRecordFile::ReadAhead {
public:
    static constexpr std::size_t half_size = buffer_size / 2;

    // Reads the rest of `fd` from `offset` on; throws std::system_error
    // when no thread can be started (the file and buffer are then kept).
    ReadAhead(int& fd, std::unique_ptr<char[]>& buffer, off_t offset) : shared_(std::make_shared<Shared>()) {
        shared_->offset = offset;
        shared_->halves[0] = buffer.get();
        shared_->halves[1] = buffer.get() + half_size;
        shared_->fd = std::exchange(fd, -1);
        shared_->buffer = std::move(buffer);
        try {
            std::thread([shared = shared_] { read_ahead(*shared); }).detach();
        } catch (...) {
            fd = std::exchange(shared_->fd, -1);
            buffer = std::move(shared_->buffer);
            throw;
        }
    }
    ~ReadAhead() {
        shared_->stop.store(true, std::memory_order_release);
        shared_->taken.fetch_add(2, std::memory_order_release);  // wakes the reader waiting for a free half
        shared_->taken.notify_one();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Gives back the chunk taken last, then takes the next: its bytes and
    // their count (0 at the end of the file, -1 after a read error, with
    // its errno in `error`).
    std::pair<char*, ssize_t> next_chunk(int& error) {
        Shared& s = *shared_;
        if (next_ > 0) {
            s.taken.store(next_, std::memory_order_release);
            s.taken.notify_one();
        }
        const std::uint32_t k = next_++;
        const std::uint32_t half = k % 2;
        std::uint32_t held = s.filled[half].load(std::memory_order_acquire);
        if (held != k + 1) {
            std::uint32_t unclaimed = k;
            if (s.claimed.compare_exchange_strong(unclaimed, k + 1, std::memory_order_acq_rel)) {
                read_chunk(s, k);
            } else {
                while ((held = s.filled[half].load(std::memory_order_acquire)) != k + 1) wait_for_change(s.filled[half], held);
            }
        }
        error = s.errors[half];
        return {s.halves[half], s.counts[half]};
    }

private:
    struct Shared {
        int fd = -1;
        std::unique_ptr<char[]> buffer;
        char* halves[2] = {nullptr, nullptr};
        off_t offset = 0;                          // where chunk 0 starts
        ssize_t counts[2] = {0, 0};
        int errors[2] = {0, 0};
        std::atomic<std::uint32_t> claimed{0};     // chunks either thread has set out to read
        std::atomic<std::uint32_t> filled[2]{};    // per half: 1 + the chunk it holds, 0 for none yet
        std::atomic<std::uint32_t> taken{0};       // chunks given back
        std::atomic<bool> stop{false};
        ~Shared() {
            if (fd >= 0) ::close(fd);
        }
    };

    static void read_chunk(Shared& s, std::uint32_t k) {
        const std::uint32_t half = k % 2;
        const off_t at = s.offset + static_cast<off_t>(k) * static_cast<off_t>(half_size);
        ssize_t n;
        while ((n = ::pread(s.fd, s.halves[half], half_size, at)) < 0 && errno == EINTR) {
        }
        s.counts[half] = n;
        s.errors[half] = n < 0 ? errno : 0;
        s.filled[half].store(k + 1, std::memory_order_release);
        s.filled[half].notify_one();
    }

    // The second thread: claims the next chunk once its half is free and
    // reads it, until the end of the file, a read error or the stop.
    static void read_ahead(Shared& s) {
        for (;;) {
            std::uint32_t k = s.claimed.load(std::memory_order_acquire);
            const std::uint32_t taken = s.taken.load(std::memory_order_acquire);
            if (s.stop.load(std::memory_order_acquire)) return;
            if (k - taken >= 2) {  // both halves still in use
                wait_for_change(s.taken, taken);
                continue;
            }
            if (!s.claimed.compare_exchange_strong(k, k + 1, std::memory_order_acq_rel)) continue;
            read_chunk(s, k);
            if (s.counts[k % 2] <= 0) return;  // the end, or an error the taking thread reports
        }
    }

    std::shared_ptr<Shared> shared_;
    std::uint32_t next_ = 0;  // the chunk to take next (the taking thread's own)
};

TextRecordFile::TextRecordFile(std::string_view dos_name, std::size_t record_length)
    : buffer_(new char[buffer_size]), chunk_(buffer_.get()), length_(record_length), name_(shown_name(dos_name)) {
    const std::filesystem::path path = path_to_read(dos_name);
    // Read straight into the record buffer: no stream buffer of its own.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw FileError(name_ + ": cannot open: " + std::strerror(errno));
    record_.reserve(record_length);
}

TextRecordFile::TextRecordFile(int fd, std::string name, std::size_t record_length)
    : fd_(fd), buffer_(new char[buffer_size]), chunk_(buffer_.get()), length_(record_length), name_(std::move(name)) {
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
      chunk_(other.chunk_),
      begin_(other.begin_),
      end_(other.end_),
      at_eof_(other.at_eof_),
      full_reads_(other.full_reads_),
      ahead_(std::move(other.ahead_)),
      record_(std::move(other.record_)),
      length_(other.length_),
      name_(std::move(other.name_)) {}

TextRecordFile::~TextRecordFile() {
    if (fd_ >= 0) ::close(fd_);  // once reading ahead, the file is the reading thread's to close
}

// Reads the next bytes, every byte before them taken; false when nothing more came.
bool TextRecordFile::refill() {
    if (at_eof_) return false;
    if (!ahead_ && full_reads_ >= full_reads_before_reading_ahead) {
        // Chunks are read by their place in the file, so either thread can read the next.
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        try {
            if (at >= 0) ahead_ = std::make_unique<ReadAhead>(fd_, buffer_, at);
        } catch (const std::system_error&) {
        }
        if (!ahead_) full_reads_ = -1;  // read on in this thread alone
    }
    ssize_t n;
    int error = 0;
    if (ahead_) {
        std::tie(chunk_, n) = ahead_->next_chunk(error);
    } else {
        n = read_retrying(fd_, chunk_, buffer_size);
        error = errno;
        if (n == static_cast<ssize_t>(buffer_size) && full_reads_ >= 0) ++full_reads_;
    }
    if (n < 0) throw FileError(name_ + ": read error: " + std::strerror(error));
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    if (n == 0) at_eof_ = true;
    return n > 0;
}

std::optional<std::string_view> TextRecordFile::next_in_general() {
    record_.clear();
    for (;;) {
        const char* start = chunk_ + begin_;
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
