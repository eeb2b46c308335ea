/*
 * Builds the server's TLS context from two PEM files and turns each failure into a message naming
 * the file at fault. Both files are read into memory first, then the certificate is loaded before
 * the key so that the two can be compared. When the key step fails, a second context tries the key
 * alone to tell a mismatched key from an unusable one. The permission warning is separate and
 * never stops the start.
 */
#include "scrmgr/tls_setup.hpp"

#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrmgr {

namespace asio = boost::asio;

namespace {

// A file of exactly this size, 1048576 bytes, still passes; one byte more is refused.
constexpr std::size_t max_pem_bytes = 1 << 20;

// The whole of a PEM file, read once (what is checked is what is used).
std::string pem_file(const std::string& path, const char* what) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw TlsSetupError("cannot read the " + std::string(what) + " " + path + ": " + std::strerror(errno));
    struct stat st {};
    // Checking the open descriptor rather than the path makes sure that the file examined is the
    // one read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(max_pem_bytes)) {
        // The struct starts zeroed, so when fstat() itself fails this is false and the message
        // says that the path is not a file.
        const bool file = S_ISREG(st.st_mode);
        ::close(fd);
        throw TlsSetupError("the " + std::string(what) + " " + path + (file ? " is larger than 1 MB" : " is not a file"));
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        // read() may return less than asked for or be interrupted by a signal, so the loop goes on
        // until the size from fstat() is reached. A file that shrank meanwhile ends it early and
        // is reported as an error.
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Kept before close(), which may change errno.
    const int err = errno;
    ::close(fd);
    if (got != text.size()) throw TlsSetupError("cannot read the " + std::string(what) + " " + path + ": " + std::strerror(err));
    return text;
}

asio::ssl::context server_context() {
    asio::ssl::context ctx(asio::ssl::context::tls_server);
    ctx.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                    asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                    asio::ssl::context::single_dh_use);
    // A key under a passphrase is refused, never asked for on the terminal.
    ctx.set_password_callback([](std::size_t, asio::ssl::context::password_purpose) { return std::string(); });
    return ctx;
}

// Uses a fresh context without a certificate, so the result depends on the key's text alone and
// not on whether it matches.
bool key_loads(const std::string& pem) {
    asio::ssl::context probe = server_context();
    boost::system::error_code ec;
    probe.use_private_key(asio::buffer(pem), asio::ssl::context::pem, ec);
    return !ec;
}

}  // namespace

asio::ssl::context tls_context(const std::string& certificate, const std::string& key) {
    const std::string certificate_pem = pem_file(certificate, "TLS certificate");
    const std::string key_pem = pem_file(key, "TLS key");
    asio::ssl::context ctx = server_context();
    boost::system::error_code ec;
    ctx.use_certificate_chain(asio::buffer(certificate_pem), ec);
    if (ec) throw TlsSetupError("the TLS certificate " + certificate + " is not a PEM certificate: " + ec.message());
    ctx.use_private_key(asio::buffer(key_pem), asio::ssl::context::pem, ec);
    // A mismatch can surface as a load error, since the certificate is already in the context, or
    // in the explicit check; both lead to the same diagnosis.
    if (ec || SSL_CTX_check_private_key(ctx.native_handle()) != 1) {
        if (key_loads(key_pem))
            throw TlsSetupError("the TLS key " + key + " is not the key of the certificate " + certificate);
        throw TlsSetupError("the TLS key " + key + " is not a PEM private key without a passphrase" +
                            (ec ? ": " + ec.message() : std::string()));
    }
    return ctx;
}

std::string key_file_warning(const std::string& key) {
    struct stat st {};
    // Only the bits for others count: mode 0644 leaves 4 and warns, 0640 leaves 0 and gives an
    // empty string. A file that cannot be examined gives no warning here.
    if (::stat(key.c_str(), &st) != 0 || (st.st_mode & (S_IROTH | S_IWOTH)) == 0) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return "warning: every user of this machine may read the TLS key " + key + " (mode " + mode +
           "); make it private: chmod 600 " + key;
}

}  // namespace scrmgr
