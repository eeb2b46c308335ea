/*
 * Maps a form code to its editor through a fixed table and runs that editor on the caller's model,
 * channel and record number.
 */
#include "planner/input/other_forms_editors.hpp"

namespace planner {

bool edit_form_of_code(std::string_view code, PlannerModel& model, channel::Channel& ch, int& r) {
    using Editor = void (*)(PlannerModel&, channel::Channel&, int&);
    struct Entry { std::string_view code; Editor editor; };
    static constexpr Entry editors[] = {
        {"H3", edit_form_h3}, {"H4", edit_form_h4}, {"H5", edit_form_h5},
        {"H6", edit_form_h6}, {"H7", edit_form_h7}, {"W1", edit_form_w1},
        {"W2", edit_form_w2}, {"L1", edit_form_l1}, {"L2", edit_form_l2},
    };
    // Codes must match exactly; an unknown one returns false. True means that an editor ran, not
    // that a form was stored.
    for (const Entry& e : editors)
        if (e.code == code) {
            e.editor(model, ch, r);
            return true;
        }
    return false;
}

}  // namespace planner
