// The answers both web servers (one participant's, the class's) give: the
// same safety headers on every response, the files a page may download.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/status.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace scrmgr {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// `body` as `content_type` under the Content-Security-Policy `policy`, with
// nosniff, no referrer, no framing and no caching; a HEAD request gets no body.
HttpResponse make_response(const HttpRequest& req, boost::beast::http::status status, std::string content_type,
                           std::string body, const char* policy);
// One line of plain text.
HttpResponse plain_response(const HttpRequest& req, boost::beast::http::status status, const std::string& text,
                            const char* policy);
// `text` safe inside HTML, as text or as an attribute's quoted value.
std::string html_escaped(std::string_view text);
// The bytes of `path`, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

}  // namespace scrmgr
