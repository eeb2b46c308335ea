/*
 * Turns a description into the byte image of a file of fixed 48-byte records. Each line that
 * read_description returns starts with a record number or range, which sets the span the line may
 * fill. The tokens after it are tried as raw bytes, then as a number, then as padded text, and are
 * written at an offset that runs through the span. The small parsers answer nullopt on a mismatch,
 * and build_record_file turns that into a DescriptionError naming the line. The image starts
 * zeroed at its largest size and is cut to length once every line is in.
 */
#include "company_source.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "desc_text.hpp"

namespace sample {
namespace {

constexpr int highest_record_number = 9999;

struct Range {
    int first = 0;
    int last = 0;
};

std::optional<int> parse_count(std::string_view text) {
    // Four digits at most keep the value within 9999, so the int cannot overflow. Leading zeros
    // count towards the length: "0012" gives 12, "00012" is refused.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    // Zero is refused because records and text widths count from 1.
    if (value < 1 || value > highest_record_number) return std::nullopt;
    return value;
}

std::optional<Range> parse_range(std::string_view token, int max_records) {
    const auto dash = token.find('-');
    // Without a dash the position is npos and substr takes the whole token, so "7" becomes the
    // range 7 to 7. "4-" leaves an empty second part and "4-5-6" leaves "5-6", and parse_count
    // refuses both.
    const auto first = parse_count(token.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : parse_count(token.substr(dash + 1));
    if (!first || !last || *last < *first || *last > max_records) return std::nullopt;
    return Range{*first, *last};
}

void put_le_double(std::string& bytes, std::size_t offset, double value) {
    // Shifting the integer gives the low byte first whatever the byte order of the host. 1.0 is
    // 0x3FF0000000000000, stored as six zero bytes, then F0 and 3F. The caller must have checked
    // that offset + 8 lies within bytes.
    auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}

// A text item: "TEXT"/W.
struct TextItem {
    std::string text;
    std::size_t width = 0;
};

std::optional<TextItem> parse_text_item(std::string_view token) {
    // The last quote-slash pair ends the text, so the text may itself contain one. In "ATLAS"/8 it
    // is found at index 6, which leaves five characters of text and "8" as the width.
    const auto slash = token.rfind("\"/");
    if (token.empty() || token.front() != '"' || slash == std::string_view::npos || slash == 0)
        return std::nullopt;
    const auto width = parse_count(token.substr(slash + 2));
    if (!width || *width > company_record_bytes) return std::nullopt;
    // The text may still be longer than the width here; build_record_file checks that, so that it
    // can give its own message.
    return TextItem{std::string(token.substr(1, slash - 1)), static_cast<std::size_t>(*width)};
}

// A raw-bytes item: bytes:0A1B... (pairs of hex digits).
std::optional<std::string> parse_bytes_item(std::string_view token) {
    if (!token.starts_with("bytes:")) return std::nullopt;
    const std::string_view hex = token.substr(6);
    if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int byte = 0;
        for (char ch : hex.substr(i, 2)) {
            const int digit = (ch >= '0' && ch <= '9') ? ch - '0'
                              : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                              : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                                         : -1;
            if (digit < 0) return std::nullopt;
            // The first digit of a pair is the high half: 1B gives 1 * 16 + 11 = 27.
            byte = byte * 16 + digit;
        }
        out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace

std::string build_record_file(std::string_view file_label, std::string_view description,
                              int min_records, int max_records) {
    // One slot more than there are records lets a record number be the index; slot 0 stays unused.
    std::vector<bool> described(static_cast<std::size_t>(max_records) + 1, false);
    int highest = min_records;
    std::string bytes(static_cast<std::size_t>(max_records) * company_record_bytes, '\0');

    for (const auto& line : read_description(file_label, description)) {
        const std::string at = where(file_label, line.number);
        // front() needs a token, and read_description drops lines that have none.
        const auto range = parse_range(line.tokens.front(), max_records);
        if (!range)
            throw DescriptionError(at + ": \"" + line.tokens.front() +
                                   "\" is not a record number 1.." + std::to_string(max_records) +
                                   " or a range of them such as 4-6");
        for (int r = range->first; r <= range->last; ++r) {
            // A second line for the same record would overwrite the first, so it is an error, even
            // where the two lines fill different bytes.
            if (described[static_cast<std::size_t>(r)])
                throw DescriptionError(at + ": record " + std::to_string(r) + " is described twice");
            described[static_cast<std::size_t>(r)] = true;
        }
        // A line with a record number and no values still counts: "600" alone stretches the file
        // to 600 records.
        highest = std::max(highest, range->last);

        // Records 434-436 run from byte 433 * 48 = 20784 up to 436 * 48 = 20928, room for 18
        // doubles. The limit never passes the end of the buffer, because parse_range has held last
        // to max_records.
        const std::size_t start = static_cast<std::size_t>(range->first - 1) * company_record_bytes;
        const std::size_t limit = static_cast<std::size_t>(range->last) * company_record_bytes;
        std::size_t offset = start;
        for (std::size_t i = 1; i < line.tokens.size(); ++i) {
            const std::string& token = line.tokens[i];
            if (const auto raw = parse_bytes_item(token)) {
                // Only the end of the span is checked, so raw bytes may run across a record
                // boundary inside a range.
                if (offset + raw->size() > limit)
                    throw DescriptionError(at + ": more values than the records hold");
                std::memcpy(bytes.data() + offset, raw->data(), raw->size());
                offset += raw->size();
            } else if (token.starts_with("bytes:")) {
                // Reached when the prefix is there but the digits are not in order, as in
                // bytes:ABC.
                throw DescriptionError(at + ": \"" + token + "\" is not bytes:HEX with pairs of hex digits");
            } else if (const auto number = parse_number(token)) {
                // A double never straddles two records.
                const std::size_t in_record = (offset - start) % company_record_bytes;
                // After a text of 44 characters, 44 + 8 exceeds 48, so the number moves on 4 bytes
                // to the next record and the skipped bytes stay zero. In the last record of the
                // span the limit check then refuses it.
                if (in_record + 8 > company_record_bytes) offset += company_record_bytes - in_record;
                if (offset + 8 > limit)
                    throw DescriptionError(at + ": more values than the records hold");
                put_le_double(bytes, offset, *number);
                offset += 8;
            } else if (const auto item = parse_text_item(token)) {
                if (item->text.size() > item->width)
                    throw DescriptionError(at + ": text \"" + item->text + "\" is longer than " +
                                           std::to_string(item->width) + " characters");
                const std::size_t in_record = (offset - start) % company_record_bytes;
                // Unlike a number, a text that would cross the boundary is refused, not moved to
                // the next record.
                if (in_record + item->width > company_record_bytes)
                    throw DescriptionError(at + ": text \"" + item->text + "\" does not fit into the record");
                if (offset + item->width > limit)
                    throw DescriptionError(at + ": more values than the records hold");
                // Blanks go in over the full width first, then the text on top, which leaves the
                // padding behind it.
                std::memset(bytes.data() + offset, ' ', item->width);
                std::memcpy(bytes.data() + offset, item->text.data(), item->text.size());
                offset += item->width;
            } else {
                throw DescriptionError(at + ": \"" + token +
                                       "\" is neither a number, a text \"...\"/width nor bytes:HEX");
            }
        }
    }
    bytes.resize(static_cast<std::size_t>(highest) * company_record_bytes);
    return bytes;
}

std::string build_company_file(std::string_view file_label, std::string_view description) {
    return build_record_file(file_label, description, company_records, highest_record_number);
}

std::string build_estimates_file(std::string_view file_label, std::string_view description) {
    // With minimum and maximum equal the result is always 15 * 48 = 720 bytes, and record 16 is
    // refused.
    return build_record_file(file_label, description, estimates_records, estimates_records);
}

}  // namespace sample
