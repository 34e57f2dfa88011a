#include "bounded_read.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tarn {

BoundedRead read_bounded(int fd, std::size_t limit, const std::string& fix)
{
    BoundedRead r;
    const auto too_large = [&r, &fix] {
        r.bytes.clear();
        const std::string says = "the file is too large to be a settings file";
        r.error = SettingsError{.detail = says, .brief = says, .fix = fix};
        return r;
    };
    const auto failed = [&r](int error) {
        r.bytes.clear();
        r.error = plain_error("the file cannot be read (" + error_text(error) + ")");
        return r;
    };
    // A file that says it is too large is not read at all.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failed(errno);
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > limit)
        return too_large();
    // Read in blocks up to one byte past the limit: a file that grew since
    // it was looked at is not read on and on.
    char block[4096];
    for (;;) {
        const std::size_t room = limit + 1 - r.bytes.size();
        const ssize_t n = ::read(fd, block, std::min(sizeof block, room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(errno);
        if (n == 0)
            return r;
        r.bytes.append(block, static_cast<std::size_t>(n));
        if (r.bytes.size() > limit)
            return too_large();
    }
}

} // namespace tarn
