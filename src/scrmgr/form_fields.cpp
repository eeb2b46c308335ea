/*
 * Splits urlencoded form bodies and Cookie headers into names and values. form_fields cuts the
 * body at '&' and each pair at its first '=', and only then has unescape decode the two halves,
 * with hex_digit reading the digits of an escape. cookie_value walks its header in the same way at
 * ';' but decodes nothing. No state is kept between calls.
 */
#include "scrmgr/form_fields.hpp"

namespace scrmgr {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must lie inside the text: "%4" fails here, while "%41" becomes 4 * 16 +
            // 1 = 65, the letter A.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::map<std::string, std::string>> form_fields(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        // Decoding after the split keeps an escaped %26 or %3D as data instead of a separator.
        std::optional<std::string> name = unescape(pair.substr(0, eq));
        std::optional<std::string> value = unescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        // Names are compared decoded, so "a=1&%61=2" counts as a duplicate and refuses the whole
        // body.
        if (!name || !value || !fields.emplace(std::move(*name), std::move(*value)).second) return std::nullopt;
    }
    return fields;
}

std::string cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t semi = header.find(';');
        const std::string_view pair = trimmed(header.substr(0, semi));
        header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
        const std::size_t eq = pair.find('=');
        // The first match wins. A cookie with an empty value gives the same result as a missing
        // one.
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) return std::string(pair.substr(eq + 1));
    }
    return {};
}

}  // namespace scrmgr
