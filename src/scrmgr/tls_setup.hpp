// HTTPS for the class server: the certificate and key files the class file
// names, checked before the server listens, so that a wrong file stops the
// start with its name instead of failing every browser later.
#pragma once

#include <boost/asio/ssl/context.hpp>

#include <stdexcept>
#include <string>

namespace scrmgr {

struct TlsSetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A server context for TLS 1.2 and newer with the certificate (and chain) of
// `certificate` and the private key of `key`, both PEM. Throws naming the
// file that is missing, unreadable or not PEM, a key under a passphrase, or
// a key that is not the certificate's.
boost::asio::ssl::context tls_context(const std::string& certificate, const std::string& key);

// A warning for the log when every user of the machine may read or write
// `key`; empty otherwise. (A group such as ssl-cert reading it is usual.)
std::string key_file_warning(const std::string& key);

}  // namespace scrmgr
