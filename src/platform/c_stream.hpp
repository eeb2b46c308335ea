// A C++ output stream onto a C stream (stdout, stderr), for the few outputs
// written through one. Made only where needed: a program that includes
// <iostream> sets up the C++ stream library at every start, a quarter of
// its memory.
#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace platform {

class CFileBuffer : public std::streambuf {
public:
    explicit CFileBuffer(std::FILE* file) : file_(file) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

private:
    std::FILE* file_;
};

class CFileStream : private CFileBuffer, public std::ostream {
public:
    explicit CFileStream(std::FILE* file) : CFileBuffer(file), std::ostream(static_cast<CFileBuffer*>(this)) {}
};

}  // namespace platform
