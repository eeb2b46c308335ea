#include "grapher/company_names.hpp"

#include <span>
#include <stdexcept>

namespace grapher {

void load_company_records(GraphModel& model, int base) {
    // Only the first records are ever read; the start-up calls this with base 0.
    if (base != 0) throw std::invalid_argument("load_company_records: only base 0 is read by this program");
    shared::read_company_records(model.files.company.view(), std::span(model.company.begin(), model.company.end()));
}

void build_name_table(GraphModel& model) {
    const std::span<shared::CompanyRecord> records(model.company.begin(), model.company.end());
    shared::CompanyNameFields fields = shared::company_name_fields(records);
    model.names = shared::build_name_table(fields);
    // The company data carries "(NOT USED)" as currency 5's name when it is not in use.
    if (!shared::currency5_in_use(fields.extra_currency_count)) {
        fields.currency_name(5) = shared::not_used_currency_name;
        shared::set_company_name_fields(records, fields);
    }
}

}  // namespace grapher
