#include "trusted_walk.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <utility>
#include <vector>

namespace tarn {

namespace {

// More links than this on the way is a loop, as the kernel counts.
constexpr int kMaxLinks = 40;

const std::string kOwnConfigHome = "set XDG_CONFIG_HOME to a folder that only you can change";

std::string parent_of(const std::string& path) { return path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)); }

// What a place is called briefly, for the login's box, and in full, with
// its path, for the log and tarn-passwd.
std::string brief_name(Place place)
{
    switch (place) {
    case Place::Above: return "a folder on the way to the settings";
    case Place::Link: return "a symbolic link on the way to the settings";
    case Place::Home: return "the home folder";
    case Place::Base: return "the configuration folder";
    case Place::Folder: return "the settings folder";
    case Place::File: return "the settings file";
    }
    return "a place on the way to the settings";
}

std::string full_name(Place place, const std::string& path)
{
    switch (place) {
    case Place::Above: return "the folder " + path;
    case Place::Link: return "the symbolic link " + path;
    case Place::File: return "it";
    case Place::Home:
    case Place::Base:
    case Place::Folder: break;
    }
    return brief_name(place) + " " + path;
}

// Why a place cannot be used: in full for the operator's log and
// tarn-passwd, briefly (no paths, no account numbers) for the login's box.
SettingsError about(Place place, const std::string& path, const std::string& says, std::string fix,
                    const std::string& says_briefly = {})
{
    return {.detail = full_name(place, path) + " " + says,
            .brief = brief_name(place) + " " + (says_briefly.empty() ? says : says_briefly),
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

// Whose the folder is that a name was looked up in: only the user can give
// themselves back the right to search their own.
enum class Parent { Own, Others };

Opened failed_open(int error, Place place, const std::string& path, Parent parent = Parent::Own)
{
    if (error == ENOENT)
        return {};
    if (error == ENOTDIR && place != Place::File)
        return refused(about(place, path, "is not a folder", move_aside(path)));
    const std::string says = "cannot be reached (" + error_text(error) + ")";
    const std::string folder = parent_of(path);
    if (error != EACCES)
        return refused(about(place, path, says, move_aside(path)));
    return refused(about(place, path, says,
                         parent == Parent::Own
                             ? "give yourself back the right to search " + folder + " (chmod u+rwx " + folder + ")"
                             : kOwnConfigHome));
}

// What was opened, judged by what its descriptor holds.
Opened judged(FileDescriptor fd, const struct stat& st, Place place, const std::string& path, uid_t user)
{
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

// A folder on the way, opened and trusted.
struct Step {
    FileDescriptor fd;
    std::string path;    // where it really is
    bool shared = false; // others may put names in it (a sticky folder of root's)
    Parent whose = Parent::Own;
};

// A name that is not there, in a folder others may write to: it may have
// been theirs, with the settings in it, and been moved away. Only folders
// closed to others show that nothing was ever there.
Opened missing_from_shared(Place place, const std::string& path, const std::string& shared)
{
    const std::string says = "is not there, in a folder shared with other users";
    return refused(about(place, path, says + " (" + shared + "), who could have moved it away",
                         "set a new password with tarn-passwd, which creates it, or " + kOwnConfigHome, says));
}

// One name in a trusted folder, opened without following a link, with what
// it is. When it is missing it is created first (0700) if that is asked.
struct Entry {
    FileDescriptor fd;
    struct stat st {};
    Opened failed; // absent or refused, when there is no descriptor
};

Entry open_entry(const Step& folder, const std::string& name, Place place, const std::string& path, Create create)
{
    Entry e;
    const auto open_name = [&] {
        return FileDescriptor(::openat(folder.fd.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    };
    e.fd = open_name();
    if (!e.fd && errno == ENOENT && create == Create::Yes) {
        if (::mkdirat(folder.fd.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
            e.failed = refused(about(place, path, "cannot be created (" + error_text(errno) + ")", {}));
            return e;
        }
        e.fd = open_name();
    }
    if (!e.fd) {
        const int error = errno;
        e.failed = error == ENOENT && folder.shared ? missing_from_shared(place, path, folder.path)
                                                    : failed_open(error, place, path, folder.whose);
        return e;
    }
    if (::fstat(e.fd.get(), &e.st) != 0) {
        e.failed = failed_open(errno, place, path);
        e.fd = FileDescriptor();
    }
    return e;
}

bool shared_by_root(const struct stat& st) { return st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0; }

// A folder on the way, if it can be trusted.
Opened step_into(Entry e, Place place, const std::string& path, const std::string& real_path, uid_t user,
                 std::vector<Step>& chain)
{
    if (!e.fd)
        return std::move(e.failed);
    const bool shared = shared_by_root(e.st) && (e.st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const Parent whose = e.st.st_uid == user ? Parent::Own : Parent::Others;
    Opened o = judged(std::move(e.fd), e.st, place, path, user);
    if (o.reached == Reached::Trusted)
        chain.push_back({std::move(o.fd), real_path, shared, whose});
    return o;
}

// The names of a path, in order; empty ones (from "//") dropped.
std::deque<std::string> names_of(const std::string& path)
{
    std::deque<std::string> names;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// The start of the walk (the home folder, or XDG_CONFIG_HOME), from "/"
// down, one name at a time: every folder on the way is judged, and a link on
// the way (the system's, or the operator's own choice) is followed only when
// it is root's or the user's, in a folder already trusted. So no other
// account can take away, swap or redirect anything from "/" down.
Opened walk_to_start(const std::string& start, Place start_place, Create create, uid_t user, std::vector<Step>& chain)
{
    {
        FileDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root)
            return failed_open(errno, Place::Above, "/");
        struct stat st {};
        if (::fstat(root.get(), &st) != 0)
            return failed_open(errno, Place::Above, "/");
        Entry e;
        e.fd = std::move(root);
        e.st = st;
        if (Opened o = step_into(std::move(e), Place::Above, "/", "/", user, chain); o.reached != Reached::Trusted)
            return o;
    }
    std::deque<std::string> names = names_of(start);
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == ".")
            continue;
        if (name == "..") {
            if (chain.size() > 1)
                chain.pop_back();
            continue;
        }
        // The start itself is named as the environment names it; a folder
        // above it by where it really is.
        const std::string real_path = joined(chain.back().path, name);
        const Place place = names.empty() ? start_place : Place::Above;
        const std::string& path = names.empty() ? start : real_path;
        Entry e = open_entry(chain.back(), name, place, path, create);
        if (!e.fd || !S_ISLNK(e.st.st_mode)) {
            if (Opened o = step_into(std::move(e), place, path, real_path, user, chain); o.reached != Reached::Trusted)
                return o;
            continue;
        }
        if (Verdict v = judge(e.st.st_mode, e.st.st_uid, Place::Link, real_path, user); v.trust != Trust::Trusted)
            return refused(std::move(*v.error));
        if (++links > kMaxLinks)
            return refused(
                about(Place::Link, real_path, "cannot be followed (" + error_text(ELOOP) + ")", move_aside(real_path)));
        // The link just judged, read through its own descriptor.
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlinkat(e.fd.get(), "", target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return refused(about(Place::Link, real_path, "cannot be read", move_aside(real_path)));
        target.resize(static_cast<std::size_t>(n));
        const std::deque<std::string> followed = names_of(target);
        names.insert(names.begin(), followed.begin(), followed.end());
        if (target[0] == '/')
            chain.resize(1);
    }
    // Where the start is "/" or ends in "." or "..", the folder it comes to
    // was judged as one above it: now it is judged as the start.
    struct stat st {};
    if (::fstat(chain.back().fd.get(), &st) != 0)
        return failed_open(errno, start_place, start);
    if (Verdict v = judge(st.st_mode, st.st_uid, start_place, start, user); v.trust != Trust::Trusted)
        return refused(std::move(*v.error));
    Opened o;
    o.reached = Reached::Trusted;
    return o;
}

} // namespace

Verdict judge(mode_t mode, uid_t owner, Place place, const std::string& path, uid_t user)
{
    const auto untrusted = [](SettingsError error) {
        return Verdict{.trust = Trust::Untrusted, .error = std::move(error)};
    };
    if (place == Place::Link) {
        // A link's own rights mean nothing; whose it is, is who can change it.
        if (owner == user || owner == 0)
            return {};
        return untrusted(about(place, path, "belongs to another user (uid " + std::to_string(owner) + ")",
                               kOwnConfigHome, "belongs to another user"));
    }
    if (S_ISLNK(mode))
        return untrusted(
            about(place, path, place == Place::File ? "is a symbolic link, not a regular file" : "is a symbolic link",
                  place == Place::Base ? "set XDG_CONFIG_HOME to the folder it leads to" : move_aside(path)));
    if (place == Place::File ? !S_ISREG(mode) : !S_ISDIR(mode))
        return untrusted(
            about(place, path, place == Place::File ? "is not a regular file" : "is not a folder", move_aside(path)));
    // Root may own the folders down to the configuration folder; only the
    // settings folder and file must be the user's own.
    const bool may_be_roots = place != Place::Folder && place != Place::File;
    if (owner != user && !(may_be_roots && owner == 0))
        return untrusted(about(place, path, "belongs to another user (uid " + std::to_string(owner) + ")",
                               place == Place::Home ? "set HOME to your own home folder, or " + kOwnConfigHome
                               : may_be_roots       ? kOwnConfigHome
                                                    : "move it aside (mv " + path + " " + path +
                                                    ".untrusted) and set a new password with tarn-passwd",
                               "belongs to another user"));
    if ((mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    const std::string says =
        std::string("can be changed by ") + ((mode & S_IWOTH) != 0 ? "other users" : "the members of its group");
    const bool shared = (mode & S_ISVTX) != 0;
    // Above the configuration folder, a folder such as /tmp, root's and
    // sticky, is the one that others may write to: no one can move or remove
    // what is not theirs in it.
    if (shared && owner == 0 && (place == Place::Above || place == Place::Home))
        return {};
    // A folder shared like /tmp is never a base, whoever owns it.
    if (place == Place::Base && shared && (mode & S_IWOTH) != 0)
        return untrusted(
            about(place, path, says + " (it is shared, like /tmp)", kOwnConfigHome, says + " (it is a shared folder)"));
    if (owner != user)
        return untrusted(about(place, path, says, kOwnConfigHome));
    // Only a file tarn-passwd writes anew; folders it did not create it
    // leaves as they are. What others could change in a home folder or
    // above, they may have changed already.
    switch (place) {
    case Place::File:
        return {.trust = Trust::OwnButOpen,
                .error = about(place, path, says,
                               "chmod 600 " + path + " (tarn-passwd does so when it sets a new password)")};
    case Place::Folder: return untrusted(about(place, path, says, "chmod 700 " + path));
    case Place::Base: return untrusted(about(place, path, says, "chmod go-w " + path));
    case Place::Home:
    case Place::Above:
    case Place::Link: break;
    }
    return untrusted(about(place, path, says,
                           "chmod go-w " + path +
                               ", then set a new password with tarn-passwd: another account may have changed "
                               "what is in it"));
}

Opened open_settings_folder(const SettingsLocation& loc, Create create, uid_t user)
{
    const bool from_home = !loc.home.empty();
    const std::string& start = from_home ? loc.home : loc.base;
    std::vector<Step> chain;
    if (Opened o = walk_to_start(start, from_home ? Place::Home : Place::Base, create, user, chain);
        o.reached != Reached::Trusted)
        return o;
    std::string path = start;
    std::vector<std::pair<const char*, Place>> names;
    if (from_home)
        names.emplace_back(kConfigFolderName, Place::Base);
    names.emplace_back(kSettingsFolderName, Place::Folder);
    // Below the start, links are never followed.
    for (const auto& [name, place] : names) {
        path = joined(path, name);
        Entry e = open_entry(chain.back(), name, place, path, create);
        if (Opened o = step_into(std::move(e), place, path, path, user, chain); o.reached != Reached::Trusted)
            return o;
    }
    Opened o;
    o.reached = Reached::Trusted;
    o.fd = std::move(chain.back().fd);
    return o;
}

Opened open_settings_file(int folder, const std::string& path, uid_t user)
{
    FileDescriptor fd(::openat(folder, kSettingsFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd) {
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0)
            return failed_open(errno, Place::File, path);
        return judged(std::move(fd), st, Place::File, path, user);
    }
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
