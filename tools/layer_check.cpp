// layer_check TABLE SRC_DIR: every #include "..." of a source file under
// SRC_DIR must stay in its own folder's layer or name a layer the table lets
// that layer call; and the libraries a layer's CMakeLists.txt defines link
// exactly the layers of its line (each of them, and no other). Exit status 0
// when all agree, 1 with one line per offending include or link otherwise, 2
// when the table cannot be read.
//
// The table, one layer a line ('#' starts a comment):
//     planner/calc: planner/data shared platform
//     temporary planner/calc/x.cpp -> planner/app/y.hpp
// A file belongs to the longest layer folder its path starts with. A
// "temporary" line lets one file include one header against the table while
// a move is under way; a temporary line that no include needs any more is an
// error too, so it is removed as soon as the move lands.

#include "platform/command_line.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct LayerTable {
    std::map<std::string, std::set<std::string>> may_include;  // layer -> layers below it
    std::set<std::pair<std::string, std::string>> temporary;   // (file, header), both under SRC_DIR
};

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::optional<LayerTable> read_table(const fs::path& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << path.string() << ": cannot be read\n";
        return std::nullopt;
    }
    LayerTable table;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::vector<std::string> parts = words(line);
        if (parts.size() == 4 && parts[0] == "temporary" && parts[2] == "->") {
            table.temporary.insert({parts[1], parts[3]});
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos || words(line.substr(0, colon)).size() != 1) {
            std::cerr << path.string() << ":" << number
                      << ": expected 'layer: lower layers...' or 'temporary FILE -> HEADER'\n";
            return std::nullopt;
        }
        auto& below = table.may_include[trim(line.substr(0, colon))];
        for (const std::string& layer : words(line.substr(colon + 1))) below.insert(layer);
    }
    for (const auto& [layer, below] : table.may_include)
        for (const std::string& lower : below)
            if (!table.may_include.contains(lower)) {
                std::cerr << path.string() << ": " << layer << " may include " << lower
                          << ", which is no layer of the table\n";
                return std::nullopt;
            }
    return table;
}

// The layer a path under SRC_DIR belongs to: the longest layer folder it starts with.
std::optional<std::string> layer_of(const LayerTable& table, const std::string& path) {
    std::optional<std::string> best;
    for (const auto& [layer, below] : table.may_include)
        if (path.starts_with(layer + "/") && (!best || layer.size() > best->size())) best = layer;
    return best;
}

bool is_source(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".cc";
}

// The header an include names, as a path under SRC_DIR: names with a folder
// are written from SRC_DIR, bare names and ./ ../ from the including file's folder.
std::string header_path(const std::string& file, const std::string& named) {
    if (named.find('/') != std::string::npos && !named.starts_with("."))
        return fs::path(named).lexically_normal().generic_string();
    return (fs::path(file).parent_path() / named).lexically_normal().generic_string();
}

std::string without_cmake_comments(const std::string& text) {
    std::string out;
    bool comment = false;
    for (char c : text) {
        if (c == '#') comment = true;
        if (c == '\n') comment = false;
        if (!comment) out += c;
    }
    return out;
}

// The words of every call of `command` in a CMake file: add_library(a b c) gives {a, b, c}.
std::vector<std::vector<std::string>> cmake_calls(const std::string& text, const std::string& command) {
    std::vector<std::vector<std::string>> calls;
    const std::regex start("(^|[^A-Za-z0-9_])" + command + R"(\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), start); it != std::sregex_iterator(); ++it) {
        const std::size_t open = static_cast<std::size_t>(it->position() + it->length());
        const std::size_t close = text.find(')', open);
        if (close == std::string::npos) break;
        calls.push_back(words(text.substr(open, close - open)));
    }
    return calls;
}

// The libraries each layer's CMakeLists.txt defines, and the layers they link.
struct LayerLinks {
    std::set<std::string> libraries;
    std::map<std::string, std::set<std::string>> links;  // library -> linked libraries
};

int check_links(const LayerTable& table, const fs::path& src) {
    std::map<std::string, LayerLinks> layers;
    std::map<std::string, std::string> layer_of_library;
    for (const auto& [layer, below] : table.may_include) {
        std::ifstream in(src / layer / "CMakeLists.txt");
        if (!in) continue;
        const std::string text = without_cmake_comments(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        LayerLinks& links = layers[layer];
        for (const auto& call : cmake_calls(text, "add_library"))
            if (!call.empty()) links.libraries.insert(call[0]), layer_of_library[call[0]] = layer;
        for (const auto& call : cmake_calls(text, "target_link_libraries"))
            if (!call.empty())
                for (std::size_t i = 1; i < call.size(); ++i) links.links[call[0]].insert(call[i]);
    }
    int faults = 0;
    for (const auto& [layer, links] : layers) {
        const std::string where = "src/" + layer + "/CMakeLists.txt: ";
        std::set<std::string> linked;
        for (const auto& [library, libraries] : links.links) {
            if (!links.libraries.contains(library)) continue;  // the programs link their own library
            for (const std::string& lib : libraries) {
                const auto found = layer_of_library.find(lib);
                if (found == layer_of_library.end() || found->second == layer) continue;
                linked.insert(found->second);
                if (!table.may_include.at(layer).contains(found->second)) {
                    std::cout << where << library << " links " << lib << " of " << found->second << ", which "
                              << layer << " may not call\n";
                    ++faults;
                }
            }
        }
        for (const std::string& lower : table.may_include.at(layer))
            if (layers.contains(lower) && !linked.contains(lower)) {
                std::cout << where << layer << " may call " << lower
                          << " but links none of its libraries: link it, or take it off " << layer << "'s line\n";
                ++faults;
            }
    }
    return faults;
}

}  // namespace

const platform::ProgramUsage usage{
    "layer_check",
    "TABLE SRC_DIR",
    "Checks that every #include of a source file under SRC_DIR stays in its own\n"
    "layer or names a layer that TABLE lets it call, and that each layer's\n"
    "libraries link exactly the layers TABLE names for it; status 1 with one line\n"
    "per offending include or link, 2 when the table cannot be read.",
    {},
    "",
};

int main(int argc, char** argv) {
    const platform::CommandLineResult command_line =
        platform::read_command_line(argc, argv, usage, std::cout, std::cerr);
    if (!command_line.line) return command_line.exit_status;
    const std::vector<std::string>& operands = command_line.line->operands;
    if (operands.size() != 2) {
        std::cerr << "layer_check: wants TABLE and SRC_DIR\n" << platform::usage_text(usage);
        return 2;
    }
    const std::optional<LayerTable> table = read_table(operands[0]);
    if (!table) return 2;
    const fs::path src = operands[1];

    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(src))
        if (entry.is_regular_file() && is_source(entry.path()))
            files.push_back(entry.path().lexically_relative(src).generic_string());
    std::sort(files.begin(), files.end());

    const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::set<std::pair<std::string, std::string>> used_temporary;
    int faults = 0;
    auto fault = [&](const std::string& where, const std::string& what) {
        std::cout << "src/" << where << ": " << what << "\n";
        ++faults;
    };
    for (const std::string& file : files) {
        const std::optional<std::string> own = layer_of(*table, file);
        if (!own) {
            fault(file, "its folder is in no layer of the table");
            continue;
        }
        std::ifstream in(src / file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, include_line)) continue;
            const std::string where = file + ":" + std::to_string(number);
            const std::string header = header_path(file, match[1]);
            const std::optional<std::string> target = layer_of(*table, header);
            if (!target) {
                fault(where, "includes \"" + std::string(match[1]) + "\", which is in no layer");
                continue;
            }
            if (*target == *own || table->may_include.at(*own).contains(*target)) continue;
            if (table->temporary.contains({file, header})) {
                used_temporary.insert({file, header});
                continue;
            }
            std::string allowed;
            for (const std::string& lower : table->may_include.at(*own)) allowed += " " + lower;
            fault(where, *own + " may not include " + header + " (" + *own + " may include:" +
                             (allowed.empty() ? std::string(" nothing") : allowed) + ")");
        }
    }
    for (const auto& [file, header] : table->temporary)
        if (!used_temporary.contains({file, header})) {
            std::cout << operands[0] << ": temporary " << file << " -> " << header
                      << " is no longer needed: remove it from the table\n";
            ++faults;
        }
    faults += check_links(*table, src);
    if (faults == 0) std::cout << files.size() << " files, every include and every link follows the layers\n";
    return faults == 0 ? 0 : 1;
}
