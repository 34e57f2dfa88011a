/*
 * Writes the bytes to a randomly named draft in the target's folder, flushes and closes it, then
 * renames it over the target. Until the rename succeeds every failure reports Replaced::No; after
 * it only the folder flush can fail, reported as NotFlushed. The descriptor for that flush is
 * opened first: FOLDER may be O_PATH, which fsync refuses, and failing there leaves no draft.
 */
#include "atomic_write.hpp"

#include "file_descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace tarn {

namespace {

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part of the bytes; the rest goes round again.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string random_suffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string out(6, 'x');
    // sizeof counts the closing NUL, so one is taken off: indexes run from 0 to 61.
    for (char& c : out)
        c = kLetters[random() % (sizeof kLetters - 1)];
    return out;
}

} // namespace

AtomicWrite replace_file(int folder, const std::string& name, std::string_view bytes, const std::string& path)
{
    const auto cannot_write = [&path](int error) {
        return AtomicWrite{.replaced = Replaced::No,
                           .error = plain_error("cannot write " + path + " (" + error_text(error) + ")")};
    };
    // The folder is flushed so that the new name survives a power cut.
    const FileDescriptor folder_for_sync(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_for_sync)
        return cannot_write(errno);
    std::string draft;
    FileDescriptor out;
    // O_EXCL turns a name already taken into EEXIST, the only error worth another suffix.
    for (int attempt = 0; attempt < 16 && !out; ++attempt) {
        draft = name + "." + random_suffix();
        out =
            FileDescriptor(::openat(folder, draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out && errno != EEXIST)
            break;
    }
    if (!out)
        return cannot_write(errno);
    const bool written = write_all(out.get(), bytes) && ::fsync(out.get()) == 0 && out.close();
    const int write_error = errno;
    if (!written || ::renameat(folder, draft.c_str(), folder, name.c_str()) != 0) {
        // Picked before unlinkat, which may set errno itself.
        const int error = written ? errno : write_error;
        ::unlinkat(folder, draft.c_str(), 0);
        return cannot_write(error);
    }
    if (::fsync(folder_for_sync.get()) != 0)
        return {.replaced = Replaced::NotFlushed,
                .error = plain_error("its folder could not be flushed to disk (" + error_text(errno) + ")")};
    return {.replaced = Replaced::Yes, .error = {}};
}

} // namespace tarn
