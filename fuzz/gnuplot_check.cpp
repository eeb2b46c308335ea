#include "gnuplot_check.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_support {

namespace {

[[noreturn]] void fault(std::size_t line, std::string_view what, std::string_view text) {
    std::fprintf(stderr, "fuzz: gnuplot script line %zu: %.*s: %.80s\n", line, static_cast<int>(what.size()),
                 what.data(), std::string(text).c_str());
    std::abort();
}

// Printable UTF-8: no C0 control but the line end, no DEL, no C1 control
// (U+0080..U+009F), no byte that is not part of a well-formed sequence.
void require_printable_utf8(std::string_view script) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < script.size();) {
        const auto c = static_cast<unsigned char>(script[i]);
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7f) fault(line, "control byte", script.substr(i));
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        if (length == 0 || i + length > script.size()) fault(line, "not UTF-8", script.substr(i));
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(script[i + k]) & 0xc0) != 0x80) fault(line, "not UTF-8", script.substr(i));
        if (c == 0xc2 && static_cast<unsigned char>(script[i + 1]) < 0xa0) fault(line, "C1 control", script.substr(i));
        i += length;
    }
}

std::vector<std::string_view> lines_of(std::string_view script) {
    std::vector<std::string_view> lines;
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        lines.push_back(script.substr(0, end));
        if (end == std::string_view::npos) break;
        script.remove_prefix(end + 1);
    }
    return lines;
}

bool finite_number(std::string_view token) {
    const std::string text(token);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(v);
}

// A data line: an optional double-quoted label (no quote inside), then
// numbers or '?' (missing), one blank apart.
void require_data_line(std::string_view line, std::size_t number) {
    std::string_view rest = line;
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) fault(number, "a label runs to the end of its line", line);
        rest.remove_prefix(close + 1);
        if (rest.empty()) fault(number, "a label without values", line);
        if (rest.front() != ' ') fault(number, "a label's quote closed inside it", line);
        rest.remove_prefix(1);
    }
    while (true) {
        const std::size_t blank = rest.find(' ');
        const std::string_view token = rest.substr(0, blank);
        if (token != "?" && !finite_number(token)) fault(number, "a data value that is not a finite number", line);
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
}

// The command with its single-quoted literals taken out (gnuplot neither
// substitutes nor escapes inside those; '' is a quote).
std::string without_literals(std::string_view line, std::size_t number) {
    std::string skeleton;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\'') {
            skeleton += line[i];
            continue;
        }
        for (++i;; ++i) {
            if (i >= line.size()) fault(number, "a string runs to the end of its line", line);
            if (line[i] != '\'') continue;
            if (i + 1 < line.size() && line[i + 1] == '\'') {
                ++i;
                continue;
            }
            break;
        }
        skeleton += "''";
    }
    return skeleton;
}

// Outside the literals only what our own commands are made of: no double
// quote (gnuplot runs `commands` in those), no macro '@', no ';' that would
// start another command, no comment, no block braces.
void require_command(std::string_view line, std::size_t number) {
    const std::string skeleton = without_literals(line, number);
    for (char c : skeleton) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             std::string_view(" $_:.,()[]+-'").find(c) != std::string_view::npos;
        if (!allowed) fault(number, "a character outside a string that our commands do not use", line);
    }
    const std::string_view word = std::string_view(skeleton).substr(0, skeleton.find(' '));
    if (word != "set" && word != "unset" && word != "plot") fault(number, "not a set, unset or plot command", line);
    if (skeleton.find("enhanced") != std::string::npos) fault(number, "enhanced text turned on again", line);
}

}  // namespace

void require_safe_gnuplot_script(std::string_view script, std::string_view terminal) {
    require_printable_utf8(script);
    const std::vector<std::string_view> lines = lines_of(script);
    // Texts reach the SVG plain only when enhanced text is off before any is set.
    if (lines.size() < 3 || lines[0] != "set encoding utf8" || lines[1] != terminal ||
        lines[2] != "set termoption noenhanced")
        fault(1, "does not start with the encoding, the terminal and enhanced text off", script);
    bool in_data = false;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (in_data) {
            if (line == "EOD") in_data = false;
            else require_data_line(line, i + 1);
            continue;
        }
        if (line.starts_with("$") && line.ends_with(" << EOD")) {
            const std::string_view name = line.substr(1, line.size() - 8);
            for (char c : name)
                if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) fault(i + 1, "a data block's name", line);
            in_data = true;
            continue;
        }
        require_command(line, i + 1);
    }
    if (in_data) fault(lines.size(), "a data block without its end", script.substr(script.size() - 20));
}

}  // namespace fuzz_support
