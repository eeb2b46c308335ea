// The planner's start-up and end: screens, data drive, loading, the name
// table, and the save on the way out.
#pragma once

#include <string>
#include <vector>

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

// What runs between loading and saving (run_session in a real run).
using Session = void (*)(PlannerModel&, channel::Channel&);

// The whole run: returns when the program should end (with status 0),
// with what the save had to tell (also shown on the message line), such as
// a file kept as NAME.mine. End of input throws channel::ChannelClosed; a
// data file that cannot be read or written throws platform::FileError
// (nothing is saved then); another program holding the company folder
// throws platform::FolderBusy (nothing is read or written then).
std::vector<std::string> run_planner(PlannerModel& model, channel::Channel& ch, Session session);

// Reads the estimates and the company data named in `model.files`, builds
// the name table and fills the market-research estimate: everything the
// start-up does before the first calculation. Throws platform::FileError.
void load_company_files(PlannerData& model);

// Every file name taken from `drive`: "d:" and the initial name.
void use_drive(FileNames& files, char drive);

// The name table from the loaded company data; when currency 5 is not in
// use the company data's own currency-5 name becomes "(NOT USED)" too, so
// that the save writes it so.
void build_name_table(CompanyData& company, shared::NameTable& names);

}  // namespace planner
