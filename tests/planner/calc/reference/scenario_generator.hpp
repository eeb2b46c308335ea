// Random but valid companies and forms files for the differential test, with
// edge values (zero rates, zero and negative balances, currency 5 on and off)
// and, now and then, a field that cannot be booked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "planner/data/company_data.hpp"

namespace refcalc {

// A fixed-length text file: record 1 says N, records 2..N follow.
struct FormsFile {
    bool present = true;
    std::string header;                // without N, which rendering fills in
    std::vector<std::string> records;  // records 2.. as written
    int missing_records = 0;           // N points this far past the last record
    std::size_t length = 0;
    bool lf_only = false;              // LF line ends and no trailing blanks
    bool trimmed = false;              // CR LF lines without their trailing blanks
    bool end_of_file_mark = false;     // (CR LF files) a DOS end-of-file byte after the last record
    bool no_final_line_end = false;    // (LF files) the last line ends without LF
    std::vector<bool> overlong_lines;  // (LF or trimmed) lines carrying text past the record
    bool empty = false;                // not a byte in the file
    std::string count_override;        // written in place of N when not empty

    std::string render() const;
};

struct Scenario {
    planner::CompanyData company;
    planner::Estimates estimates;
    FormsFile decision_forms;       // DECFOR.TXT, 140 characters
    FormsFile future_transactions;  // DECFOR.FUT, 190 characters
    FormsFile other_forms;          // DECFOR.OTH, 50 characters
};

Scenario generate_scenario(std::uint64_t seed);

// Writes the present files as DECFOR.TXT, DECFOR.FUT and DECFOR.OTH into dir
// and removes the absent ones.
void write_forms_files(const Scenario& s, const std::filesystem::path& dir);

}  // namespace refcalc
