// Reading the sample description files and writing fixed-width fields.
//
// Description files are plain text: one entry per line, blanks between
// tokens, "#" starts a comment (outside quotes), a token may be a quoted
// text ("ATLAS HQ") or a key=value pair whose value may be quoted.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// A mistake in a description file, named by file and line.
struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SourceLine {
    int number = 0;                   // 1-based line number in the file
    std::vector<std::string> tokens;  // quotes kept, so texts can be told from numbers
};

// Where a token came from, for messages: "company.desc line 12".
std::string where(std::string_view file, int line);

// Splits a description text into its non-empty lines of tokens.
// Throws DescriptionError on an unclosed quote.
std::vector<SourceLine> read_description(std::string_view file_label, std::string_view text);

bool is_quoted(std::string_view token);
std::string unquote(std::string_view token);

// A whole-token number ("12.5", "-3", "1.5e6"); nullopt for anything else.
std::optional<double> parse_number(std::string_view token);

// Fixed-width fields as the forms files hold them. Numbers are right-aligned;
// with decimals > 0 they carry an explicit point and exactly that many
// decimals; with 0 they are whole numbers. nullopt when the value does not fit.
std::optional<std::string> format_number(double value, int width, int decimals);
// Text left-aligned and blank-padded; nullopt when longer than the width.
std::optional<std::string> format_text(std::string_view text, std::size_t width);

std::string read_file(const std::string& path);  // throws std::runtime_error

}  // namespace sample
