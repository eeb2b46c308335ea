// DECFOR.TXT and DECFOR.FUT from their descriptions (forms.desc, future.desc).
//
// forms.desc: a "header" line with period=, company= and printer=a,b,...
// (sixteen codes), then one line per form: its code (A1 ... L2) and
// field=value pairs by the names of forms_layouts.cpp. Fields not given stay
// blank; numbers are written right-aligned with an explicit decimal point.
// `raw "..."` writes a record exactly as given (padded to the record length).
//
// future.desc: one line per transaction: the code (padded to 4, so FH3 is
// "FH3 ") and p1=, p2=, v1= ... v15= pairs; `raw "..."` as above.
//
// The header record's N (last record in use) is counted by the builder.
// Every record is blank-padded and followed by CR LF.
#pragma once

#include <string>
#include <string_view>

namespace sample {

std::string build_forms_file(std::string_view file_label, std::string_view description);
std::string build_future_file(std::string_view file_label, std::string_view description);

}  // namespace sample
