/*
 * Sorts argv into options and operands in one pass from left to right, looking each option up in
 * the program's own table and two built-in entries. Both public readers wrap the same parsing
 * template and differ only in how text reaches the output, so they follow the same rules. The pass
 * stops at the first help request, version request or error. The result then holds a status but no
 * line, so a caller must test for the line before using it. The usage text is built from the table
 * the parser searches, so what it lists is also accepted.
 */
#include "platform/command_line.hpp"

#include <cstdio>

#include <algorithm>

#ifndef SUITE_VERSION
#define SUITE_VERSION "unknown"
#endif

namespace platform {

namespace {

// read_with recognises these two by address, so find_option must return pointers to these very
// objects, not to copies.
const OptionInfo help_option{"--help", "", "print this help and end"};
const OptionInfo version_option{"--version", "", "print the version and end"};

const OptionInfo* find_option(const ProgramUsage& usage, std::string_view name) {
    if (name == help_option.name || name == "-h") return &help_option;
    if (name == version_option.name) return &version_option;
    auto it = std::find_if(usage.options.begin(), usage.options.end(),
                           [&](const OptionInfo& o) { return o.name == name; });
    // This points into usage.options, so it is good only while that vector lives unchanged.
    return it == usage.options.end() ? nullptr : &*it;
}

void add_option_line(std::string& text, const OptionInfo& o) {
    std::string left = "  " + std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
    // Help texts line up after 24 characters: "  --summary FILE" is 16 long and gets 8 blanks. A
    // longer left part gets two blanks, so that it never runs into its help.
    if (left.size() < 24) left.resize(24, ' ');
    else left += "  ";
    text += left + std::string(o.help) + "\n";
}

}  // namespace

bool CommandLine::has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
}

// An option that takes no value yields an empty string when given, so nullopt still means that it
// was absent.
std::optional<std::string> CommandLine::value(std::string_view name) const {
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

std::string usage_text(const ProgramUsage& usage) {
    std::string text = "usage: " + std::string(usage.program) + " " + std::string(usage.synopsis) + "\n";
    if (!usage.description.empty()) text += std::string(usage.description) + "\n";
    text += "\noptions:\n";
    for (const OptionInfo& o : usage.options) add_option_line(text, o);
    add_option_line(text, help_option);
    add_option_line(text, version_option);
    if (!usage.settings.empty()) text += "\nsettings (environment variables):\n" + std::string(usage.settings) + "\n";
    return text;
}

std::string_view suite_version() { return SUITE_VERSION; }

namespace {

// `write(to_error, text)` says what --help, --version or a usage error print.
template <class Write>
CommandLineResult read_with(int argc, const char* const* argv, const ProgramUsage& usage, Write write,
                            bool options_before_operands_only) {
    CommandLine line;
    bool options_done = false;
    auto refuse = [&](const std::string& why) {
        write(true, std::string(usage.program) + ": " + why + "\n" + usage_text(usage));
        return CommandLineResult{std::nullopt, 2};
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            line.operands.push_back(arg);
            if (options_before_operands_only) options_done = true;
            continue;
        }
        // Only the first "--" is dropped; once options_done is set, a later one is kept as an
        // operand.
        if (arg == "--") {
            options_done = true;
            continue;
        }
        std::string name = arg, inline_value;
        bool has_inline = false;
        // The first "=" splits, so --set=a=b gives the name --set and the value a=b. With a single
        // dash the "=" stays in the name.
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
            has_inline = true;
        }
        const OptionInfo* o = find_option(usage, name);
        if (o == nullptr) return refuse("unknown option " + name);
        if (o == &help_option) {
            write(false, usage_text(usage));
            return CommandLineResult{std::nullopt, 0};
        }
        if (o == &version_option) {
            write(false, std::string(usage.program) + " " + std::string(suite_version()) + "\n");
            return CommandLineResult{std::nullopt, 0};
        }
        if (o->value.empty()) {
            if (has_inline) return refuse("option " + name + " takes no value");
            line.options.emplace_back(name, "");
        } else if (has_inline) {
            // The inline value may be empty: --out= stores "" and leaves the next argument alone.
            line.options.emplace_back(name, inline_value);
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "--out --help" stores --help
            // as the value. Advancing i keeps the loop from reading it again.
            line.options.emplace_back(name, argv[++i]);
        } else {
            return refuse("option " + name + " needs a value (" + std::string(o->value) + ")");
        }
    }
    return CommandLineResult{std::move(line), 0};
}

}  // namespace

CommandLineResult read_command_line(int argc, const char* const* argv, const ProgramUsage& usage, std::ostream& out,
                                    std::ostream& err, bool options_before_operands_only) {
    return read_with(
        argc, argv, usage, [&](bool to_error, const std::string& text) { (to_error ? err : out) << text; },
        options_before_operands_only);
}

CommandLineResult read_command_line(int argc, const char* const* argv, const ProgramUsage& usage, std::FILE* out,
                                    std::FILE* err, bool options_before_operands_only) {
    return read_with(
        argc, argv, usage,
        [&](bool to_error, const std::string& text) { std::fputs(text.c_str(), to_error ? err : out); },
        options_before_operands_only);
}

}  // namespace platform
