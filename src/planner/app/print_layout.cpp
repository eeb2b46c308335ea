#include "planner/app/print_layout.hpp"

#include "shared/fixed_width.hpp"

namespace planner {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view new_page = "\r\n\f\b \r";

}  // namespace

void PrintUnit::record(std::string_view record) {
    const char control = record.empty() ? ' ' : record[0];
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
    if (!record.empty()) bytes_ += record.substr(1);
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
