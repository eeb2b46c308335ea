// The views menu (area, currency, kind of statement) and the five view
// routines that show the computed cash flow through the list viewer.
#include "planner/app/views.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "planner/app/view_lines.hpp"
#include "planner/screens/list_viewer.hpp"

namespace planner {

using channel::Key;

namespace {

// Items 1 to 4 of the area list are the three areas and the home office; this one leaves the
// views.
constexpr int area_back = 5;
// The currency list accepts 0 to 5, where 0 stands for the area's own currency; from 6 on it goes
// back.
constexpr int currency_back = 6;
constexpr int own_currency = 0;
// Offered only with the own currency. It is not a ViewKind, so it must never be cast to one.
constexpr int final_results_kind = 4;
constexpr int view_page_rows = 14;
constexpr int view_decimals = 0;

constexpr std::string_view select_message =
    "MESSAGE,[\x11\xC4\xD9] To Select        [Esc] to Exit";
constexpr std::string_view arm_view_keys = "EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=A";

// "MENU,<item>,RC" and its reply. The screen manager sends the highlighted
// item after every key but Esc; only Return chooses it.
struct MenuReply {
    std::string key;
    std::optional<int> item;  // set only after Return with a number
};

MenuReply read_view_choice(channel::Channel& ch, int highlighted) {
    ch.send("MENU," + channel::int_field(highlighted) + ",RC");
    const channel::Reply reply = ch.read_reply();
    // The item is dropped for every key but Return, so a caller that treats Esc in its own way has
    // to look at the key.
    return {reply.key(), reply.key() == Key::enter ? reply.whole() : std::nullopt};
}

// What show_view needs besides the list. `title` is only a view of its text, which here is always
// a constant of the program.
struct ViewWindow {
    std::string area;
    std::string currency;
    std::string_view title;
    bool arm_keys;
};

// Expects model.list to hold the view already, with `item_count` lines. The window is opened and
// its names filled in before the first page is drawn, and it is closed once the viewer returns.
void show_view(PlannerModel& model, channel::Channel& ch, const ViewWindow& window, int item_count) {
    ch.send("OPEN,CFL1.AID");
    ch.send("DISPLAY,AREA,=" + window.area);
    ch.send("DISPLAY,CUR,=" + window.currency);
    ch.send("DISPLAY,TIPO,=" + std::string(window.title));
    if (window.arm_keys) ch.send(arm_view_keys);
    int first_line = 1;
    // A page has 14 rows: the 12 own-currency receipts fit on one page, the 24 disbursements do
    // not.
    int page_rows = view_page_rows;
    int picked_item = 0;
    show_list_page(model.list, ch, first_line, page_rows, item_count, view_decimals);
    run_list_viewer(model.list, ch, first_line, page_rows, item_count, picked_item, list_view_only,
                    view_decimals);
    ch.send("CLOSE");
}

void show_area_own_view(PlannerModel& model, channel::Channel& ch, int area, ViewKind kind) {
    const int n = fill_area_own_lines(model, area, kind, model.list);
    show_view(model, ch, {model.names.area(area), model.names.currency(area), kind_title(kind), false}, n);
}

void show_area_other_view(PlannerModel& model, channel::Channel& ch, int area, int currency,
                          ViewKind kind) {
    const int n = fill_area_other_lines(model, area, currency, kind, model.list);
    show_view(model, ch, {model.names.area(area), model.names.currency(currency), kind_title(kind), true}, n);
}

void show_area_final_view(PlannerModel& model, channel::Channel& ch, int area) {
    const int n = fill_area_final_lines(model, area, model.list);
    show_view(model, ch, {model.names.area(area), model.names.currency(area), final_results_title, true}, n);
}

// `currency` 0 is the home-office currency.
void show_home_view(PlannerModel& model, channel::Channel& ch, int currency, ViewKind kind) {
    // The fill would accept 0 as well, but the window also needs the currency's name, so the real
    // number is settled first.
    const int c = currency == own_currency ? home_office : currency;
    const int n = fill_home_lines(model, c, kind, model.list);
    show_view(model, ch, {model.names.area(home_office), model.names.currency(c), kind_title(kind), false}, n);
}

void show_home_final_view(PlannerModel& model, channel::Channel& ch) {
    const int n = fill_home_final_lines(model, model.list);
    show_view(model, ch,
              {model.names.area(home_office), model.names.currency(home_office), final_results_title, true}, n);
}

// Holds the choices of one visit to the menu, so that a list can come back at the last choice.
// run() goes from area to currency to kind, and each step reads what the earlier ones stored.
struct ViewsMenu {
    PlannerModel& model;
    channel::Channel& ch;
    int view_area = 1;
    // 0 means the own currency of the area. Between the currency choice and the kind list it
    // briefly holds the area number instead, which choose_kind_and_show turns back into 0.
    int view_currency = 0;
    int view_kind = 1;

    // The area list; false when the participant leaves the views.
    bool choose_area() {
        for (;;) {
            ch.send("USE,CFL2A.AID");
            for (int a = 1; a <= 4; ++a)
                ch.send("DISPLAY,AREA," + channel::int_field(a) + ",=" + model.names.area(a));
            ch.send(select_message);
            const MenuReply reply = read_view_choice(ch, view_area);
            if (reply.key == Key::escape) return false;
            // Any other key, or Return without a number, draws the list again; so does a number
            // outside 1 to 5.
            if (!reply.item) continue;
            if (*reply.item == area_back) return false;
            if (*reply.item >= 1 && *reply.item <= home_office) {
                view_area = *reply.item;
                return true;
            }
        }
    }

    // The currency pop-up beside the chosen area; false goes back to the
    // area list.
    bool choose_currency() {
        // The position follows the area: area 3 gives 4,30.
        ch.send("USE,CFL2C.AID," + channel::int_field(view_area + 1) + ",30");
        ch.send("COORD,CUR," + channel::int_field(view_area));
        // The reply to COORD has to be taken here, before the menu's own reply is read. Its two
        // numbers go into MERGE below, and one that is missing counts as 0.
        const channel::Reply at = ch.read_reply();
        const int r = channel::parse_int(at.first).value_or(0);
        const int k = at.whole().value_or(0);
        for (int c = 1; c <= 5; ++c)
            ch.send("DISPLAY,CUR," + channel::int_field(c) + ",=" + model.names.currency(c));
        ch.send("MERGE,CFCCC.AID," + channel::int_field(r) + "," + channel::int_field(k));
        ch.send("DISPLAY,CCC,=" + model.names.currency(view_area));
        ch.send(select_message);
        // The list opens on the area's own currency, not on the currency chosen last.
        const MenuReply reply = read_view_choice(ch, view_area);
        if (reply.key != Key::enter || !reply.item) return false;
        // Both 0 and the area's own number are accepted and lead to the same views.
        if (*reply.item < own_currency || *reply.item >= currency_back) return false;
        view_currency = *reply.item;
        return true;
    }

    // Which list run() shows after a kind has been handled.
    enum class Next { area_list, currency_list, kind_list };

    // Expects a kind already checked by choose_kind_and_show: 1 to 4 with the own currency, 1 to 3
    // otherwise. That keeps the casts to ViewKind within its three values.
    void show(int kind) {
        if (view_currency == own_currency) {
            if (kind == final_results_kind) {
                if (view_area == home_office) show_home_final_view(model, ch);
                else show_area_final_view(model, ch, view_area);
                view_currency = view_area;
            } else if (view_area == home_office) {
                show_home_view(model, ch, own_currency, static_cast<ViewKind>(kind));
            } else {
                show_area_own_view(model, ch, view_area, static_cast<ViewKind>(kind));
            }
        } else if (view_area == home_office) {
            show_home_view(model, ch, view_currency, static_cast<ViewKind>(kind));
        } else {
            show_area_other_view(model, ch, view_area, view_currency, static_cast<ViewKind>(kind));
        }
    }

    // The kind list, then the chosen view; which list comes next.
    Next choose_kind_and_show() {
        // The position uses view_currency before the next line can turn it into 0: area 2 with
        // currency 3 gives 7, and area 2 with its own currency, stored as 2 by run(), gives 6.
        ch.send("USE,CFL3.AID," + channel::int_field(view_area + view_currency + 2) + ",46");
        if (view_currency == view_area) view_currency = own_currency;
        if (view_currency == own_currency) {
            // Final results exist for an area as a whole, not for each currency, so item 4 is
            // named only with the own currency.
            ch.send("DISPLAY,OPOP,=4.FINAL RESULT FOR AREA");
        } else {
            ch.send("DISPLAY,BM,= ");
            ch.send("DISPLAY,EM,= ");
        }
        const MenuReply reply = read_view_choice(ch, view_kind);
        if (reply.key == Key::escape) {
            // Brings back the screen that run() stored with SAVE before this list was drawn over
            // it.
            ch.send("RESTORE");
            return Next::currency_list;
        }
        if (reply.key != Key::enter) return Next::area_list;
        // Return without a number counts as 0, which is no kind and leads back to the currency
        // list.
        const int kind = reply.item.value_or(0);
        ch.send("YMENU");
        // The answer to YMENU is compared with the chosen item; when they are equal, the choice is
        // the way back and nothing is shown.
        if (ch.read_int() == kind) {
            ch.send("RESTORE");
            return Next::currency_list;
        }
        // With another currency, 3 shows the balance, while 4 is kept in view_kind but shows
        // nothing.
        const int last_kind = view_currency == own_currency ? final_results_kind : 3;
        // The way back is remembered too: the list comes back highlighting it.
        if (kind >= 1 && kind <= last_kind + 1) view_kind = kind;
        if (kind < 1 || kind > last_kind) return Next::currency_list;
        show(kind);
        ch.send("RESTORE");
        // The same list follows, so several statements can be looked at without choosing the
        // currency again.
        return Next::kind_list;
    }

    void run() {
        ch.send("EXIT,ESC=A");
        Next next = Next::area_list;
        for (;;) {
            // The area is asked only when `next` says so; after currency_list the && skips the
            // question and the stored area stays.
            if (next == Next::area_list && !choose_area()) return;
            if (!choose_currency()) {
                next = Next::area_list;
                continue;
            }
            ch.send("SAVE");
            // The own currency takes the area's number here, so that choosing 0 and choosing that
            // number place the kind list alike.
            if (view_currency == own_currency) view_currency = view_area;
            // Repeats the kind list until another list is wanted; `next` then tells the outer loop
            // where to go on.
            do next = choose_kind_and_show();
            while (next == Next::kind_list);
        }
    }
};

}  // namespace

// Only the two references are given; the choices take their defaults, so every visit starts at
// area 1 and kind 1.
void run_views_menu(PlannerModel& model, channel::Channel& ch) { ViewsMenu{model, ch}.run(); }

}  // namespace planner
