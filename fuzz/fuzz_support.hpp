// What every harness needs: a private scratch folder to put the input file
// in (the readers take DOS names relative to the current folder), and the
// sample company's files for the files a harness does not vary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz_support {

// Makes a fresh temporary folder the current folder, once per process; it
// is removed when the process exits normally.
void enter_scratch_folder();

// Replaces `name` in the current folder with `bytes`.
void put_file(const char* name, std::string_view bytes);
void remove_file(const char* name);
// The bytes of `name`, empty when it is missing.
std::string file_bytes(const char* name);

// A file of the sample company, read once; the harness cannot run without it.
const std::string& sample_file(const char* name);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz_support
