// What the page receives of the canvas, and which requests reach what.
#include "scrmgr/page_frames.hpp"
#include "scrmgr/web_server.hpp"
#include "scrmgr/web_session.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace scrmgr {
namespace {

using nlohmann::json;

// With the default position the text starts at cell 2 * 80 + 4 = 164, the base of the index sums
// in the tests below. Rows and columns count from 1, frame indices from 0.
PageView screen_with(const std::string& text, int row = 3, int col = 5) {
    PageView v;
    v.canvas.put_utf8(row, col, text, Attr::field);
    return v;
}

// A cell's index is (row - 1) * 80 + (column - 1), and 25 rows of 80 give the 2000 entries in both
// the glyph and the attribute array.
TEST(PageFrames, TheFirstFrameHoldsEveryCellInReadingOrder) {
    PageView v = screen_with("Final cash ═");
    v.caret = std::pair{3, 7};
    const json frame = json::parse(full_frame(v));
    ASSERT_EQ(frame["g"].size(), 2000u);
    ASSERT_EQ(frame["a"].size(), 2000u);
    EXPECT_EQ(frame["g"][2 * 80 + 4], "F");
    // "Final cash " fills 11 cells, so the line glyph falls at offset 4 + 11 = 15. It takes three
    // bytes in UTF-8 but one cell, so counting bytes would shift all that follows.
    EXPECT_EQ(frame["g"][2 * 80 + 15], "═");
    EXPECT_EQ(frame["a"][2 * 80 + 4], static_cast<int>(Attr::field));
    EXPECT_EQ(frame["a"][0], static_cast<int>(Attr::normal));
    // The caret keeps its row and column counted from 1; it is not turned into a cell index.
    EXPECT_EQ(frame["caret"], json::array({3, 7}));
    EXPECT_EQ(frame["mouse"], false);
}

// Each case alters a copy of one screen and names the exact cells that must be sent, so both a
// missed cell and a needless one fail.
TEST(PageFrames, OnlyTheCellsThatChangedAreSent) {
    const PageView before = screen_with("Final cash 100.00");
    struct Case {
        const char* what;
        PageView after;
        std::set<int> indices;
    };
    // From 100.00 to 120.50 the characters at offsets 12 and 15 of the text differ; the digits
    // between them stay the same and must not be sent.
    PageView glyphs = screen_with("Final cash 120.50");
    PageView attr = before;
    // Glyphs stay as they were here, so a comparison of glyphs alone would find no change.
    attr.canvas.set_attr(3, 5, 5, Attr::highlight);
    PageView erased = before;
    // Blanks one row by two columns from column 20, the last two digits of the amount: indices 160
    // + 19 and 160 + 20. The attribute stays the same, so this change is in the glyphs.
    erased.canvas.fill(3, 20, 1, 2, Attr::field);
    PageView far_corner = before;
    // Row 25, column 80 is 24 * 80 + 79 = 1999, the last index; an off-by-one in the bounds would
    // show here.
    far_corner.canvas.put_utf8(25, 80, "x", Attr::message);
    for (const Case& c : {Case{"digits", glyphs, {2 * 80 + 4 + 12, 2 * 80 + 4 + 15}},
                          Case{"highlight only", attr, {164, 165, 166, 167, 168}},
                          Case{"blanked", erased, {179, 180}},
                          Case{"last cell", far_corner, {1999}}}) {
        std::optional<std::string> diff = changed_cells(before, c.after);
        ASSERT_TRUE(diff) << c.what;
        std::set<int> got;
        // Named rather than parsed inside the loop header, where the temporary could be destroyed
        // before the loop reads its "c" array.
        const json frame = json::parse(*diff);
        for (const json& cell : frame["c"]) {
            // A changed cell is index, glyph, attribute. The lines below turn the index back into
            // a position: 1999 / 80 + 1 is row 25, 1999 % 80 + 1 is column 80.
            const int i = cell[0];
            got.insert(i);
            EXPECT_EQ(cell[1], c.after.canvas.at(i / 80 + 1, i % 80 + 1).glyph) << c.what;
            EXPECT_EQ(cell[2], static_cast<int>(c.after.canvas.at(i / 80 + 1, i % 80 + 1).attr)) << c.what;
        }
        EXPECT_EQ(got, c.indices) << c.what;
    }
}

// An empty optional means there is nothing to send. A moved caret or a changed mouse flag still
// yields a frame, with an empty cell list.
TEST(PageFrames, NothingIsSentForTheSameScreenButACaretOrMouseChangeIs) {
    const PageView v = screen_with("same");
    EXPECT_FALSE(changed_cells(v, v));
    PageView moved = v;
    moved.caret = std::pair{4, 1};
    const json frame = json::parse(*changed_cells(v, moved));
    EXPECT_TRUE(frame["c"].empty());
    EXPECT_EQ(frame["caret"], json::array({4, 1}));
    PageView mouse = v;
    mouse.mouse = true;
    EXPECT_EQ(json::parse(*changed_cells(v, mouse))["mouse"], true);
}

TEST(PageFrames, MarkupInTheDataStaysText) {
    // The page sets textContent only; the frame must still carry the
    // characters unchanged and as valid JSON.
    PageView v = screen_with("<script>\"'</script>\\");
    const json frame = json::parse(full_frame(v));
    std::string row;
    // The markup is 20 characters long, one per cell, so joining 20 glyphs must give back the text
    // exactly.
    for (int c = 0; c < 20; ++c) row += frame["g"][2 * 80 + 4 + c].get<std::string>();
    EXPECT_EQ(row, "<script>\"'</script>\\");
}

// The token is judged first: a wrong one is forbidden whatever follows it, while a right one with
// an unknown name is not found. A query is ignored, but ".." is not resolved; otherwise the path
// that climbs out and back in would reach the page.
TEST(WebRoutes, OnlyTheTokenAndAFixedNameReachAnything) {
    const std::string t = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string target;
        Route route;
    } cases[] = {
        {"/" + t + "/", Route::page},
        {"/" + t + "/?x=1", Route::page},
        {"/" + t + "/page.js", Route::script},
        {"/" + t + "/page.css", Route::style},
        {"/" + t + "/ws", Route::socket},
        {"/" + t + "/chart.svg?n=3", Route::chart_svg},
        {"/" + t + "/chart.png", Route::chart_png},
        {"/" + t + "/printout.pdf", Route::printout_pdf},
        {"/" + t, Route::not_found},
        {"/" + t + "/../" + t + "/", Route::not_found},
        {"/" + t + "/%2e%2e/COMPANY.DAT", Route::not_found},
        {"/" + t + "/page.js/", Route::not_found},
        {"/" + t + "/screens/TRAVONAL.LBR", Route::not_found},
        {"/", Route::forbidden},
        {"/favicon.ico", Route::forbidden},
        {"/" + t.substr(0, 31) + "/", Route::forbidden},
        {"/" + t + "0/", Route::forbidden},
        {"/" + std::string(32, 'f') + "/", Route::forbidden},
        {"//" + t + "/", Route::forbidden},
        {"http://x/" + t + "/", Route::forbidden},
        {"", Route::forbidden},
    };
    for (const Case& c : cases) EXPECT_EQ(route_of(c.target, t), c.route) << c.target;
}

TEST(WebRoutes, TokensAreLongRandomHex) {
    const std::string a = random_token(), b = random_token();
    // A hex digit carries four bits, so 128 bits need at least 32 digits.
    EXPECT_GE(a.size() * 4, 128u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(token_matches(a, a));
    EXPECT_FALSE(token_matches(b, a));
    // Two empty strings are equal, yet must not match, or an unset token would admit a request
    // that carries none.
    EXPECT_FALSE(token_matches("", ""));
}

// The page names the program it shows, in its title and to screen readers.
TEST(WebPage, NamesItsProgram) {
    // The caption comes from the last part of the path; a name without a caption of its own is
    // shown as it is.
    EXPECT_EQ(program_caption("/usr/bin/cashplan"), "Cash planner");
    EXPECT_EQ(program_caption("build/bin/TRAVONAL"), "Charts");
    EXPECT_EQ(program_caption("./other"), "other");
    // Both marks must be replaced, not just the first one.
    EXPECT_EQ(page_for_program("<title>{{program}}</title><p>{{program}}: x</p>", "Charts"),
              "<title>Charts</title><p>Charts: x</p>");
    // The name goes into HTML, so its special characters are escaped; an unfinished mark, as in
    // the next case, is left as it stands.
    EXPECT_EQ(page_for_program("<title>{{program}}</title>", "a<b&\"c"), "<title>a&lt;b&amp;&quot;c</title>");
    EXPECT_EQ(page_for_program("no mark {{prog", "x"), "no mark {{prog");

    const PageFiles files = load_page_files(std::string(SCREENS) + "/web");
    const std::string page = page_for_program(files.html, "Charts");
    EXPECT_NE(page.find("<title>Charts</title>"), std::string::npos);
    // The shipped page serves both programs, so its own text must not mention the planner.
    EXPECT_EQ(page.find("planner"), std::string::npos) << page;
    EXPECT_EQ(page.find("{{"), std::string::npos);
}

TEST(WebListen, AddressAndPort) {
    EXPECT_EQ(parse_listen("127.0.0.1:8080")->port(), 8080);
    EXPECT_TRUE(parse_listen("[::1]:0")->address().is_v6());
    EXPECT_EQ(parse_listen("localhost:9")->address().to_string(), "127.0.0.1");
    // Port 65536 is one above the largest 16-bit port, and "8x" has a character left over. Host
    // names other than localhost are refused, while port 0 is accepted above.
    for (const char* bad : {"", "8080", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:8x", "host.example:80"})
        EXPECT_FALSE(parse_listen(bad)) << bad;
}

}  // namespace
}  // namespace scrmgr

// The last page tells what became of the data: the planner saves at its
// end, the chart program has written each worksheet as it made it.
TEST(WebSessionEnding, SaysSavedOnlyForTheProgramThatSavesAtItsEnd) {
    // Status 3 means the screen went away, and statuses above 128 carry a signal number: 137 - 128
    // = 9, 143 - 128 = 15. Saved or lost data is mentioned for the planner alone.
    struct Case {
        const char* program;
        int status;
        const char* text;
    } const cases[] = {
        {"/usr/bin/cashplan", 0, "The planner has ended; your data was saved."},
        {"/usr/bin/cashplan", 3, "The planner stopped because its screen went away; nothing was saved."},
        {"/usr/bin/cashplan", 137, "The planner was stopped by signal 9; nothing was saved."},
        {"/usr/bin/TRAVONAL", 0, "TRAVONAL has ended."},
        {"/usr/bin/TRAVONAL", 3, "TRAVONAL stopped because its screen went away."},
        {"/usr/bin/TRAVONAL", 143, "TRAVONAL was stopped by signal 15."},
        {"/usr/bin/TRAVONAL", 4, "TRAVONAL stopped with an internal error (exit status 4)."},
    };
    for (const Case& c : cases) EXPECT_EQ(scrmgr::ending_text(c.program, c.status), c.text) << c.program << " " << c.status;
}
