// A class of N teams for the load and fault tests and the class benchmark:
// each team's folder a copy of the sample company whose home office bears
// the team's mark ("TEAM 007 HQ"), so that a screen shows whose it is, and
// the class server serving them all.
#pragma once

#include "class_client.hpp"
#include "test_support/temp_folder.hpp"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

class LoadFixture {
public:
    // `descriptor_limit`: the server's, when not 0 (see ServerProcess).
    explicit LoadFixture(std::size_t teams, int descriptor_limit = 0);
    ~LoadFixture();
    LoadFixture(const LoadFixture&) = delete;
    LoadFixture& operator=(const LoadFixture&) = delete;

    std::size_t teams() const { return teams_; }
    class_client::ServerProcess& server() const { return *server_; }
    // Starts the server again (after a test stopped or lost it).
    void restart_server();
    std::string name(std::size_t team) const;
    std::string password(std::size_t team) const;
    std::filesystem::path folder(std::size_t team) const;
    const std::filesystem::path& root() const { return root_; }
    // The home office name the team's company file bears, 11 characters.
    std::string mark(std::size_t team) const;
    // Every mark that appears in `text`.
    static std::set<std::string> marks_in(const std::string& text);
    // The team's own sales estimate, distinct from every other team's and
    // from every value of the sample's estimates.
    std::string estimate_text(std::size_t team) const;
    // The teams whose estimate the team's COMPANY.EST holds.
    std::vector<std::size_t> estimates_in_folder(std::size_t team) const;
    bool folder_holds_its_mark(std::size_t team) const;

private:
    std::size_t teams_;
    int descriptor_limit_;
    test_support::TempFolder dir_;
    std::filesystem::path root_;
    std::unique_ptr<class_client::ServerProcess> server_;
};
