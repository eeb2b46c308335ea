// COMPANY.DAT as a byte image for load-and-save tests: every byte a filler
// that differs from its neighbours (so a lost or moved byte shows), with the
// named values set where a test needs them. Companies that a program works
// with are built from descriptions instead (company.hpp).
#pragma once

#include <string>

#include "platform/files.hpp"

namespace test_support {

class CompanyImage {
public:
    static constexpr std::size_t record_size = 48;

    // `records` records of filler bytes that differ from record to record
    // (each 8 of them a double the planner can work with: the last byte of
    // each keeps the magnitude between 1e-14 and 1e15), with currency 5 in use and currency
    // values already relative to currency 1, so that a load and a save change
    // nothing.
    explicit CompanyImage(std::size_t records = 600) : bytes_(records * record_size, '\0') {
        for (std::size_t i = 0; i < bytes_.size(); ++i)
            bytes_[i] = static_cast<char>(i % 8 == 7 ? 0x3D + (i / 8) % 6 : 0x21 + (i * 7 + i / 48) % 90);
        if (records < 262) return;
        value(9, 0, 1.0);
        value(239, 0, 1.0), value(239, 1, 2.0), value(239, 2, 4.0), value(256, 0, 0.5), value(262, 0, 8.0);
    }
    CompanyImage& value(int record, std::size_t index0, double v) {
        std::string rec = bytes_.substr(offset(record), record_size);
        platform::put_double(rec, index0, v);
        bytes_.replace(offset(record), record_size, rec);
        return *this;
    }
    CompanyImage& text(int record, std::size_t at, std::size_t width, std::string_view t) {
        std::string rec = bytes_.substr(offset(record), record_size);
        platform::put_text(rec, at, width, t);
        bytes_.replace(offset(record), record_size, rec);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }

    static std::size_t offset(int record) { return (static_cast<std::size_t>(record) - 1) * record_size; }

private:
    std::string bytes_;
};

}  // namespace test_support
