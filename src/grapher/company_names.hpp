// The first company records and the name table built from them.
#pragma once

#include "grapher/graph_model.hpp"

namespace grapher {

// Reads COMPANY.DAT records base + 1 to base + 34 into the model; throws
// platform::FileError naming the file when it cannot be read or is short.
void load_company_records(GraphModel& model, int base);
// Names of the areas (4 = home office), currencies and products from
// records 1 to 5, 9 and 10, left-trimmed, with their lengths.
void build_name_table(GraphModel& model);

}  // namespace grapher
