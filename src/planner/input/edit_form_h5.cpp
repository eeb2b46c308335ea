/*
 * Supplies the field steps and the payment sub-screen for editing form H5 through run_form_editor.
 * The steps recover the fields one after another, check them, and fill in a missing period or
 * territory. enter_payment then depends on those same two values, since they decide between a lump
 * sum and a royalty with a minimum.
 */
#include <string>

#include "planner/input/form_editor.hpp"
#include "planner/input/other_forms_editors.hpp"

namespace planner {

using channel::Key;

namespace {

constexpr ChoiceList lists[] = {ChoiceList::areas, ChoiceList::currencies, ChoiceList::products};

bool is_area_digit(char c) { return c == '1' || c == '2' || c == '3'; }

// World together with a single area contradicts itself in either order: 'W' and '2' is refused,
// while 'W' with a blank or a second 'W' is accepted.
bool contradictory_territory(EditorContext& c) {
    const char t1 = c.letter(h5::terr1), t2 = c.letter(h5::terr2);
    return (t1 == 'W' && is_area_digit(t2)) || (t2 == 'W' && is_area_digit(t1));
}

// Zero and negative periods become 99, in the values and on the screen alike, so that both show
// what enter_payment tests.
void period_defaults_to_99(EditorContext& c) {
    if (c.whole(h5::period) > 0) return;
    c.values.whole(h5::period) = 99;
    c.ch.send("DISPLAY,PERIOD,=" + channel::int_field(99));
}

// One filled territory is enough to keep the entry as it is. With both blank and period 0, the two
// defaults give 'W' and 99, which selects the lump-sum screen.
void territory_defaults_to_world(EditorContext& c) {
    if (c.letter(h5::terr1) != ' ' || c.letter(h5::terr2) != ' ') return;
    c.values.letter(h5::terr1) = 'W';
    c.ch.send("DISPLAY,TERR,1,=W");
}

// The H5 checks place no cursor: the screen manager's stays where it was.
const FormStep steps[] = {
    recover(h5::licensor),
    check([](EditorContext& c) { return c.whole(h5::licensor) == c.own(); },
          "THIS FORM SHOULD BE ENTERED IN DECPAD", ""),
    recover(h5::licensee),
    check([](EditorContext& c) { return c.whole(h5::licensor) != c.own() && c.whole(h5::licensee) != c.own(); },
          "YOUR COMPANY IS NOT INVOLVED IN THIS TRANSACTION", ""),
    check([](EditorContext& c) { return c.whole(h5::licensee) == 99; }, "COMPANY 99 CANNOT BE LICENSEE", ""),
    recover(h5::product),
    recover(h5::grade),
    recover(h5::period),
    adjust(period_defaults_to_99),
    recover(h5::terr1),
    recover(h5::terr2),
    check(contradictory_territory, "A CONTRADICTORY TERRITORIAL RESTRICTION WAS ENTERED", ""),
    adjust(territory_defaults_to_world),
};

// Runs one payment sub-screen until its entry passes (true) or Esc (false).
bool run_payment_screen(EditorContext& c, bool lump_sum) {
    const std::string_view currency_field = lump_sum ? "ULCURR" : "RLCURR";
    c.ch.send(lump_sum ? "OPEN,CFOFH5UL.AID" : "OPEN,CFOFH5RL.AID");
    // Only an existing record has payment values to show; for record 0 the screen opens without
    // them.
    if (c.record != 0) {
        display_field(c, h5::payment_currency, currency_field);
        if (lump_sum) {
            display_field(c, h5::lumpsum);
        } else {
            display_field(c, h5::royalty);
            display_field(c, h5::ming);
        }
    }
    // Each refused entry goes back to reading the same open screen; both ways out send CLOSE
    // first.
    for (;;) {
        c.ch.send("SCREEN,RC");
        if (c.ch.read_key() == Key::escape) {
            c.ch.send("CLOSE");
            return false;
        }
        recover_field(c, h5::payment_currency, lump_sum ? "RECOVER,ULCURR" : "RECOVER,RLCURR");
        if (c.whole(h5::payment_currency) == 0) {
            show_form_error(c.ch, "CURRENCY 0 IS NOT ALLOWED");
            continue;
        }
        if (lump_sum) {
            recover_field(c, h5::lumpsum, "RECOVER,LUMPSUM");
            if (c.amount(h5::lumpsum) == 0) {
                show_form_error(c.ch, "NO AMOUNT WAS INDICATED");
                continue;
            }
        } else {
            recover_field(c, h5::royalty, "RECOVER,ROYALTY");
            recover_field(c, h5::ming, "RECOVER,MING");
            // Either amount alone will do: royalty 0 with a minimum of 500 passes.
            if (c.amount(h5::royalty) == 0 && c.amount(h5::ming) == 0) {
                show_form_error(c.ch, "NEITHER ROYALTY NOR MINIMUM WAS ENTERED");
                continue;
            }
        }
        c.ch.send("CLOSE");
        return true;
    }
}

// Lump sum needs both world territory and period 99; 'W' with period 10 asks for a royalty
// instead.
bool enter_payment(EditorContext& c) {
    const bool world = c.letter(h5::terr1) == 'W' || c.letter(h5::terr2) == 'W';
    return run_payment_screen(c, world && c.whole(h5::period) == 99);
}

}  // namespace

void edit_form_h5(PlannerModel& model, channel::Channel& ch, int& r) {
    static const FormEditorSpec recipe{form_catalogue()[2], lists, "FIRST,LICENSOR,", false, steps, enter_payment};
    run_form_editor(recipe, model, ch, r);
}

}  // namespace planner
