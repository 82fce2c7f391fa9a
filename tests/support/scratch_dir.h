// A fresh directory under the temporary directory for one test, removed
// with everything in it afterwards; and whole-file reads and writes.
#pragma once

#include <string>

#include "tests/support/resource_writer.h"

namespace tolvar::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

Bytes read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const Bytes& bytes);

// A file of the shared test data (a Windows path), or "" when it is absent.
std::string shared_test_file(const std::string& relative);
// A movie the build made with ffmpeg (tests/movies/make_movies.sh), or a
// file beside it, as a Windows path; "" when it is absent.
std::string test_movie_file(const std::string& name);

}  // namespace tolvar::test
