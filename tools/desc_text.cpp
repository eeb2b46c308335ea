/*
 * Cuts description text into numbered lines of tokens and converts single fields between text and
 * values. The converters are strict: a token that is not wholly a number, or a value too wide for
 * its field, gives nullopt, and the caller words the error. read_description and read_file throw
 * instead. No state is shared between calls.
 */
#include "desc_text.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sample {

std::string where(std::string_view file, int line) {
    return std::string(file) + " line " + std::to_string(line);
}

std::vector<SourceLine> read_description(std::string_view file_label, std::string_view text) {
    std::vector<SourceLine> lines;
    int number = 0;
    std::size_t pos = 0;
    // Equality lets a text that ends in a newline yield one last empty line, which is dropped
    // below.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        ++number;
        SourceLine line{number, {}};
        std::string token;
        bool in_quote = false;
        bool has_token = false;
        for (char ch : raw) {
            if (in_quote) {
                token += ch;
                // The closing quote does not end the token, so "ATLAS HQ"/10 stays in one piece,
                // blank included.
                if (ch == '"') in_quote = false;
            } else if (ch == '#') {
                break;
            } else if (ch == ' ' || ch == '\t' || ch == '\r') {
                if (has_token) line.tokens.push_back(token);
                token.clear();
                has_token = false;
            } else {
                token += ch;
                has_token = true;
                if (ch == '"') in_quote = true;
            }
        }
        if (in_quote) throw DescriptionError(where(file_label, number) + ": quote not closed");
        // The last token has no blank after it to push it.
        if (has_token) line.tokens.push_back(token);
        if (!line.tokens.empty()) lines.push_back(std::move(line));
        if (end == text.size()) break;
        pos = end + 1;
    }
    return lines;
}

bool is_quoted(std::string_view token) {
    // The length test stops a lone quote from counting as both ends.
    return token.size() >= 2 && token.front() == '"' && token.back() == '"';
}

std::string unquote(std::string_view token) {
    if (is_quoted(token)) return std::string(token.substr(1, token.size() - 2));
    return std::string(token);
}

std::optional<double> parse_number(std::string_view token) {
    if (token.empty()) return std::nullopt;
    const std::string text(token);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The end test refuses "12x", ERANGE refuses 1e999, and isfinite refuses "inf" and "nan",
    // which strtod accepts.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::string> format_number(double value, int width, int decimals) {
    // Otherwise 2.5 would be rounded without notice.
    if (decimals == 0 && value != std::trunc(value)) return std::nullopt;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
    std::string out(buffer);
    // The printf width is only a minimum: 12345 at width 4 comes out five characters long.
    if (out.size() > static_cast<std::size_t>(width)) return std::nullopt;
    return out;
}

std::optional<std::string> format_text(std::string_view text, std::size_t width) {
    if (text.size() > width) return std::nullopt;
    std::string out(text);
    out.resize(width, ' ');
    return out;
}

std::string read_file(const std::string& path) {
    // Binary mode keeps carriage returns, which read_description treats as blanks outside quotes.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace sample
