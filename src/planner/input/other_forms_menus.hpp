// The other parties' forms menu and the screens around the editors: the add
// menu, the list for edit and delete, erase all.
#pragma once

#include <optional>
#include <string>

#include "channel/channel.hpp"
#include "planner/screens/planner_model.hpp"

namespace planner {

// Entry point from the input menu: creates DECFOR.OTH when missing and runs
// the menu until Esc or its exit item.
void other_party_forms_menu(PlannerModel& model, channel::Channel& ch);
// Menu of the nine form codes; each editor stores its own form.
void add_other_party_form(PlannerModel& model, channel::Channel& ch);
// Lists the stored forms: mode 1 edits, mode 2 deletes.
void list_other_party_forms(PlannerModel& model, channel::Channel& ch, int mode);
// Empties the file after confirmation.
void erase_all_other_party_forms(PlannerModel& model, channel::Channel& ch);

// The caption of a stored form in the edit/delete list ("-H4" 0xB3 " Lender: ...");
// nullopt for a record whose code is none of the nine.
std::optional<std::string> form_list_caption(std::string_view record);

}  // namespace planner
