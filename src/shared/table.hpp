// A fixed-size table indexed from 1, so code reads like the rules:
//   area_local_flow(a, 2, 9) += amount;
// Every index is checked; a bad index is a programming error (outside data
// must be checked by its reader before it is used as an index), so it throws
// instead of touching memory outside the table.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace shared {

struct IndexError : std::out_of_range {
    using std::out_of_range::out_of_range;
};

// Kept out of line so the index check stays cheap enough to inline.
[[noreturn, gnu::cold, gnu::noinline]] inline void throw_index_error(int index, int extent) {
    throw IndexError("table index " + std::to_string(index) + " outside 1.." + std::to_string(extent));
}

template <typename T, int... Dims>
class Table {
    static_assert(sizeof...(Dims) >= 1, "a table needs at least one dimension");
    static constexpr std::array<int, sizeof...(Dims)> dims_{Dims...};
    static constexpr std::size_t size_ = (std::size_t{1} * ... * static_cast<std::size_t>(Dims));

public:
    static constexpr int rank = sizeof...(Dims);
    static constexpr int extent(int d) { return dims_[static_cast<std::size_t>(d)]; }
    static constexpr std::size_t size() { return size_; }

    template <typename... I>
    T& operator()(I... idx) { return data_[offset(static_cast<int>(idx)...)]; }
    template <typename... I>
    const T& operator()(I... idx) const { return data_[offset(static_cast<int>(idx)...)]; }

    // True when every index lies inside the table (for checking outside data).
    template <typename... I>
    static constexpr bool contains(I... idx) {
        static_assert(sizeof...(I) == sizeof...(Dims), "wrong number of indices");
        const int v[] = {static_cast<int>(idx)...};
        for (std::size_t d = 0; d < sizeof...(Dims); ++d)
            if (v[d] < 1 || v[d] > dims_[d]) return false;
        return true;
    }

    void fill(const T& value) { data_.fill(value); }
    T* begin() { return data_.data(); }
    T* end() { return data_.data() + size_; }
    const T* begin() const { return data_.data(); }
    const T* end() const { return data_.data() + size_; }

    bool operator==(const Table&) const = default;

private:
    template <typename... I>
    static std::size_t offset(I... idx) {
        static_assert(sizeof...(I) == sizeof...(Dims), "wrong number of indices");
        const int v[] = {idx...};
        std::size_t off = 0;
#pragma GCC unroll 8
        for (std::size_t d = 0; d < sizeof...(Dims); ++d) {
            // One unsigned comparison: 0 and negative indices wrap to huge values.
            if (static_cast<unsigned>(v[d]) - 1u >= static_cast<unsigned>(dims_[d])) [[unlikely]]
                throw_index_error(v[d], dims_[d]);
            off = off * static_cast<std::size_t>(dims_[d]) + static_cast<std::size_t>(v[d] - 1);
        }
        return off;
    }

    std::array<T, size_> data_{};
};

// Fixed-width, blank-padded text of N characters (names, captions).
template <std::size_t N>
struct FixedText {
    std::array<char, N> chars{};
    FixedText() { chars.fill(' '); }
    FixedText(std::string_view s) { assign(s); }
    void assign(std::string_view s) {
        chars.fill(' ');
        for (std::size_t i = 0; i < N && i < s.size(); ++i) chars[i] = s[i];
    }
    std::string_view view() const { return {chars.data(), N}; }
    std::string str() const { return std::string(chars.data(), N); }
    char& operator[](std::size_t i) { return chars[i]; }
    char operator[](std::size_t i) const { return chars[i]; }
    static constexpr std::size_t size() { return N; }
    bool operator==(const FixedText&) const = default;
};

}  // namespace shared
