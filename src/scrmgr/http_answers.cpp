/*
 * Builds responses from a request and prepares text and file contents for their bodies.
 * plain_response goes through make_response, so both kinds carry the same headers; read_file and
 * html_escaped stand apart from them and keep no state.
 */
#include "scrmgr/http_answers.hpp"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <fstream>
#include <sstream>

namespace scrmgr {

namespace http = boost::beast::http;

HttpResponse make_response(const HttpRequest& req, http::status status, std::string content_type, std::string body,
                           const char* policy) {
    HttpResponse res{status, req.version()};
    res.set(http::field::server, "scrmgr");
    res.set(http::field::content_type, content_type);
    res.set("Content-Security-Policy", policy);
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    res.set("X-Frame-Options", "DENY");
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(req.keep_alive());
    // The body has to be settled before prepare_payload, which derives the length header from what
    // the response holds by then.
    res.body() = req.method() == http::verb::head ? std::string() : std::move(body);
    res.prepare_payload();
    if (req.method() == http::verb::head) res.content_length(0);
    return res;
}

HttpResponse plain_response(const HttpRequest& req, http::status status, const std::string& text, const char* policy) {
    return make_response(req, status, "text/plain; charset=utf-8", text + "\n", policy);
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    // An empty file yields an empty string, not nullopt: inserting nothing marks the string stream
    // as failed, but str() still returns its contents.
    s << in.rdbuf();
    return s.str();
}

std::string html_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        // Each input character is looked at once, so the '&' of an entity added here is not
        // escaped again.
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace scrmgr
