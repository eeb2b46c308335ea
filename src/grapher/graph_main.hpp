// TRAVONAL from start-up to shutdown, and its graph menu.
#pragma once

#include "channel/channel.hpp"
#include "grapher/graph_model.hpp"

namespace grapher {

// Runs the program; platform::FileError from the company file ends it.
void graph_main(channel::Channel& ch, GraphModel& model);
// Returns when the user chooses the code "Q".
void graph_menu(channel::Channel& ch, GraphModel& model);
// Asks for the data drive while the company file is not found; false when
// the user gives up with Esc.
bool find_company_file(channel::Channel& ch, GraphFileNames& files);

}  // namespace grapher
