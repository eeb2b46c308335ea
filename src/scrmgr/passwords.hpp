// Team passwords: Argon2id hashes (libsodium), the password read with the
// terminal's echo off. A password is never kept longer than it takes to
// hash or check it.
#pragma once

#include <istream>
#include <optional>
#include <string>

namespace scrmgr {

// "$argon2id$v=19$m=...": salted, with the library's interactive cost.
std::string hash_password(const std::string& password);
// Whether `password` matches `hash`; false for a malformed hash.
bool password_matches(const std::string& hash, const std::string& password);

// One line from `in` without its line end; on a terminal (`fd`) the echo is
// off while it is typed. nullopt at end of input.
std::optional<std::string> read_password(std::istream& in, int fd, const char* prompt);

// scrmgr --hash-password: asks twice on a terminal, once from a pipe;
// prints the hash. Returns the exit status.
int run_hash_password();

}  // namespace scrmgr
