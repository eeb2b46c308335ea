/*
 * Lets the user move through a list buffer on the LISTA field. Viewer::run arms the keys, reads
 * one and answers it by paging, scrolling a line, editing a value or picking the line, then
 * refreshes the arrows and the marker. The drawing functions can also be called alone, and the
 * caller must draw the first page with show_list_page, as the loop starts without drawing it. The
 * top line belongs to the caller and is changed in place.
 */
#include "planner/screens/list_viewer.hpp"

#include <algorithm>
#include <optional>

#include "shared/fixed_width.hpp"
#include "shared/text.hpp"

namespace planner {

using channel::Key;

namespace {

constexpr int value_width = 14;
constexpr char bar = '\xB3';
constexpr char rule = '\xC4';

constexpr std::string_view arm_list_keys = "EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=A";
constexpr std::string_view arm_edit_box_keys =
    "EXIT,ESC=A,PGU=V,PGD=V,HOM=V,END=V,RET=V,UPA=V,DNA=V";

std::string lista_command(int row, std::string_view text) {
    std::string cmd = "DISPLAY,LISTA," + channel::int_field(row) + ",=";
    cmd += text;
    return cmd;
}

bool is_paging_key(const std::string& key) {
    return key == Key::page_up || key == Key::page_down || key == Key::home || key == Key::end;
}

// The keys that close the edit box and keep what was typed.
bool keeps_typed_value(const std::string& key) {
    return key == Key::enter || is_paging_key(key) || key == Key::up || key == Key::down;
}

// The reference members are the caller's own variables, so scrolling and picking show through to
// the caller at once. run() sets visible_rows first, as last_top() and the key handlers depend on
// it.
struct Viewer {
    ListBuffer& list;
    channel::Channel& ch;
    int& first_line;
    int& page_rows;
    int item_count;
    int& picked_item;
    int list_mode;
    int decimals;
    int visible_rows = 0;
    int marker_row = no_marker_row;

    // The top line that puts the last item on the last shown row: 20 items in 15 rows give 6.
    int last_top() const { return item_count - visible_rows + 1; }
    void redraw() { show_list_page(list, ch, first_line, visible_rows, item_count, decimals); }
    // Uses page_rows rather than visible_rows, so the marker's track keeps its length on a short
    // list.
    void indicator() { show_list_indicator(ch, first_line, page_rows, item_count, marker_row); }

    // The row of the cursor in LISTA, or nullopt when the reply names no
    // row that shows an item.
    std::optional<int> current_row() {
        ch.send("CURRENT");
        const std::optional<int> row = ch.read_reply().whole();
        if (!row || *row < 1 || *row > visible_rows) return std::nullopt;
        return row;
    }

    void page_key(const std::string& key) {
        if (key == Key::page_up) {
            if (first_line == 1) return;
            first_line = std::max(first_line, visible_rows + 1) - visible_rows;
        } else if (key == Key::page_down) {
            if (first_line == last_top()) return;
            first_line = std::min(first_line + visible_rows, last_top());
        } else if (key == Key::home) {
            first_line = 1;
        } else {
            first_line = last_top();
        }
        redraw();
    }

    void scroll_up_one() {  // cursor pushed past the bottom row
        if (first_line >= last_top()) return;
        ++first_line;
        ch.send("SUP,LISTA,1");
        // The scroll command has moved the other rows already, so only the row that came into view
        // is drawn.
        show_list_line(list, ch, first_line + visible_rows - 1, visible_rows, decimals);
    }

    void scroll_down_one() {  // cursor pushed past the top row
        if (first_line <= 1) return;
        --first_line;
        ch.send("SDOWN,LISTA,1");
        show_list_line(list, ch, first_line, 1, decimals);
    }

    // The edit box over the value of the item on `row`.
    void edit(int row) {
        const int item = first_line + row - 1;
        ch.send(arm_edit_box_keys);
        ch.send("OPEN,CFMODI.AID," + channel::int_field(row + 5) + ",61");
        ch.send("DISPLAY,CFMODI,=" + channel::real_field(list.value(item)));
        ch.send("INPUT,CFMODI,RC");
        // The box sends its text after every key but Esc; a text that is not
        // a number keeps the old value.
        const channel::Reply reply = ch.read_reply();
        const std::string key = reply.key();
        const std::optional<double> typed = reply.real();
        ch.send("CLOSE");
        if (keeps_typed_value(key)) {
            if (typed) list.value(item) = *typed;
            show_list_line(list, ch, item, row, decimals);
        }
        ch.send(arm_list_keys);

        if (key == Key::up) {
            // On the top row there is no row above to move to, so the list itself moves by one
            // line.
            if (row - 1 < 1) scroll_down_one();
            else ch.send("FIRST,LISTA," + channel::int_field(row - 1));
        } else if (key == Key::down) {
            // Past the last shown item, not past the page: a short list has
            // no item below its last row.
            if (row + 1 > visible_rows) scroll_up_one();
            else ch.send("FIRST,LISTA," + channel::int_field(row + 1));
        } else if (is_paging_key(key)) {
            page_key(key);
        }
    }

    void leave() {
        ch.send("MESSAGE, ");
        ch.send("SELECT,-,*");
        ch.send("EXIT,ESC=A,PGU=A,PGD=A,HOM=A,END=A,RET=V");
        ch.send("VERIFY,-,LISTA");
    }

    void run() {
        // Needs an item_count of at least 1, or the clamp would have its bounds reversed;
        // run_list_viewer sees to that. Eight items on a page of 15 give 8 rows.
        visible_rows = std::clamp(page_rows, 1, item_count);
        // A caller's remembered top line may no longer fit a shorter list.
        first_line = std::clamp(first_line, 1, last_top());
        marker_row = no_marker_row;
        indicator();
        for (;;) {
            ch.send(arm_list_keys);
            ch.send("SELECT,-,*");
            ch.send("SELECT,+,LISTA");
            ch.send("VERIFY,+,LISTA");
            ch.send("SCREEN,VERIFY,+");
            const std::string key = ch.read_key();
            if (key == Key::escape) {
                picked_item = 0;
                leave();
                return;
            }
            if (key == Key::enter && list_mode != list_view_only) {
                // A reply without a usable row makes Return do nothing, and the loop goes on.
                if (const std::optional<int> row = current_row()) {
                    picked_item = first_line + *row - 1;
                    if (list_mode == list_pick_line) {
                        // The row goes back through page_rows, which no longer holds the page
                        // height afterwards.
                        page_rows = *row;
                        leave();
                        return;
                    }
                    edit(*row);
                }
            } else if (is_paging_key(key)) {
                page_key(key);
            } else if (key == Key::past_last_row) {
                scroll_up_one();
            } else if (key == Key::before_first_row) {
                scroll_down_one();
            }
            indicator();
        }
    }
};

}  // namespace

void show_list_line(const ListBuffer& list, channel::Channel& ch, int item, int row, int decimals) {
    const ListCaption& caption = list.caption(item);
    std::string text;
    if (is_heading_line(caption)) {
        // A blank takes the place of the dash to keep the bar in the same column as on value
        // lines.
        text = " ";
        text += caption.view().substr(1);
        text += ' ';
        text += bar;
        text += std::string(value_width, ' ');
    } else {
        text = caption.str();
        text += ' ';
        text += bar;
        text += shared::fixed_real(list.value(item), value_width, decimals, shared::Rounding::halves_away_from_zero);
    }
    ch.send(lista_command(row, text));
}

void show_list_end(channel::Channel& ch, int row) {
    // 51 is the caption's 50 columns plus the blank before the bar, which puts the corner under
    // the bar.
    std::string text(51, rule);
    text += '\xC1';
    text += std::string(value_width, rule);
    ch.send(lista_command(row, text));
    ch.send(std::string("DISPLAY,X,=") + rule);
}

void show_list_page(const ListBuffer& list, channel::Channel& ch, int first_line, int rows,
                    int item_count, int decimals) {
    const int shown = std::min(rows, item_count);
    for (int row = 1; row <= shown; ++row) {
        const int item = first_line + row - 1;
        // Rows that fall outside the items or the buffer are left as they were.
        if (item < 1 || item > item_count || item > list_capacity) continue;
        show_list_line(list, ch, item, row, decimals);
    }
    if (item_count < rows) show_list_end(ch, item_count + 1);
}

void show_list_indicator(channel::Channel& ch, int first_line, int page_rows, int item_count,
                         int& marker_row) {
    const bool more_above = first_line > 1;
    // With 20 items in 15 rows, a top line of 5 ends at item 19 and has more below; 6 ends at 20
    // and has not.
    const bool more_below = item_count > page_rows && first_line + page_rows - 1 < item_count;
    ch.send(std::string("DISPLAY,ARRIBA,=") + (more_above ? '\x18' : '\xF0'));
    ch.send(std::string("DISPLAY,ABAJO,=") + (more_below ? '\x19' : '\xF0'));

    int position = 1;
    // The first call does not ask for the cursor and takes item 1 as the position.
    if (marker_row != no_marker_row) {
        ch.send("CURRENT");
        position = first_line + ch.read_reply().whole().value_or(1) - 1;
        position = std::clamp(position, 1, std::max(item_count, 1));
    }
    const int cells = page_rows - 2;
    // Scales the position to the track: item 10 of 20 with 13 cells gives 7.5, cut to cell 7. The
    // tests below it tie item 1 to the first cell and the last item to the last one.
    int r = static_cast<int>(static_cast<double>(position) / item_count * cells + 1);
    if (r < 1 || position == 1) r = 1;
    if (r > cells || position == item_count) r = cells;
    if (r == marker_row) return;
    if (marker_row != no_marker_row)
        ch.send("DISPLAY,MOM," + channel::int_field(marker_row) + ",=\xB0");
    ch.send("DISPLAY,MOM," + channel::int_field(r) + ",=\xFE");
    marker_row = r;
}

void run_list_viewer(ListBuffer& list, channel::Channel& ch, int& first_line, int& page_rows,
                     int item_count, int& picked_item, int list_mode, int decimals) {
    // Leaves picked_item untouched, so the caller has to set it beforehand.
    if (item_count < 1) return;
    item_count = std::min(item_count, list_capacity);
    Viewer{list, ch, first_line, page_rows, item_count, picked_item, list_mode, decimals}.run();
}

}  // namespace planner
