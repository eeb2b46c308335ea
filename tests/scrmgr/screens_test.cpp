// The screen libraries hold every screen the programs name, with every
// field, menu item and button they address.
#include "scrmgr/screen_library.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One row of the table: a field count is a lower bound, an item count is exact but checked when
// above zero, and the button codes must match exactly.
struct Expected {
    const char* screen;
    // A screen whose field has more elements than this passes; one with fewer fails. {"Y", 72}
    // needs a count of 72 or more.
    std::vector<std::pair<const char*, int>> fields;  // name, highest index used
    // Zero means the item count goes unchecked, not that the screen must have no items.
    int items = 0;
    // Left empty, this still asserts something: the screen must have no buttons at all.
    std::vector<const char*> buttons = {};
};

// Loads the libraries on the first call and keeps them until the process ends, so both tests share
// one load and the pointers they look up stay within a living object.
const scrmgr::ScreenLibrary& libraries() {
    static scrmgr::ScreenLibrary lib = [] {
        scrmgr::ScreenLibrary l;
        // The iterator does not descend into subdirectories and its order is unspecified, so a
        // test must not count on which file is added first.
        for (const auto& e : std::filesystem::directory_iterator(SCREENS))
            if (e.path().extension() != ".md") l.add_file(e.path().string());
        return l;
    }();
    return lib;
}

// Fields shared by the scrolling list screens. MOM is asked for two fewer elements than LISTA: 15
// rows give 13, 14 rows give 12.
const std::vector<std::pair<const char*, int>> list_fields(int rows) {
    return {{"LISTA", rows}, {"ARRIBA", 1}, {"ABAJO", 1}, {"MOM", rows - 2}, {"X", 1}};
}

// Joins two field lists inside the table's initializer, where braces alone cannot append. The
// first list is taken by value, so the caller's stays as it was; CF3.AID ends up with AREA
// followed by the five list fields.
std::vector<std::pair<const char*, int>> plus(std::vector<std::pair<const char*, int>> a,
                                              const std::vector<std::pair<const char*, int>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A row that names buttons has to write the item count before them, as the 0 in SELEAREA.AID does,
// because the members are filled in order.
const Expected expected[] = {
    {"CFCF.AID", {{"PAKTC", 1}}},
    {"CFDD.AID", {{"DRIVE", 1}}},
    {"CF1.AID", {{"MES", 1}}, 4},
    {"CFCHKLST.AID", {{"CQ", 1}, {"CIA", 1}}},
    {"CFSUMM.AID", {{"AREA", 4}, {"FINALCASH", 4}, {"SUPPCREDIT", 4}}},
    {"CF2.AID", {{"MES", 1}}, 5},
    {"CFH.AID", {}},
    {"CFAREA.AID", {{"AREA", 4}, {"H", 1}}, 5},
    {"CFABORT.AID", {{"ERRMESS", 2}, {"PAKTC", 1}}},
    {"CFCALC.AID", {}},
    {"CF3.AID", plus({{"AREA", 1}}, list_fields(15))},
    {"CF4.AID", plus({{"AREA", 1}}, list_fields(15))},
    {"CFMODI.AID", {{"CFMODI", 1}}},
    {"CFRATE.AID", {{"GR", 5}, {"R", 20}, {"NAMCURH", 5}, {"NAMCURV", 5}}},
    {"CFL2A.AID", {{"AREA", 4}}, 5},
    {"CFL2C.AID", {{"CUR", 5}}, 6},
    {"CFCCC.AID", {{"CCC", 1}}},
    {"CFL3.AID", {{"OPOP", 1}, {"BM", 1}, {"EM", 1}}, 5},
    {"CFL1.AID", plus({{"AREA", 1}, {"CUR", 1}, {"TIPO", 1}}, list_fields(14))},
    {"CFPRINT.AID", {{"AREA", 4}}, 6},
    {"CFOF00.AID", {{"MES", 1}}, 5},
    {"CFOF01.AID", {{"MES", 1}}, 10},
    {"CFSNFA.AID", {{"PAKTC", 1}}},
    {"CFEDOF.AID", plus({{"TITULO", 1}}, list_fields(15))},
    {"CFDELCHK.AID", {}, 2},
    {"CFEROF.AID", {}, 2},
    {"CFOFH3.AID", {{"BORROWER", 1}, {"CURRENCY", 1}, {"PRINCIPAL", 1}, {"REPAYMENT", 1}, {"QFP", 1}, {"QIR", 1}, {"LISCUR", 5}}},
    {"CFOFH4.AID", {{"LENDER", 1}, {"BORROWER", 1}, {"CURRENCY", 1}, {"PRINCIPAL", 1}, {"REPAYMENT", 1}, {"QFP", 1}, {"QIR", 1}, {"LISCUR", 5}}},
    {"CFOFH5.AID", {{"LICENSOR", 1}, {"LICENSEE", 1}, {"PRODUCT", 1}, {"GRADE", 1}, {"PERIOD", 1}, {"TERR", 2},
                    {"LISAREA", 3}, {"LISCUR", 5}, {"LISPROD", 2}}},
    {"CFOFH5UL.AID", {{"ULCURR", 1}, {"LUMPSUM", 1}}},
    {"CFOFH5RL.AID", {{"RLCURR", 1}, {"ROYALTY", 1}, {"MING", 1}}},
    {"CFOFH6.AID", {{"SC", 1}, {"SA", 1}, {"BC", 1}, {"BA", 1}, {"PROD", 1}, {"GRADE", 1}, {"UNITS", 1}, {"CURR", 1},
                    {"PRICE", 1}, {"CASH", 3}, {"AC", 1}, {"TRIP", 1}, {"QEX", 1}, {"LISAREA", 3}, {"LISCUR", 5}, {"LISPROD", 2}}},
    {"CFOFH7.AID", {{"ACOMP", 1}, {"ACURR", 1}, {"AAMOUNT", 1}, {"AQEX", 1}, {"BCOMP", 1}, {"BCURR", 1}, {"BAMOUNT", 1},
                    {"BQEX", 1}, {"LISCUR", 5}}},
    {"CFOFW1.AID", {{"CRC", 1}, {"ARC", 1}, {"CPC", 1}, {"APC", 1}, {"CURR", 1}, {"AMOUNT", 1}, {"LISAREA", 4}, {"LISCUR", 5}}},
    {"CFOFW2.AID", {{"SELLER", 1}, {"AREA", 1}, {"PROD", 1}, {"PLANTA", 1}, {"BUYER", 1}, {"CURR", 1}, {"PRICE", 1},
                    {"LISAREA", 3}, {"LISCUR", 5}, {"LISPROD", 2}}},
    {"CFOFL1.AID", {{"LENDER", 1}, {"BORROWER", 1}, {"CURR", 1}, {"AMOUNT", 1}, {"LISCUR", 5}}},
    {"CFOFL2.AID", {{"REFER", 1}, {"LENDER", 1}, {"BORROWER", 1}, {"CURR", 1}, {"AMOUNT", 1}, {"INTEREST", 1}, {"LISCUR", 5}}},
    {"GRMAIN.AID", {{"PAKTC", 1}}},
    {"CLS.AID", {}},
    {"CLSSELE.AID", {}},
    {"CLSBORD.AID", {}},
    {"SELEAREA.AID", {{"AREA", 3}}, 0, {"001", "002", "003"}},
    {"SELEPRO3.AID", {{"PRODUCT", 2}}, 0, {"XXX", "YYY", "XAY"}},
    {"SELEPRO2.AID", {{"PRODUCT", 2}}, 0, {"XXX", "YYY"}},
    {"GRICON.AID", {}, 0, {"BAR", "SBR", "LIN", "TAB", "WKS"}},
    {"GRICONTB.AID", {}, 0, {"GRA", "TAB", "WKS"}},
    {"TABLA.AID", {{"TABLENAME", 1}, {"YNAME", 6}, {"Q", 12}, {"Y", 72}}},
    {"TABLADEC.AID", {{"TABLENAME", 1}, {"YNAME", 6}, {"Q", 12}, {"Y", 72}}},
    {"RATIOS.AID", {{"C", 19}, {"I", 19}, {"M", 4}, {"P", 2}}},
    {"ASKNAME.AID", {{"DESTIN", 1}}},
    {"2MNYRT.AID", {{"ICCPS", 1}}},
};

TEST(Screens, EveryScreenHoldsWhatTheProgramsAddress) {
    // A missing screen or field ends the whole test at that row, so later rows go unchecked until
    // it is mended; wrong counts and codes are reported and the loop goes on.
    for (const Expected& e : expected) {
        const scrmgr::ScreenDef* s = libraries().screen(e.screen);
        ASSERT_NE(s, nullptr) << e.screen;
        for (const auto& [name, count] : e.fields) {
            const scrmgr::FieldDef* f = s->field(name);
            // Must be an ASSERT, since the next line dereferences the pointer.
            ASSERT_NE(f, nullptr) << e.screen << " " << name;
            EXPECT_GE(f->count, count) << e.screen << " " << name;
        }
        if (e.items > 0) {
            EXPECT_EQ(static_cast<int>(s->items.size()), e.items) << e.screen;
        }
        // Copied to strings because comparing the table's const char pointers would compare
        // addresses. The order of the buttons counts as well as their codes.
        std::vector<std::string> codes;
        for (const auto& b : s->buttons) codes.push_back(b.code);
        EXPECT_EQ(codes, std::vector<std::string>(e.buttons.begin(), e.buttons.end())) << e.screen;
    }
}

TEST(Screens, ChartMenuHasTheCodesTheChartProgramDispatchesOn) {
    const scrmgr::MenuDef* m = libraries().menu("GRMNUPRI.MNU");
    ASSERT_NE(m, nullptr);
    std::vector<std::string> codes;
    for (const auto& e : m->entries) codes.push_back(e.code);
    // Compares the full sequence, so an added, dropped or reordered menu entry fails here even if
    // the eleven codes are otherwise intact.
    EXPECT_EQ(codes, (std::vector<std::string>{"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "M", "Q"}));
}

}  // namespace
