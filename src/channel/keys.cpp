/*
 * Checks the key table's order at compile time and finds keys by exact code.
 */
#include "channel/keys.hpp"

namespace channel {

namespace {

// key_code indexes key_names by enumeration value, so a misplaced entry would yield another key's
// code.
constexpr bool table_in_enum_order() {
    for (std::size_t i = 0; i < key_names.size(); ++i)
        if (static_cast<std::size_t>(key_names[i].key) != i) return false;
    return true;
}
static_assert(table_in_enum_order(), "key_names must list the keys in the order of the enumeration");

}  // namespace

std::optional<Key> key_named(std::string_view code) {
    for (const KeyName& k : key_names)
        if (code == k.code) return k.key;
    return std::nullopt;
}

}  // namespace channel
