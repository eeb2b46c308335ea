// The class file of `scrmgr --serve`: the teams of a class (name, company
// folder, password hash) and the server's settings, in TOML.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace scrmgr {

struct Team {
    std::string name;           // letters, digits, '-' and '_'; what the team types at login
    std::string folder;         // absolute path of its company folder
    std::string password_hash;  // "$argon2id$...", from scrmgr --hash-password
};

struct ClassSettings {
    std::vector<Team> teams;
    std::string listen = "127.0.0.1:8080";
    std::string print_command;  // empty: each team's printouts go to PRN in its folder (and the PDF download)
    std::chrono::minutes session_lifetime{240};
    bool secure_cookie = false;  // served over TLS (by a proxy in front): the cookie is marked Secure
    // Both given: the server speaks HTTPS itself (PEM files; the certificate
    // file may hold the chain), and the cookie is marked Secure.
    std::string tls_certificate, tls_key;
    bool serves_tls() const { return !tls_certificate.empty(); }
    std::string admin_password_hash;  // the instructor's page; empty: there is none
};

// A class file that cannot be used; the message names the file, the key and
// where it can, the line.
struct ClassFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

ClassSettings read_class_file(const std::string& path);

// The team called `name`, or nullptr.
const Team* find_team(const ClassSettings& settings, std::string_view name);

}  // namespace scrmgr
