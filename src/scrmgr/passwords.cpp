/*
 * Hashes and checks passwords through libsodium and reads them from a stream, with echo off where
 * there is a terminal. run_hash_password ties these together: it reads one password, reads it
 * again on a terminal, and prints the hash. Prompts and errors go to stderr, so stdout carries
 * nothing but the hash and can be piped on.
 */
#include "scrmgr/passwords.hpp"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace scrmgr {

namespace {

void need_sodium() {
    // sodium_init returns 1 when it has already run, so calling this before each operation does no
    // harm.
    if (sodium_init() < 0) throw std::runtime_error("the password library cannot start");
}

// Wipes the text it holds when it goes.
struct Secret {
    std::string text;
    // Unlike a plain memset, sodium_memzero is not optimised away just before the memory is
    // released.
    ~Secret() { sodium_memzero(text.data(), text.size()); }
};

// The terminal's echo off for as long as this lives.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards input typed but not yet read. active_ becomes true only when
        // both calls succeed, so the destructor never restores settings that were not saved.
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

}  // namespace

std::string hash_password(const std::string& password) {
    need_sodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    return out;
}

bool password_matches(const std::string& hash, const std::string& password) {
    need_sodium();
    // The salt and the cost are read from the hash string itself, so hashes made with other cost
    // settings can still be checked.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::optional<std::string> read_password(std::istream& in, int fd, const char* prompt) {
    const bool terminal = ::isatty(fd) == 1;
    if (terminal) std::cerr << prompt << std::flush;
    std::string line;
    bool got = false;
    {
        EchoOff quiet(fd);
        got = static_cast<bool>(std::getline(in, line));
    }
    // The Enter that ended the line was not echoed, so the cursor is moved on here.
    if (terminal) std::cerr << '\n';
    if (!got) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int run_hash_password() {
    const bool terminal = ::isatty(0) == 1;
    // End of input and an empty line both become "", and both are refused below.
    Secret first{read_password(std::cin, 0, "Password: ").value_or("")};
    if (first.text.empty()) {
        std::cerr << "scrmgr: no password given\n";
        return 2;
    }
    if (terminal) {
        Secret again{read_password(std::cin, 0, "Same password again: ").value_or("")};
        if (again.text != first.text) {
            std::cerr << "scrmgr: the two passwords differ\n";
            return 2;
        }
    }
    std::cout << hash_password(first.text) << '\n';
    return 0;
}

}  // namespace scrmgr
