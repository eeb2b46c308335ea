/*
 * Shows small button dialogs and turns the reply into a number. Each function sends its screen,
 * fills in names where the screen has them, reads one key and looks it up in its own table through
 * map_button. A reply outside the table becomes the cancel or leave value, so callers need no
 * separate error path.
 */
#include "grapher/selections.hpp"

#include <string>

#include "grapher/graph_model.hpp"

namespace grapher {

namespace {

// What a button of a selection screen stands for; the codes are the
// buttons' own, as the screen files define them.
struct ButtonResult {
    const char* button;
    int result;
};

// Compares whole codes and returns the first match.
template <std::size_t N>
int map_button(const std::string& reply, const ButtonResult (&table)[N], int otherwise) {
    for (const ButtonResult& b : table)
        if (reply == b.button) return b.result;
    return otherwise;
}

}  // namespace

int select_area(channel::Channel& ch, const shared::NameTable& names) {
    ch.send("USE,SELEAREA.AID");
    for (int a = 1; a <= 3; ++a) ch.send("DISPLAY,AREA," + std::to_string(a) + "=" + names.area(a));
    ch.send("SCREEN,INPUT");
    static constexpr ButtonResult buttons[] = {{"001", 1}, {"002", 2}, {"003", 3}};
    return map_button(ch.read_key(), buttons, 0);
}

void select_product(channel::Channel& ch, const shared::NameTable& names, int& product) {
    // Noted now because product is overwritten below. A cancelled call leaves 0 in it, so passing
    // the same variable again offers both.
    const bool offer_both = product == 0;
    ch.send(offer_both ? "USE,SELEPRO3.AID" : "USE,SELEPRO2.AID");
    for (int p = 1; p <= 2; ++p) ch.send("DISPLAY,PRODUCT," + std::to_string(p) + "=" + names.product(p));
    ch.send("SCREEN,INPUT");
    static constexpr ButtonResult buttons[] = {{"XXX", 1}, {"YYY", 2}, {"XAY", 3}};
    product = map_button(ch.read_key(), buttons, 0);
    // XAY counts only where both products were on offer; otherwise it is treated as a cancel.
    if (product == 3 && !offer_both) product = 0;
}

void choose_chart_icon(channel::Channel& ch, int& code) {
    ch.send("MERGE,GRICON.AID");
    ch.send("SCREEN,INPUT");
    static constexpr ButtonResult buttons[] = {
        {"BAR", chart_bar}, {"SBR", chart_stacked_bar}, {"LIN", chart_line}, {"TAB", chart_table}, {"WKS", chart_worksheet}};
    code = map_button(ch.read_key(), buttons, chart_leave);
}

void choose_xy_chart_icon(channel::Channel& ch, int& code) {
    ch.send("MERGE,GRICONTB.AID");
    ch.send("SCREEN,INPUT");
    static constexpr ButtonResult buttons[] = {{"GRA", chart_xy}, {"TAB", chart_table}, {"WKS", chart_worksheet}};
    code = map_button(ch.read_key(), buttons, chart_leave);
}

}  // namespace grapher
