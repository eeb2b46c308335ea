#include "planner/app/startup.hpp"

#include <array>
#include <cmath>
#include <string>

#include "planner/data/company_file.hpp"
#include "planner/data/estimates_file.hpp"
#include "platform/files.hpp"
#include "shared/drive_question.hpp"
#include "shared/key_wait.hpp"

namespace planner {

namespace {

// Price class of each study code 1..81; 0 where a code has none.
constexpr std::array<int, 82> research_classes = [] {
    std::array<int, 82> k{};
    auto set = [&](int cls, std::initializer_list<int> codes) {
        for (int c : codes) k[static_cast<std::size_t>(c)] = cls;
    };
    auto range = [&](int cls, int from, int to, int except) {
        for (int c = from; c <= to; ++c)
            if (c != except) k[static_cast<std::size_t>(c)] = cls;
    };
    set(1, {1, 2, 20, 81});
    set(2, {23, 79, 80});
    set(3, {6, 13, 18, 21, 22, 24, 26});
    range(3, 31, 49, 40);
    set(4, {3, 5, 14, 17, 27, 78});
    range(4, 51, 69, 60);
    range(4, 71, 75, 0);
    set(5, {9, 19, 30});
    set(6, {4, 8, 10, 25, 29, 76, 77});
    set(7, {7, 11, 12, 15, 16, 28, 40});
    return k;
}();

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
    while (!platform::file_exists(files.company_data.view())) {
        const std::optional<char> drive = shared::ask_for_data_drive(ch);
        if (!drive) return false;
        use_drive(files, *drive);
    }
    return true;
}

}  // namespace

void use_drive(FileNames& files, char drive) {
    const FileNames initial;
    const std::string prefix = std::string(1, drive) + ":";
    auto on_drive = [&](const suite::FixedText<16>& name) {
        const std::string_view v = name.view();
        return suite::FixedText<16>(prefix + std::string(v.substr(0, v.find(' '))));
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

double market_research_price(const CompanyData& company, double code) {
    if (code > company.research_code_limit || code == 0.0) return -1.0;
    // Only whole codes of the class table have a price (this also rules out NaN).
    if (!(code >= 1.0 && code < static_cast<double>(research_classes.size())) || std::floor(code) != code) return -1.0;
    const int k = research_classes[static_cast<std::size_t>(code)];
    if (k == 0) return -1.0;
    return company.research_price_class(k);
}

void fill_market_research_estimate(const CompanyData& company, Estimates& estimates) {
    if (estimates.market_research_estimate != 0.0) return;
    double sum = 0.0;
    for (int i = 1; i <= 10; ++i) {
        const double code = company.obligatory_research_codes(i);
        if (code == 0.0) continue;
        const double price = market_research_price(company, code);
        if (price > 0.0) sum += price;
    }
    estimates.market_research_estimate = sum;
}

void run_planner(PlannerModel& model, channel::Channel& ch, Session session) {
    model.files = FileNames{};
    if (!first_screen(ch)) {
        ch.finish_with_empty_lines();
        return;
    }
    if (!find_company_data(model.files, ch)) {
        ch.finish();
        return;
    }

    ch.send("MESSAGE,Reading data, please wait ...");
    ch.send("MEMO," + model.files.memo_library.str());  // all 16 characters, blanks included
    ch.flush();  // the message is on the screen while the files are read
    model.files.file_unit = 29;
    load_estimates(model.files.estimates.view(), model.estimates);
    load_company_data(model.files.company_data.view(), model.company);
    build_name_table(model.company, model.names);
    ch.send("MESSAGE, ");
    fill_market_research_estimate(model.company, model.estimates);

    if (session != nullptr) session(model, ch);

    ch.send("MESSAGE,Saving data, please wait ...");
    ch.flush();
    save_estimates(model.files.estimates.view(), model.estimates);
    save_company_data(model.files.company_data.view(), model.company);
    ch.finish_with_empty_lines();
}

}  // namespace planner
