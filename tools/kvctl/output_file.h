// An output file claimed before a camera transfer, so that a path that cannot
// be written fails with the system's reason before the camera is touched, and
// filled only once the transfer has brought everything.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvctl {

class OutputFile {
public:
    // Opens `path` for writing ("-": standard output) without changing it yet.
    // On failure nullopt, with "cannot write PATH: reason" reported on stderr.
    static std::optional<OutputFile> open(const std::string &path);

    OutputFile(OutputFile &&other) noexcept;
    OutputFile &operator=(OutputFile &&) = delete;
    // A file that open() created and that was never written is removed again.
    ~OutputFile();

    // Replaces the file's contents with `bytes`; an exit status, with the
    // system's reason on stderr when the write fails.
    int write(std::string_view bytes);

    const std::string &path() const { return path_; }

private:
    OutputFile(std::string path, int fd, bool created) : path_(std::move(path)), fd_(fd), created_(created) {}
    std::string path_;
    int fd_ = -1;
    bool created_ = false;  // did not exist before open()
    bool written_ = false;
};

}  // namespace kvctl
