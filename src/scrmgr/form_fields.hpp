// The fields of an HTML form as the browser posts it
// (application/x-www-form-urlencoded), and the cookies of a request.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace scrmgr {

// name=value pairs split on '&', '+' a blank, %XX a byte. nullopt for a
// malformed escape or a name given twice.
std::optional<std::map<std::string, std::string>> form_fields(std::string_view body);

// The value of cookie `name` in a Cookie header ("a=1; b=2"), or empty.
std::string cookie_value(std::string_view header, std::string_view name);

}  // namespace scrmgr
