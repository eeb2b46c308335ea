// companydata dump FILE [--hex]: prints every named item of a company data
// file, one per line ("holdings(2,3) = 1234.5"), then every carried record
// as its six values (and, with --hex, its 48 bytes), so the file can be read
// and compared with ordinary text tools. The file is read by the planner's
// own loader, so the dump shows what the planner sees (currency values
// already normalised to currency 1, the derived exchange rates included).
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/command_line.hpp"
#include "planner/data/company_data.hpp"
#include "planner/data/company_file.hpp"
#include "planner/data/company_layout.hpp"

namespace {

using planner::CompanyData;

std::string number_text(double v) {
    char buffer[40];
    // Fifteen significant digits print 0.1 as 0.1 and not as 0.10000000000000001, but doubles that
    // differ only beyond them look the same. The longest results, such as -1.23456789012345e-308,
    // take 22 characters and fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

template <std::size_t N>
void print_text(std::string_view name, const shared::FixedText<N>& text) {
    // The precision N bounds what printf reads, so the text needs no terminating zero. Trailing
    // blanks are printed too, while a zero byte inside the text would end it early.
    std::printf("%.*s = \"%.*s\"\n", static_cast<int>(name.size()), name.data(), static_cast<int>(N),
                text.view().data());
}

void print_value(std::string_view name, double v) {
    // The name goes out with an explicit length because a string_view need not end in a zero.
    std::printf("%.*s = %s\n", static_cast<int>(name.size()), name.data(), number_text(v).c_str());
}

// Every element with its 1-based indices; the last index runs fastest, as
// the table stores them.
template <typename T, int... Dims>
void print_table(std::string_view name, const shared::Table<T, Dims...>& table) {
    using TableType = shared::Table<T, Dims...>;
    // Must be a compile-time constant, since it sizes the index array below.
    constexpr int rank = TableType::rank;
    std::size_t k = 0;
    for (const T& element : table) {
        std::array<int, rank> index{};
        // Peels the indices off the running position, last dimension first. With extents 3 and 5,
        // position 7 gives 7 % 5 + 1 = 3 and leaves 1, then 1 % 3 + 1 = 2, so the label ends in
        // (2,3).
        std::size_t rest = k;
        for (int d = rank - 1; d >= 0; --d) {
            const auto extent = static_cast<std::size_t>(TableType::extent(d));
            index[static_cast<std::size_t>(d)] = static_cast<int>(rest % extent) + 1;
            rest /= extent;
        }
        std::string label(name);
        label += '(';
        for (int d = 0; d < rank; ++d) {
            if (d > 0) label += ',';
            label += std::to_string(index[static_cast<std::size_t>(d)]);
        }
        label += ')';
        // Chosen at compile time, so that only the call that suits T is compiled. An element type
        // other than double has to be a FixedText.
        if constexpr (std::is_same_v<T, double>)
            print_value(label, element);
        else
            print_text(label, element);
        // Has to advance once per element, or the labels drift away from the values.
        ++k;
    }
}

void print_named_items(const CompanyData& c) {
    // The order of these calls is the order of the output, and each label is typed by hand beside
    // its member. An item added to CompanyData shows up only once it gets a line here, and a
    // renamed member needs its label changed as well.
    print_text("home_office_name", c.home_office_name);
    print_table("stored_area_name", c.stored_area_name);
    print_table("stored_currency_name", c.stored_currency_name);
    print_table("stored_product_name", c.stored_product_name);
    print_text("report_subtitle", c.report_subtitle);
    print_value("extra_currency_count", c.extra_currency_count);
    print_table("surface_freight_cost", c.surface_freight_cost);
    print_table("surface_freight_break", c.surface_freight_break);
    print_table("air_freight_cost", c.air_freight_cost);
    print_table("air_freight_break", c.air_freight_break);
    print_table("plant_acquisition_cost", c.plant_acquisition_cost);
    print_table("research_price_class", c.research_price_class);
    print_value("research_code_limit", c.research_code_limit);
    print_table("ap_ar_two_periods_pct", c.ap_ar_two_periods_pct);
    print_table("ap_ar_one_period_pct", c.ap_ar_one_period_pct);
    print_table("local_govsec_rate", c.local_govsec_rate);
    print_table("local_borrowing_rate", c.local_borrowing_rate);
    print_table("supplier_credit_low_rate", c.supplier_credit_low_rate);
    print_table("supplier_credit_break", c.supplier_credit_break);
    print_table("supplier_credit_high_rate", c.supplier_credit_high_rate);
    print_table("exchange_commission_rate", c.exchange_commission_rate);
    print_table("positive_balance_rate", c.positive_balance_rate);
    print_table("negative_balance_break", c.negative_balance_break);
    print_table("negative_balance_low_rate", c.negative_balance_low_rate);
    print_table("negative_balance_high_rate", c.negative_balance_high_rate);
    print_table("currency_value", c.currency_value);
    print_table("ho_govsec_rate", c.ho_govsec_rate);
    // Single numbers go through print_value and carry no index in their label, unlike the tables
    // around them.
    print_value("ho_supplier_credit_low_rate", c.ho_supplier_credit_low_rate);
    print_value("ho_supplier_credit_break", c.ho_supplier_credit_break);
    print_value("ho_supplier_credit_high_rate", c.ho_supplier_credit_high_rate);
    print_value("ho_minimum_cash", c.ho_minimum_cash);
    print_table("ho_positive_balance_rate", c.ho_positive_balance_rate);
    print_table("ho_exchange_commission_rate", c.ho_exchange_commission_rate);
    print_table("ho_negative_balance_low_rate", c.ho_negative_balance_low_rate);
    print_table("ho_negative_balance_break", c.ho_negative_balance_break);
    print_table("ho_negative_balance_high_rate", c.ho_negative_balance_high_rate);
    print_value("bond_term_periods", c.bond_term_periods);
    print_value("current_period", c.current_period);
    print_text("company_title", c.company_title);
    print_table("obligatory_research_codes", c.obligatory_research_codes);
    print_table("production_digit", c.production_digit);
    print_table("production_units", c.production_units);
    print_table("supplier_credit_due", c.supplier_credit_due);
    print_table("govsec_maturing", c.govsec_maturing);
    print_table("bank_loan_due", c.bank_loan_due);
    print_table("holdings", c.holdings);
    print_table("receivables_due", c.receivables_due);
    print_table("payables_due", c.payables_due);
    print_table("auto_conversion", c.auto_conversion);
    print_value("ho_supplier_credit_due", c.ho_supplier_credit_due);
    print_table("ho_holdings", c.ho_holdings);
    print_table("ho_govsec_maturing", c.ho_govsec_maturing);
    print_value("ho_payables_due", c.ho_payables_due);
    print_table("exchange_rate", c.exchange_rate);  // derived, not stored
}

// Marks the records that hold named items, through the loader's own layout.
struct OwnedRecords {
    // Indexed by record number from 1, hence the extra slot; slot 0 is never consulted.
    std::array<bool, planner::company_record_count + 1> owned{};
    // The layout functions call this for the items they map. Only the record number matters here,
    // so position and value are ignored, and marking a record several times does no harm. There is
    // no range check: the number must not exceed company_record_count.
    void value(int record, std::size_t, const double&) { owned[static_cast<std::size_t>(record)] = true; }
};

double raw_double(const planner::RawRecord& raw, std::size_t index0) {
    std::uint64_t bits = 0;
    // Goes from the highest byte down, so the result is the little-endian double on any host.
    // Index 1 reads bytes 15 down to 8; valid indices are 0 to 5, as six doubles fill a record.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | raw[index0 * 8 + static_cast<std::size_t>(i)];
    return std::bit_cast<double>(bits);
}

void print_carried_records(const CompanyData& c, bool hex) {
    OwnedRecords marks;
    // Both maps have to run before the loop below. A record known to just one of them would
    // otherwise be printed a second time as a carried one.
    planner::layout::map_saved_values(marks, c);
    planner::layout::map_read_only_values(marks, c);
    // OwnedRecords hears only of doubles that the maps pass to it, so these records are marked by
    // hand. A record that is neither here nor in a map nor in unread_records is printed as
    // carried.
    for (int r : {1, 2, 3, 4, 5, 6, 9, 10, 271}) marks.owned[static_cast<std::size_t>(r)] = true;
    // Unread records are marked too, which keeps them out of the dump although no named item is
    // printed for them here.
    for (int r : planner::layout::unread_records) marks.owned[static_cast<std::size_t>(r)] = true;

    for (int r = 1; r <= planner::company_record_count; ++r) {
        if (marks.owned[static_cast<std::size_t>(r)]) continue;
        const planner::RawRecord& raw = c.raw(r);
        std::string line = "record(" + std::to_string(r) + ") =";
        // The bytes are shown as doubles whatever they hold, so filler or text in a record gives
        // odd numbers; the hex column shows the bytes themselves.
        for (std::size_t i = 0; i < 6; ++i) line += " " + number_text(raw_double(raw, i));
        if (hex) {
            line += " | ";
            char byte[4];
            // The unsigned type matters: a negative char would be widened to int and print as
            // fffffff0 instead of f0.
            for (unsigned char b : raw) {
                std::snprintf(byte, sizeof byte, "%02x", b);
                line += byte;
            }
        }
        std::printf("%s\n", line.c_str());
    }
}

// Handed to read_command_line and also printed by main after its own messages on wrong operands.
const platform::ProgramUsage usage{
    "companydata",
    "dump FILE [--hex]",
    "Prints every named item of a company data file as its six values, then\n"
    "the records carried as they are, read through the planner's own loader.",
    {{"--hex", "", "show the 48 bytes of every record as well"}},
    "",
};

}  // namespace

int main(int argc, char** argv) {
    const platform::CommandLineResult command_line =
        platform::read_command_line(argc, argv, usage, std::cout, std::cerr);
    // Without a parsed line there is nothing to run, and the result already holds the status to
    // exit with.
    if (!command_line.line) return command_line.exit_status;
    const std::vector<std::string>& operands = command_line.line->operands;
    // The word dump is itself an operand, so a valid call has exactly two. The message below tests
    // for an empty list first, because operands[0] may not be touched before that.
    if (operands.size() != 2 || operands[0] != "dump") {
        std::cerr << "companydata: " << (operands.empty() ? std::string("no command given")
                                         : operands[0] != "dump" ? "unknown command " + operands[0]
                                                                 : std::string("dump wants one FILE"))
                  << "\n" << platform::usage_text(usage);
        return 2;
    }
    const bool hex = command_line.line->has("--hex");

    // The loader takes a DOS name in the current folder, so read the file
    // from inside its own folder.
    const std::filesystem::path path = operands[1];
    const std::string name = path.filename().string();
    try {
        // For data/COMPANY.DAT this enters data and loads COMPANY.DAT. A bare name has no parent
        // path, and changing to an empty path would fail. The change holds for the whole process
        // and is not undone, so any relative path used later starts from the new folder.
        if (path.has_parent_path()) std::filesystem::current_path(path.parent_path());
        CompanyData company;
        // Loading comes before any printing, so when it throws, no partial dump has been written.
        planner::load_company_data(name, company);
        print_named_items(company);
        print_carried_records(company, hex);
    } catch (const std::exception& e) {
        // Also reached when the folder cannot be entered. The path is shown as the user gave it,
        // not as the bare name passed to the loader.
        std::fprintf(stderr, "companydata: %s: %s\n", path.string().c_str(), e.what());
        return 1;
    }
    // Output is buffered and may fail only now, on a full disk for example, so the exit status
    // depends on the flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
