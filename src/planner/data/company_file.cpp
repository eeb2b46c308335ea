#include "planner/data/company_file.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>

#include "planner/data/company_layout.hpp"
#include "planner/data/exchange_rates.hpp"
#include "planner/data/usable_value.hpp"
#include "platform/files.hpp"
#include "shared/company_records.hpp"
#include "shared/names.hpp"
#include "shared/text.hpp"

namespace planner {

static_assert(sizeof(RawRecord) == shared::company_record_bytes);

namespace {

std::span<shared::CompanyRecord> records_of(CompanyData& c, int count) {
    return {c.raw.begin(), static_cast<std::size_t>(count)};
}

struct ValueReader {
    const CompanyData& c;
    void value(int record, std::size_t index0, double& item) { item = shared::record_value(c.raw(record), index0); }
};

// A currency worth next to nothing against another gives a rate so large
// that converting any amount overflows; a currency not in use is 0.
constexpr double smallest_currency_value = 1e-15;

// Refuses a file whose named values the calculation cannot work with.
// `item` is the model's place of the value, which tells a currency value.
struct UsableValueCheck {
    const Table<RawRecord, company_record_count>& raw;
    const CompanyData& model;
    std::string file;
    void value(int record, std::size_t index0, const double& item) {
        const double v = shared::record_value(raw(record), index0);
        std::string why = unusable_value_reason(v);
        if (why.empty() && is_currency_value(item) && v != 0.0 && std::fabs(v) < smallest_currency_value)
            why = "is too small for a currency value";
        if (!why.empty())
            throw platform::FileError(file + " record " + std::to_string(record) + ": value " +
                                      std::to_string(index0 + 1) + " " + why);
    }
    bool is_currency_value(const double& item) const {
        const std::less<const double*> before;
        return !before(&item, model.currency_value.begin()) && before(&item, model.currency_value.end());
    }
};

struct ValueWriter {
    std::span<shared::CompanyRecord> records;  // record 1 at index 0
    void value(int record, std::size_t index0, const double& item) {
        shared::set_record_value(records[static_cast<std::size_t>(record - 1)], index0, item);
    }
};

void take_name_fields(CompanyData& c, const shared::CompanyNameFields& f) {
    c.home_office_name = f.home_office_name;
    c.stored_area_name = f.area_name;
    c.stored_currency_name = f.currency_name;
    c.stored_product_name = f.product_name;
    c.extra_currency_count = f.extra_currency_count;
}

}  // namespace

shared::CompanyNameFields name_fields_of(const CompanyData& c) {
    shared::CompanyNameFields f;
    f.home_office_name = c.home_office_name;
    f.area_name = c.stored_area_name;
    f.currency_name = c.stored_currency_name;
    f.product_name = c.stored_product_name;
    f.extra_currency_count = c.extra_currency_count;
    return f;
}

void load_company_data(std::string_view file_name, CompanyData& company) {
    // Read into a scratch table first so that a bad file leaves the model as it was.
    static_assert(std::is_trivially_copyable_v<RawRecord>);
    Table<RawRecord, company_record_count> raw;
    std::string bytes = platform::read_whole_file(file_name);  // once: the save splices onto these bytes
    shared::company_records_from_bytes(shared::trim_blanks(file_name), bytes, {raw.begin(), raw.end()});
    for (int n : layout::unread_records) raw(n).fill(0);
    UsableValueCheck check{raw, company, shared::trim_blanks(file_name)};
    layout::map_saved_values(check, company);
    layout::map_read_only_values(check, company);

    company.raw = raw;
    company.loaded_identity = platform::identity_of(file_name);
    company.loaded_bytes = std::move(bytes);
    take_name_fields(company, shared::company_name_fields(records_of(company, 10)));
    company.report_subtitle = shared::record_text<44>(company.raw(6), 0);
    company.company_title = shared::record_text<44>(company.raw(271), 0);
    ValueReader reader{company};
    layout::map_saved_values(reader, company);
    layout::map_read_only_values(reader, company);
    build_exchange_rates(company);
}

std::string company_file_bytes(const CompanyData& company) {
    constexpr std::size_t saved_bytes = company_saved_records * shared::company_record_bytes;
    std::string bytes = company.loaded_bytes;
    if (bytes.size() < saved_bytes) bytes.resize(saved_bytes, '\0');

    // The records as read (their unused tails and carried values), then the model's items over them.
    Table<RawRecord, company_saved_records> records;
    for (int n = 1; n <= company_saved_records; ++n) records(n) = company.raw(n);
    const std::span<shared::CompanyRecord> span{records.begin(), records.end()};
    shared::set_company_name_fields(span, name_fields_of(company));
    shared::set_record_text(records(6), 0, company.report_subtitle);
    ValueWriter writer{span};
    layout::map_saved_values(writer, company);

    for (int n = 1; n <= company_saved_records; ++n)
        std::copy(records(n).begin(), records(n).end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>((n - 1) * shared::company_record_bytes));
    return bytes;
}

void save_company_data(std::string_view file_name, const CompanyData& company) {
    platform::replace_file_atomically(file_name, company_file_bytes(company));
}

std::optional<std::string> company_file_changed(std::string_view file_name, const CompanyData& company) {
    const std::string shown = shared::trim_blanks(file_name);
    const auto now = platform::identity_of(file_name);
    if (!now) return shown + " was deleted during this session";
    // The identity catches a replaced file; the bytes catch one rewritten
    // in place within the same clock tick.
    bool same = now == company.loaded_identity;
    if (same) {
        try {
            same = platform::read_whole_file(file_name) == company.loaded_bytes;
        } catch (const platform::FileError&) {
            same = false;
        }
    }
    if (same) return std::nullopt;
    return shown + " was changed by another program during this session";
}

}  // namespace planner
