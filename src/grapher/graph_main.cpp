/*
 * Runs the chart program from screen set-up to shutdown. graph_main readies the screen, finds the
 * company file, takes the folder lock, loads the records and names into the model, then hands over
 * to graph_menu. The menu loop keeps the last code in the model and passes the model to the chosen
 * chart or ratio builder until a Q code ends it.
 */
#include "grapher/graph_main.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "grapher/chart_builders.hpp"
#include "grapher/company_names.hpp"
#include "grapher/performance_ratios.hpp"
#include "platform/files.hpp"
#include "platform/safe_files.hpp"
#include "shared/drive_question.hpp"
#include "shared/key_wait.hpp"
#include "shared/program_run.hpp"

namespace grapher {

namespace {

void prepare_screen_manager(channel::Channel& ch) {
    ch.send("OPTION,INITIAL");
    ch.send("LIBRARY,MEMO,TRAVONAL.LBR");
    ch.send("MODE");
    (void)ch.read_int();  // the video mode before ours; restored as mode 3 at the end
    ch.send("MODE,16");
    ch.send("OPTION,FONT,CORNER");
    ch.send("MOUSE,YES");
    ch.send("MOUSE,RIGHT,ESC");
}

// False when the user leaves on the title screen.
bool title_screen(channel::Channel& ch) {
    ch.send("USE,GRMAIN.AID");
    ch.send("EXIT,RET=C");
    ch.send("EXIT,RET=V,ESC=A");
    return shared::wait_for_key(ch);
}

void shutdown(channel::Channel& ch) {
    ch.finish_with_empty_lines();
    ch.send("MODE," + channel::int_field(3));
    ch.finish();
}

}  // namespace

bool find_company_file(channel::Channel& ch, GraphFileNames& files) {
    // The test looks at the company file alone, yet both names move to the answered drive
    // together: B gives B:COMPANY.DAT and B:COMPANY.DBK. It repeats until the file is found or the
    // question is abandoned.
    while (!platform::file_exists(files.company.view())) {
        const std::optional<char> drive = shared::ask_for_data_drive(ch);
        if (!drive) return false;
        files.company.assign(std::string(1, *drive) + ":COMPANY.DAT");
        files.history.assign(std::string(1, *drive) + ":COMPANY.DBK");
    }
    return true;
}

void graph_menu(channel::Channel& ch, GraphModel& model) {
    for (;;) {
        ch.send("USE,CLS.AID");
        ch.send("HSMENU,NAME,GRMNUPRI.MNU");
        ch.send("HSMENU,FIRST," + model.last_menu_code.str());
        channel::Reply chosen;
        do {
            ch.send("HSMENU,INPUT/RC");
            chosen = ch.read_reply();
        } while (chosen.key() != channel::Key::menu_entry);
        model.last_menu_code.assign(chosen.text(4));

        const char kind = model.last_menu_code[0];
        const char number = model.last_menu_code[1];
        // The digit is range-checked before it becomes an index: S3 gives element 2, S9 element 8.
        // A code that matches no branch just brings the menu up again.
        if (kind == 'S' && number >= '1' && number <= '9') {
            run_chart_builder(ch, model, chart_specs()[static_cast<std::size_t>(number - '1')]);
        } else if (kind == 'M') {
            performance_ratios(ch, model);
        } else if (kind == 'Q') {
            return;
        }
    }
}

void graph_main(channel::Channel& ch, GraphModel& model) {
    model.files = GraphFileNames{};
    prepare_screen_manager(ch);
    if (title_screen(ch)) {
        if (!find_company_file(ch, model.files)) {
            ch.finish();
            return;
        }
        // Declared in this block so that it lives through the whole menu and is destroyed before
        // the final shutdown runs.
        std::optional<platform::FolderLock> lock;
        shared::lock_company_folder(lock, model.files.company.view(), "TRAVONAL", ch, [&] { shutdown(ch); });
        ch.send("USE,CLS.AID");
        ch.send("MESSAGE,Reading data, please wait ...");
        ch.flush();  // shown while the company file is read, not after
        load_company_records(model, 0);
        build_name_table(model);
        ch.send("MESSAGE, ");
        graph_menu(ch, model);
    }
    shutdown(ch);
}

}  // namespace grapher
