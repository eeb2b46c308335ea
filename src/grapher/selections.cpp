#include "grapher/selections.hpp"

#include <string>

#include "grapher/graph_model.hpp"

namespace grapher {

namespace {

struct KeyResult {
    const char* key;
    int result;
};

template <std::size_t N>
int map_key(const std::string& key, const KeyResult (&table)[N], int otherwise) {
    for (const KeyResult& k : table)
        if (key == k.key) return k.result;
    return otherwise;
}

}  // namespace

int select_area(channel::Channel& ch, const shared::NameTable& names) {
    ch.send("USE,SELEAREA.AID");
    for (int a = 1; a <= 3; ++a) ch.send("DISPLAY,AREA," + std::to_string(a) + "=" + names.area(a));
    ch.send("SCREEN,INPUT");
    static constexpr KeyResult keys[] = {{"001", 1}, {"002", 2}, {"003", 3}};
    return map_key(ch.read_key(), keys, 0);
}

void select_product(channel::Channel& ch, const shared::NameTable& names, int& product) {
    const bool offer_both = product == 0;
    ch.send(offer_both ? "USE,SELEPRO3.AID" : "USE,SELEPRO2.AID");
    for (int p = 1; p <= 2; ++p) ch.send("DISPLAY,PRODUCT," + std::to_string(p) + "=" + names.product(p));
    ch.send("SCREEN,INPUT");
    static constexpr KeyResult keys[] = {{"XXX", 1}, {"YYY", 2}, {"XAY", 3}};
    product = map_key(ch.read_key(), keys, 0);
    if (product == 3 && !offer_both) product = 0;
}

void choose_chart_icon(channel::Channel& ch, int& code) {
    ch.send("MERGE,GRICON.AID");
    ch.send("SCREEN,INPUT");
    static constexpr KeyResult keys[] = {
        {"BAR", chart_bar}, {"SBR", chart_stacked_bar}, {"LIN", chart_line}, {"TAB", chart_table}, {"WKS", chart_worksheet}};
    code = map_key(ch.read_key(), keys, chart_leave);
}

void choose_xy_chart_icon(channel::Channel& ch, int& code) {
    ch.send("MERGE,GRICONTB.AID");
    ch.send("SCREEN,INPUT");
    static constexpr KeyResult keys[] = {{"GRA", chart_xy}, {"TAB", chart_table}, {"WKS", chart_worksheet}};
    code = map_key(ch.read_key(), keys, chart_leave);
}

}  // namespace grapher
