/*
 * Carries one planner run from the first screen to the save on the way out, all through the screen
 * channel. The file names come first: they start at their initial values and move to another drive
 * until the company data is found. Only then is the company folder locked, the model loaded and
 * the session called. The save writes back under the same names that the load read from. Leaving
 * with Esc on an early screen returns no notes and never reaches the lock or the files.
 */
#include "planner/app/startup.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "planner/data/market_research.hpp"
#include "planner/data/session_save.hpp"
#include "platform/files.hpp"
#include "platform/safe_files.hpp"
#include "shared/drive_question.hpp"
#include "shared/key_wait.hpp"
#include "shared/program_run.hpp"

namespace planner {

namespace {

// The first screen; false when the participant leaves with Esc.
bool first_screen(channel::Channel& ch) {
    ch.send("LIBRARY,TRAVONAK.LBR");
    ch.send("MOUSE,YES");
    ch.send("USE,CFCF.AID");
    ch.send("EXIT,RET=C");
    ch.send("EXIT,RET=V,ESC=A");
    return shared::wait_for_key(ch);
}

// Asks for the data drive until the company data file is found; false on Esc.
bool find_company_data(FileNames& files, channel::Channel& ch) {
    // Each answer is tested again, so a drive without the company data just brings the question
    // back.
    while (!platform::file_exists(files.company_data.view())) {
        const std::optional<char> drive = shared::ask_for_data_drive(ch);
        if (!drive) return false;
        use_drive(files, *drive);
    }
    return true;
}

}  // namespace

void use_drive(FileNames& files, char drive) {
    // Prefixes go on fresh initial names, not on the current ones, so answers do not pile up: B
    // and then C gives "C:NAME", not "C:B:NAME".
    const FileNames initial;
    const std::string prefix = std::string(1, drive) + ":";
    auto on_drive = [&](const shared::FixedText<16>& name) {
        const std::string_view v = name.view();
        // The name is cut at its first blank to drop the padding; without a blank, find gives npos
        // and substr keeps the whole text.
        return shared::FixedText<16>(prefix + std::string(v.substr(0, v.find(' '))));
    };
    files.company_data = on_drive(initial.company_data);
    files.decision_forms = on_drive(initial.decision_forms);
    files.other_forms = on_drive(initial.other_forms);
    files.future_transactions = on_drive(initial.future_transactions);
    files.estimates = on_drive(initial.estimates);
    files.memo_library = on_drive(initial.memo_library);
}

void build_name_table(CompanyData& company, shared::NameTable& names) {
    names = shared::build_name_table(name_fields_of(company));
    if (!shared::currency5_in_use(company.extra_currency_count))
        company.stored_currency_name(5) = shared::not_used_currency_name;
}

void load_company_files(PlannerData& model) {
    load_estimates(model.files.estimates.view(), model.estimates);
    load_company_data(model.files.company_data.view(), model.company);
    // The name table and the market-research estimate are derived from the loaded data, so both
    // loads must come first.
    build_name_table(model.company, model.names);
    fill_market_research_estimate(model.company, model.estimates);
}

std::vector<std::string> run_planner(PlannerModel& model, channel::Channel& ch, Session session) {
    model.files = FileNames{};
    if (!first_screen(ch)) {
        ch.finish_with_empty_lines();
        return {};
    }
    if (!find_company_data(model.files, ch)) {
        ch.finish();
        return {};
    }
    // Declared at function level so that the lock is held through loading, session and save, until
    // the function returns or throws.
    std::optional<platform::FolderLock> lock;
    shared::lock_company_folder(lock, model.files.company_data.view(), "cashplan", ch, [&] { ch.finish(); });

    ch.send("MESSAGE,Reading data, please wait ...");
    ch.send("MEMO," + model.files.memo_library.str());  // all 16 characters, blanks included
    ch.flush();  // the message is on the screen while the files are read
    load_company_files(model);
    ch.send("MESSAGE, ");

    // A null session is allowed: the run then goes straight from loading to saving.
    if (session != nullptr) session(model, ch);

    ch.send("MESSAGE,Saving data, please wait ...");
    ch.flush();
    std::vector<std::string> notes;
    try {
        notes = save_session_files(model.files.estimates.view(), model.estimates, model.files.company_data.view(),
                                   model.company);
    } catch (const platform::FileError& e) {
        // The participant sees the reason first; the rethrow then hands the same error to the
        // caller.
        ch.send("MESSAGE,Not saved: " + std::string(e.what()));
        throw;
    }
    for (const std::string& note : notes) ch.send("MESSAGE," + note);
    ch.finish_with_empty_lines();
    return notes;
}

}  // namespace planner
