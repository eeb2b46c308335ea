/*
 * Reads the TOML class file into ClassSettings and refuses it with a ClassFileError at the first
 * thing that is wrong. read_class_file takes the server settings first and then passes each team
 * entry to read_team, which checks it by itself and against the teams before it through two shared
 * sets. Errors tied to a value go through fail_at so that the message can show the place in the
 * file. find_team looks up a team in the finished settings.
 */
#include "scrmgr/class_file.hpp"

#include <toml.hpp>

#include <filesystem>
#include <set>

namespace scrmgr {

namespace {

// Compares only the algorithm prefix; the parameters, salt and digest behind it are not parsed
// here.
bool is_argon2id_hash(const std::string& hash) { return hash.starts_with("$argon2id$"); }

bool is_team_name(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// toml11's own messages carry the file, the line and the text under a caret.
[[noreturn]] void fail_at(const toml::value& v, const std::string& what, const std::string& hint) {
    throw ClassFileError(toml::format_error("[error] " + what, v, hint));
}

// The fallback stands in for a missing key only. A key of the wrong type makes toml::find throw,
// which read_class_file turns into a ClassFileError.
template <typename T>
T optional_key(const toml::value& root, const char* key, T fallback) {
    if (!root.contains(key)) return fallback;
    return toml::find<T>(root, key);
}

// names and folders hold what earlier entries used and must be the same two sets for the whole
// file, or duplicates would go unnoticed.
Team read_team(const toml::value& entry, std::set<std::string>& names, std::set<std::filesystem::path>& folders) {
    Team team{toml::find<std::string>(entry, "name"), toml::find<std::string>(entry, "folder"),
              toml::find<std::string>(entry, "password_hash")};
    if (!is_team_name(team.name))
        fail_at(toml::find(entry, "name"), "team name \"" + team.name + "\" is not usable",
                "1 to 32 letters, digits, '-' or '_'");
    if (!names.insert(team.name).second) fail_at(toml::find(entry, "name"), "team " + team.name + " is listed twice", "one entry a team");
    const std::filesystem::path folder(team.folder);
    // With an error code, a folder that cannot be examined counts as not being a directory and
    // gets the message below instead of a filesystem exception.
    std::error_code ec;
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, ec))
        fail_at(toml::find(entry, "folder"), "team " + team.name + ": folder is not an existing folder given by its full path",
                "e.g. \"/srv/class/" + team.name + "\"");
    // The canonical path resolves links and "..", so /srv/class/a and /srv/class/b/../a count as
    // one folder even though the strings differ.
    if (!folders.insert(std::filesystem::canonical(folder, ec)).second)
        fail_at(toml::find(entry, "folder"), "team " + team.name + ": folder is another team's too", "one folder a team");
    if (!is_argon2id_hash(team.password_hash))
        fail_at(toml::find(entry, "password_hash"), "team " + team.name + ": password_hash is not an Argon2id hash",
                "paste the line scrmgr --hash-password printed");
    return team;
}

}  // namespace

ClassSettings read_class_file(const std::string& path) {
    try {
        const toml::value root = toml::parse(path);
        ClassSettings settings;
        settings.listen = optional_key<std::string>(root, "listen", settings.listen);
        settings.print_command = optional_key<std::string>(root, "print_command", "");
        const auto minutes = optional_key<toml::integer>(root, "session_minutes", settings.session_lifetime.count());
        // The default of 240 minutes passes this test, so a failure means the key is present and
        // toml::find can point at it.
        if (minutes < 1 || minutes > 7 * 24 * 60)
            fail_at(toml::find(root, "session_minutes"), "session_minutes is out of range", "1 to 10080 (a week)");
        settings.session_lifetime = std::chrono::minutes(minutes);
        settings.secure_cookie = optional_key<bool>(root, "secure_cookie", false);
        settings.tls_certificate = optional_key<std::string>(root, "tls_certificate", "");
        settings.tls_key = optional_key<std::string>(root, "tls_key", "");
        // True when exactly one of the two is set. `given` then names the one with a value,
        // because the message needs a key that exists in the file to point at.
        if (settings.tls_certificate.empty() != settings.tls_key.empty()) {
            const char* given = settings.tls_certificate.empty() ? "tls_key" : "tls_certificate";
            fail_at(toml::find(root, given), std::string(given) + " is given without " +
                                                 (settings.tls_certificate.empty() ? "tls_certificate" : "tls_key"),
                    "HTTPS needs both files, the certificate and its key");
        }
        // Comes after secure_cookie was read, so it overrides a false in the file.
        if (settings.serves_tls()) settings.secure_cookie = true;
        settings.admin_password_hash = optional_key<std::string>(root, "admin_password_hash", "");
        // Leaving the key out is allowed and means no instructor's page; writing it with an empty
        // value is refused.
        if (root.contains("admin_password_hash") && !is_argon2id_hash(settings.admin_password_hash))
            fail_at(toml::find(root, "admin_password_hash"), "admin_password_hash is not an Argon2id hash",
                    "paste the line scrmgr --hash-password printed");
        if (!root.contains("team")) throw ClassFileError(path + ": no [[team]] entries");
        std::set<std::string> names;
        std::set<std::filesystem::path> folders;
        for (const toml::value& entry : toml::find<toml::array>(root, "team"))
            settings.teams.push_back(read_team(entry, names, folders));
        // Reached by a file that has the key but an empty array, as in team = [].
        if (settings.teams.empty()) throw ClassFileError(path + ": no [[team]] entries");
        return settings;
    } catch (const ClassFileError&) {
        // Must stay the first handler: ClassFileError is also a std::exception, and the last one
        // would put the path in front of a finished message.
        throw;
    } catch (const toml::exception& e) {  // syntax, a key of the wrong type, a key missing
        throw ClassFileError(e.what());
    } catch (const std::exception& e) {  // the file cannot be read
        throw ClassFileError(path + ": " + e.what());
    }
}

// The pointer leads into settings.teams, so it holds only while the settings live and that vector
// is not changed.
const Team* find_team(const ClassSettings& settings, std::string_view name) {
    for (const Team& team : settings.teams)
        if (team.name == name) return &team;
    return nullptr;
}

}  // namespace scrmgr
