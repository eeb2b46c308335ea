#include "planner/app/print_layout.hpp"

#include <algorithm>
#include <array>

#include "shared/fixed_width.hpp"

namespace planner {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view new_page = "\r\n\f\b \r";

}  // namespace

void PrintUnit::record(std::string_view record) {
    const std::string_view text = record.empty() ? std::string_view() : record.substr(1);
    put_record(record.empty() ? ' ' : record[0], text);
    // Names and titles come from the data files: a control byte among them
    // would reach the printer (or a terminal showing the file) as a command.
    // (Changed where it landed, at the end of the report, through a table:
    // no test a character.)
    static constexpr auto printable = [] {
        std::array<char, 256> table{};
        for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
        return table;
    }();
    const auto landed = bytes_.end() - static_cast<std::ptrdiff_t>(text.size());
    std::transform(landed, bytes_.end(), landed, [](char c) { return printable[static_cast<unsigned char>(c)]; });
}

void PrintUnit::printer_codes(std::string_view codes) { put_record(' ', codes); }

void PrintUnit::put_record(char control, std::string_view text) {
    switch (control) {
        case '1':
            bytes_ += new_page;
            break;
        case '0':
            if (!first_) bytes_ += crlf;
            bytes_ += crlf;
            break;
        default:
            if (!first_) bytes_ += crlf;
            break;
    }
    bytes_ += text;
    first_ = false;
}

int printed_pages(std::string_view report) {
    int pages = 0;
    for (std::size_t at = report.find(new_page); at != std::string_view::npos; at = report.find(new_page, at + 1))
        ++pages;
    return pages;
}

std::string PrintUnit::close() {
    bytes_ += crlf;
    first_ = true;
    return std::move(bytes_);
}

void PrintLine::put(int position, std::string_view text) {
    if (position < 1) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(position - 1) + i;
        if (at >= chars_.size()) break;
        chars_[at] = text[i];
    }
}

std::string amount_field(double value) {
    return shared::fixed_real(value, 10, 0, shared::Rounding::halves_away_from_zero);
}

}  // namespace planner
