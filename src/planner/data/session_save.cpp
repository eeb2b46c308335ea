/*
 * Turns both files into bytes in memory, prepares a replacement or a side copy for each, and only
 * then commits them in order. The files, pending and mine_names sequences run in step, so one
 * index means the same file in all three. The lines returned are the commits' notes, followed by
 * the reason for each file left as it is.
 */
#include "planner/data/session_save.hpp"

#include <optional>

#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "platform/safe_files.hpp"

namespace planner {

namespace {

struct SavedFile {
    std::string_view name;
    std::string bytes;
    std::optional<std::string> not_replaced;  // why the file itself stays as it is
};

}  // namespace

std::vector<std::string> save_session_files(std::string_view estimates_file, const Estimates& estimates,
                                            std::string_view company_file, const CompanyData& company) {
    SavedFile files[] = {
        {estimates_file, estimates_bytes(estimates), std::nullopt},
        {company_file, company_file_bytes(company), company_file_changed(company_file, company)},
    };
    std::vector<platform::PendingReplace> pending;
    std::vector<std::string> mine_names;
    for (SavedFile& f : files) {
        if (!f.not_replaced) {
            try {
                pending.emplace_back(f.name, f.bytes);
                // Empty, but it keeps mine_names level with pending: without it a refused second
                // file would look for its name one entry too far.
                mine_names.emplace_back();
                continue;
            } catch (const platform::FileRefused& e) {
                // A refusal only diverts this file to the copy below; other exceptions leave the
                // function before the first commit.
                f.not_replaced = e.what();
            }
        }
        pending.push_back(platform::mine_copy(f.name, f.bytes));
        mine_names.push_back(pending.back().target().filename().string());
    }
    // Every temporary is complete: only the renames are left.
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const std::string note = pending[i].commit();
        if (!note.empty()) messages.push_back(note);
    }
    for (std::size_t i = 0; i < std::size(files); ++i)
        if (files[i].not_replaced) messages.push_back(*files[i].not_replaced + ": this session's data is saved as " + mine_names[i]);
    return messages;
}

}  // namespace planner
