// Binary record files (COMPANY.DAT, COMPANY.EST) from their descriptions
// (company.desc, estimates.desc).
//
// One entry per line: a record number or a range "434-436", then the values
// stored from the start of the record. A number is an 8-byte little-endian
// double; "TEXT"/W is a text blank-padded to W characters; bytes:HEX puts
// the bytes as given (for filler in the unused tail of a record). In a range the
// values run on from one record into the next, six doubles to a record
// (so a T(3,5) table is one line of 15 values). Bytes not described stay 0.
#pragma once

#include <string>
#include <string_view>

namespace sample {

inline constexpr int company_records = 589;
inline constexpr int company_record_bytes = 48;

inline constexpr int estimates_records = 15;

// A file of at least `min_records` records and at most `max_records`: more
// than the minimum when the description names higher ones (a company file
// may go on past record 589). Throws DescriptionError naming the file and line.
std::string build_record_file(std::string_view file_label, std::string_view description,
                              int min_records, int max_records);

std::string build_company_file(std::string_view file_label, std::string_view description);
std::string build_estimates_file(std::string_view file_label, std::string_view description);

}  // namespace sample
