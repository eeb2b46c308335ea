/*
 * Sets up a temporary class in which each team's files can be told apart by their bytes, and runs
 * the server over it. The constructor copies the sample company into a folder per team, writes the
 * team's mark over the home office name, lists the teams in class.toml and then starts the server,
 * which is given that file. Marks and estimates are worked out from the team number alone, so the
 * checking methods can recompute them and search screens or files for them.
 */
#include "load_fixture.hpp"

#include "scrmgr/passwords.hpp"
#include "test_support/company.hpp"
#include "test_support/temp_folder.hpp"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;
using test_support::TempFolder;

namespace {

constexpr const char* sample_home_office = "MERIDIAN HQ";  // the sample's, 11 characters like a mark
constexpr double first_estimate = 61003;

// Replaces the first occurrence only. The constructor passes texts of equal length, 11 characters
// each, so that everything behind the name in the company file keeps its offset; this holds for
// team numbers up to 999.
std::string with_bytes_replaced(std::string bytes, const std::string& from, const std::string& to) {
    const std::size_t at = bytes.find(from);
    if (at == std::string::npos) throw std::runtime_error("the sample company has no \"" + from + "\"");
    bytes.replace(at, from.size(), to);
    return bytes;
}

// The value's bytes as they lie in memory, for finding a number inside a binary file without
// knowing its position.
std::string double_bytes(double value) {
    std::string b(sizeof value, '\0');
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

}  // namespace

LoadFixture::LoadFixture(std::size_t teams, int descriptor_limit)
    : teams_(teams), descriptor_limit_(descriptor_limit), dir_(TempFolder::Enter::no), root_(dir_.path()) {
    const std::string sample_company = test_support::sample_file("COMPANY.DAT");
    const std::string sample_estimates = test_support::sample_file("COMPANY.EST");
    // For two teams this looks for 61003 and 61013. Were one already in the sample,
    // estimates_in_folder would report it for folders where no team had entered it.
    for (std::size_t t = 0; t < teams_; ++t)
        if (sample_estimates.find(double_bytes(first_estimate + 10.0 * static_cast<double>(t))) != std::string::npos)
            throw std::runtime_error("a team's estimate is already in the sample's estimates");
    // One password for the whole class: the passwords are not what these
    // tests are about, and a hash takes a noticeable moment to make.
    const std::string hash = scrmgr::hash_password(password(0));
    std::vector<class_client::TeamEntry> entries;
    for (std::size_t t = 0; t < teams_; ++t) {
        fs::create_directory(folder(t));
        test_support::copy_sample_company(folder(t));
        // This must follow the copy, which would otherwise put the unmarked company file back.
        TempFolder::write(folder(t) / "COMPANY.DAT", with_bytes_replaced(sample_company, sample_home_office, mark(t)));
        entries.push_back({name(t), folder(t), hash});
    }
    TempFolder::write(root_ / "class.toml", class_client::class_file_text(entries));
    restart_server();
}

LoadFixture::~LoadFixture() {
    // The server goes first, while its folders still exist. The members are destroyed after this
    // body, so permissions given back here are in place when dir_ goes; the error code keeps a
    // failure from throwing out of the destructor.
    server_.reset();
    std::error_code ec;
    // A test may have taken a folder's permissions away.
    for (std::size_t t = 0; t < teams_; ++t) fs::permissions(folder(t), fs::perms::owner_all, ec);
}

void LoadFixture::restart_server() {
    // Without this reset the new process would be started while the old one still ran, since the
    // assignment below drops the old one last. If the start throws, server_ stays null and
    // server() must not be called.
    server_.reset();
    server_ = std::make_unique<class_client::ServerProcess>(SCRMGR, root_ / "class.toml", descriptor_limit_);
}

std::string LoadFixture::name(std::size_t team) const {
    char text[32];
    std::snprintf(text, sizeof text, "team%03zu", team);
    return text;
}

// The number is ignored: all teams share the one hash made in the constructor.
std::string LoadFixture::password(std::size_t) const { return "class pass-word"; }

fs::path LoadFixture::folder(std::size_t team) const { return root_ / name(team); }

std::string LoadFixture::mark(std::size_t team) const {
    char text[32];
    std::snprintf(text, sizeof text, "TEAM %03zu HQ", team);
    return text;
}

// Looks at the 11 characters from each "TEAM " on: digits at 5 to 7, then " HQ", as in "TEAM 007
// HQ". A mark seen twice is kept once.
std::set<std::string> LoadFixture::marks_in(const std::string& text) {
    std::set<std::string> marks;
    for (std::size_t at = text.find("TEAM "); at != std::string::npos; at = text.find("TEAM ", at + 1)) {
        const std::string m = text.substr(at, 11);
        // substr returns less at the end of the text, so the length is tested before the digits
        // are indexed. The casts are needed because isdigit is undefined for negative char values.
        if (m.size() == 11 && std::isdigit(static_cast<unsigned char>(m[5])) && std::isdigit(static_cast<unsigned char>(m[6])) &&
            std::isdigit(static_cast<unsigned char>(m[7])) && m.ends_with(" HQ"))
            marks.insert(m);
    }
    return marks;
}

// Team 7 gets 61003 + 70 = "61073". Whole numbers of this size are exact in a double, so the bytes
// searched for in the folder match the number typed.
std::string LoadFixture::estimate_text(std::size_t team) const {
    return std::to_string(static_cast<long>(first_estimate) + 10 * static_cast<long>(team));
}

// Lists team numbers in ascending order. A result other than the team itself means that another
// team's estimate ended up in this folder.
std::vector<std::size_t> LoadFixture::estimates_in_folder(std::size_t team) const {
    const std::string bytes = TempFolder::read(folder(team) / "COMPANY.EST");
    std::vector<std::size_t> found;
    for (std::size_t t = 0; t < teams_; ++t)
        if (bytes.find(double_bytes(first_estimate + 10.0 * static_cast<double>(t))) != std::string::npos) found.push_back(t);
    return found;
}

bool LoadFixture::folder_holds_its_mark(std::size_t team) const {
    return TempFolder::read(folder(team) / "COMPANY.DAT").find(mark(team)) != std::string::npos;
}
