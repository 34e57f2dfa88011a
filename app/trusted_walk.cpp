#include "trusted_walk.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace tarn {

namespace {

std::string parent_of(const std::string& path) { return path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)); }

// Why a place cannot be used: in full for the operator's log and
// tarn-passwd, briefly (no paths, no account numbers) for the login's box.
SettingsError about(Place place, const std::string& path, const std::string& says, std::string fix,
                    const std::string& says_briefly = {})
{
    static constexpr const char* kBrief[] = {"the home folder", "the configuration folder", "the settings folder",
                                             "the settings file"};
    const std::string name = kBrief[static_cast<int>(place)];
    const std::string full = place == Place::File ? "it" : name + " " + path;
    return {.detail = full + " " + says,
            .brief = name + " " + (says_briefly.empty() ? says : says_briefly),
            .fix = std::move(fix)};
}

std::string move_aside(const std::string& path) { return "move " + path + " aside or remove it"; }

Opened refused(SettingsError error)
{
    Opened o;
    o.reached = Reached::Refused;
    o.error = std::move(error);
    return o;
}

Opened failed_open(int error, Place place, const std::string& path)
{
    if (error == ENOENT)
        return {};
    if (error == ENOTDIR && place != Place::File)
        return refused(about(place, path, "is not a folder", move_aside(path)));
    const std::string says = "cannot be reached (" + error_text(error) + ")";
    const std::string parent = parent_of(path);
    return refused(about(place, path, says,
                         error == EACCES
                             ? "give yourself back the right to search " + parent + " (chmod u+rwx " + parent + ")"
                             : move_aside(path)));
}

Opened opened(FileDescriptor fd, Place place, const std::string& path, uid_t user)
{
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return failed_open(errno, place, path);
    Verdict verdict = judge(st.st_mode, st.st_uid, place, path, user);
    Opened o;
    o.reached = verdict.trust == Trust::Trusted      ? Reached::Trusted
                : verdict.trust == Trust::OwnButOpen ? Reached::OwnButOpen
                                                     : Reached::Refused;
    o.error = std::move(verdict.error);
    if (o.reached != Reached::Refused)
        o.fd = std::move(fd);
    return o;
}

// The first folder of the walk, by its path: links in it are the system's
// or the operator's own choice, and it is resolved this once.
Opened open_start(const std::string& path, Place place, uid_t user)
{
    FileDescriptor fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return fd ? opened(std::move(fd), place, path, user) : failed_open(errno, place, path);
}

// One name in a folder already opened and judged; a link is not followed.
Opened open_in(int folder, const std::string& path, const char* name, Place place, uid_t user)
{
    FileDescriptor fd(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return fd ? opened(std::move(fd), place, path, user) : failed_open(errno, place, path);
}

// Creates the missing folders of a path, private to this user.
int make_path(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        if (::mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

Opened cannot_create(Place place, const std::string& path, int error)
{
    return refused(about(place, path, "cannot be created (" + error_text(error) + ")", {}));
}

} // namespace

Verdict judge(mode_t mode, uid_t owner, Place place, const std::string& path, uid_t user)
{
    const auto untrusted = [](SettingsError error) {
        return Verdict{.trust = Trust::Untrusted, .error = std::move(error)};
    };
    const std::string base_fix = "set XDG_CONFIG_HOME to a folder that only you can change";
    if (S_ISLNK(mode))
        return untrusted(
            about(place, path, place == Place::File ? "is a symbolic link, not a regular file" : "is a symbolic link",
                  place == Place::Base ? "set XDG_CONFIG_HOME to the folder it leads to" : move_aside(path)));
    if (place == Place::File ? !S_ISREG(mode) : !S_ISDIR(mode))
        return untrusted(
            about(place, path, place == Place::File ? "is not a regular file" : "is not a folder", move_aside(path)));
    // The home folder is where the walk starts; whose it is is the system's
    // business.
    if (place == Place::Home)
        return {};
    // Root may own the configuration base folder, as it owns the folders
    // above it.
    if (owner != user && !(place == Place::Base && owner == 0))
        return untrusted(about(place, path, "belongs to another user (uid " + std::to_string(owner) + ")",
                               place == Place::Base ? base_fix
                                                    : "move it aside (mv " + path + " " + path +
                                                          ".untrusted) and set a new password with tarn-passwd",
                               "belongs to another user"));
    if ((mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    const std::string says =
        std::string("can be changed by ") + ((mode & S_IWOTH) != 0 ? "other users" : "the members of its group");
    // A folder shared like /tmp is never a base, whoever owns it.
    if (place == Place::Base && (mode & S_ISVTX) != 0 && (mode & S_IWOTH) != 0)
        return untrusted(
            about(place, path, says + " (it is shared, like /tmp)", base_fix, says + " (it is a shared folder)"));
    if (owner != user)
        return untrusted(about(place, path, says, base_fix));
    // Only a file tarn-passwd writes anew; folders it did not create it
    // leaves as they are.
    const char* tighten = place == Place::File ? "chmod 600 " : (place == Place::Folder ? "chmod 700 " : "chmod go-w ");
    SettingsError error =
        about(place, path, says,
              tighten + path + (place == Place::File ? " (tarn-passwd does so when it sets a new password)" : ""));
    return {.trust = place == Place::File ? Trust::OwnButOpen : Trust::Untrusted, .error = std::move(error)};
}

Opened open_settings_folder(const SettingsLocation& loc, Create create, uid_t user)
{
    const bool from_home = !loc.home.empty();
    const std::string& start = from_home ? loc.home : loc.base;
    const Place start_place = from_home ? Place::Home : Place::Base;
    Opened step = open_start(start, start_place, user);
    if (step.reached == Reached::Absent && create == Create::Yes) {
        if (const int error = make_path(start); error != 0)
            return cannot_create(start_place, start, error);
        step = open_start(start, start_place, user);
    }
    std::string path = start;
    std::vector<std::pair<const char*, Place>> names;
    if (from_home)
        names.emplace_back(kConfigFolderName, Place::Base);
    names.emplace_back(kSettingsFolderName, Place::Folder);
    for (const auto& [name, place] : names) {
        if (step.reached != Reached::Trusted)
            break;
        const FileDescriptor parent = std::move(step.fd);
        path = joined(path, name);
        step = open_in(parent.get(), path, name, place, user);
        if (step.reached == Reached::Absent && create == Create::Yes) {
            if (::mkdirat(parent.get(), name, 0700) != 0 && errno != EEXIST)
                return cannot_create(place, path, errno);
            step = open_in(parent.get(), path, name, place, user);
        }
    }
    // A folder is trusted or not: only a file may be open and still mended.
    return step;
}

Opened open_settings_file(int folder, const std::string& path, uid_t user)
{
    FileDescriptor fd(::openat(folder, kSettingsFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd)
        return opened(std::move(fd), Place::File, path, user);
    const int error = errno;
    if (error == ELOOP)
        return refused(about(Place::File, path, "is a symbolic link, not a regular file", move_aside(path)));
    if (error == ENXIO)
        return refused(about(Place::File, path, "is not a regular file", move_aside(path)));
    if (error == EACCES && FileDescriptor(::openat(folder, kSettingsFileName, O_PATH | O_NOFOLLOW | O_CLOEXEC)))
        return refused({.detail = "the file cannot be read", .brief = "the settings file cannot be read", .fix = {}});
    return failed_open(error, Place::File, path);
}

} // namespace tarn
