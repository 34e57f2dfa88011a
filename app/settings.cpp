#include "settings.hpp"

#include "password_hash.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn {

namespace {

const std::string kKey = "login/password_hash";
constexpr const char* kConfigName = ".config";
constexpr const char* kFolderName = "tarn";
constexpr const char* kFileName = "tarn.ini";

// Argon2id of the default password "quill" at the interactive cost, so the
// program needs no setup and holds no password in the clear.
constexpr const char* kDefaultHash =
    "$argon2id$v=19$m=19456,t=2,p=1$CnGwRrV0enlNSaQ4tSc42g$8y6rlQpcoEg4YbqwmZUvmMOD31dUSobQVDv6KznhygY";

// A settings file holds one short line; anything far larger is not ours, and
// reading it whole would only cost time.
constexpr off_t kMaxFileBytes = off_t{64} * 1024;

std::string lower_first(std::string s)
{
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z')
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

std::string error_text(int error) { return lower_first(std::strerror(error)); }

std::string parent_of(const std::string& path) { return path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)); }

std::string joined(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? "" : folder) + "/" + name;
}

std::string home_from_user_database()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

std::string without_trailing_slashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A file descriptor, closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // False when the last writes could not be completed.
    bool close() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

enum class Role { Home, Base, Folder, File };

// Why a place cannot be used: in full for the operator's log and
// tarn-passwd, briefly (no paths, no account numbers) for the login's box.
struct Problem {
    std::string detail;
    std::string brief;
    std::string fix;
    bool empty() const { return detail.empty(); }
};

Problem about(Role role, const std::string& path, const std::string& says, std::string fix,
              const std::string& says_briefly = {})
{
    static constexpr const char* kBrief[] = {"the home folder", "the configuration folder", "the settings folder",
                                             "the settings file"};
    const std::string full = role == Role::File ? "it" : kBrief[static_cast<int>(role)] + (" " + path);
    return {.detail = full + " " + says,
            .brief = kBrief[static_cast<int>(role)] + (" " + (says_briefly.empty() ? says : says_briefly)),
            .fix = std::move(fix)};
}

// One place on the way to the settings file, opened once: every check
// applies to what the descriptor holds, never to the path again.
struct Step {
    Fd fd;
    bool absent = false;        // nothing at all there, not even a link
    bool own_and_loose = false; // the user's own file, writable by others
    struct stat st {};
    Problem problem;
};

std::string move_aside(const std::string& path) { return "move " + path + " aside or remove it"; }

// Whether what was opened may be trusted: only what this user alone can
// change is (root may own the configuration base folder, as it owns the
// folders above it). The home folder is where the walk starts; whose it is
// is the system's business.
Problem judge(Step& s, Role role, const std::string& path)
{
    const mode_t mode = s.st.st_mode;
    const std::string base_fix = "set XDG_CONFIG_HOME to a folder that only you can change";
    if (S_ISLNK(mode))
        return about(role, path, role == Role::File ? "is a symbolic link, not a regular file" : "is a symbolic link",
                     role == Role::Base ? "set XDG_CONFIG_HOME to the folder it leads to" : move_aside(path));
    if (role == Role::File ? !S_ISREG(mode) : !S_ISDIR(mode))
        return about(role, path, role == Role::File ? "is not a regular file" : "is not a folder", move_aside(path));
    if (role == Role::Home)
        return {};
    const uid_t me = ::geteuid();
    const uid_t owner = s.st.st_uid;
    if (owner != me && !(role == Role::Base && owner == 0))
        return about(role, path, "belongs to another user (uid " + std::to_string(owner) + ")",
                     role == Role::Base ? base_fix
                                        : "move it aside (mv " + path + " " + path +
                                              ".untrusted) and set a new password with tarn-passwd",
                     "belongs to another user");
    if ((mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    const std::string says =
        std::string("can be changed by ") + ((mode & S_IWOTH) != 0 ? "other users" : "the members of its group");
    // A folder shared like /tmp is never a base, whoever owns it.
    if (role == Role::Base && (mode & S_ISVTX) != 0 && (mode & S_IWOTH) != 0)
        return about(role, path, says + " (it is shared, like /tmp)", base_fix, says + " (it is a shared folder)");
    s.own_and_loose = owner == me && role == Role::File;
    if (owner != me)
        return about(role, path, says, base_fix);
    // Only a file tarn-passwd writes anew; folders it did not create it
    // leaves as they are.
    const char* tighten = role == Role::File ? "chmod 600 " : (role == Role::Folder ? "chmod 700 " : "chmod go-w ");
    return about(role, path, says,
                 tighten + path + (role == Role::File ? " (tarn-passwd does so when it sets a new password)" : ""));
}

Step failed_open(int error, Role role, const std::string& path)
{
    Step s;
    if (error == ENOENT) {
        s.absent = true;
        return s;
    }
    if (error == ENOTDIR && role != Role::File) {
        s.problem = about(role, path, "is not a folder", move_aside(path));
        return s;
    }
    const std::string says = "cannot be reached (" + error_text(error) + ")";
    const std::string parent = parent_of(path);
    s.problem =
        about(role, path, says,
              error == EACCES ? "give yourself back the right to search " + parent + " (chmod u+rwx " + parent + ")"
                              : move_aside(path));
    return s;
}

Step opened(Fd fd, Role role, const std::string& path)
{
    Step s;
    s.fd = std::move(fd);
    if (::fstat(s.fd.get(), &s.st) != 0)
        return failed_open(errno, role, path);
    s.problem = judge(s, role, path);
    return s;
}

// The first folder of the walk, by its path: links in it are the system's
// or the operator's own choice, and it is resolved this once.
Step open_start(const std::string& path, Role role)
{
    Fd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return fd ? opened(std::move(fd), role, path) : failed_open(errno, role, path);
}

// One name in a folder already opened and checked; a link is not followed.
Step open_in(int folder, const std::string& path, const char* name, Role role)
{
    Fd fd(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return fd ? opened(std::move(fd), role, path) : failed_open(errno, role, path);
}

enum class Create { No, Yes };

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

struct Walk {
    Fd folder;           // the settings folder, opened and checked
    bool absent = false; // a folder on the way is not there (never when creating)
    Problem problem;
};

// From the home folder (or XDG_CONFIG_HOME) down to the settings folder, one
// name at a time, each checked as opened. Folders that are missing are
// created when asked, 0700; none that exists is ever changed.
Walk walk_to_folder(const SettingsLocation& loc, Create create)
{
    Walk w;
    const bool from_home = !loc.home.empty();
    const std::string& start = from_home ? loc.home : loc.base;
    const Role start_role = from_home ? Role::Home : Role::Base;
    Step step = open_start(start, start_role);
    if (step.absent && create == Create::Yes) {
        if (const int error = make_path(start); error != 0) {
            w.problem = about(start_role, start, "cannot be created (" + error_text(error) + ")", {});
            return w;
        }
        step = open_start(start, start_role);
    }
    std::string path = start;
    std::vector<std::pair<const char*, Role>> names;
    if (from_home)
        names.emplace_back(kConfigName, Role::Base);
    names.emplace_back(kFolderName, Role::Folder);
    for (const auto& [name, role] : names) {
        if (step.absent || !step.problem.empty())
            break;
        Fd parent = std::move(step.fd);
        path = joined(path, name);
        step = open_in(parent.get(), path, name, role);
        if (step.absent && create == Create::Yes) {
            if (::mkdirat(parent.get(), name, 0700) != 0 && errno != EEXIST) {
                const int error = errno;
                w.problem = about(role, path, "cannot be created (" + error_text(error) + ")", {});
                return w;
            }
            step = open_in(parent.get(), path, name, role);
        }
    }
    w.absent = step.absent;
    w.problem = std::move(step.problem);
    w.folder = std::move(step.fd);
    return w;
}

struct FileRead {
    bool absent = false;
    bool own_and_loose = false;
    Problem problem;
    std::string bytes;
};

// Opens the settings file in the checked folder without following a link
// and without waiting (a pipe would otherwise hold the login for ever),
// checks what was opened and reads it from that descriptor.
FileRead read_settings_file(int folder, const std::string& path)
{
    FileRead f;
    Fd fd(::openat(folder, kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        const int error = errno;
        if (error == ELOOP) {
            f.problem = about(Role::File, path, "is a symbolic link, not a regular file", move_aside(path));
        } else if (error == ENXIO) {
            f.problem = about(Role::File, path, "is not a regular file", move_aside(path));
        } else if (error == EACCES && Fd(::openat(folder, kFileName, O_PATH | O_NOFOLLOW | O_CLOEXEC))) {
            f.problem = {.detail = "the file cannot be read", .brief = "the settings file cannot be read", .fix = {}};
        } else {
            const Step s = failed_open(error, Role::File, path);
            f.absent = s.absent;
            f.problem = s.problem;
        }
        return f;
    }
    Step s = opened(std::move(fd), Role::File, path);
    f.own_and_loose = s.own_and_loose;
    f.problem = std::move(s.problem);
    const std::string too_large = "the file is too large to be a settings file";
    const std::string too_large_fix = "move it aside (mv " + path + " " + path + ".old) and run tarn-passwd again";
    if (!f.problem.empty() && !f.own_and_loose)
        return f;
    // Past this point a problem is more than looseness, which a new file
    // would mend.
    if (s.st.st_size > kMaxFileBytes) {
        f.own_and_loose = false;
        f.problem = {.detail = too_large, .brief = too_large, .fix = too_large_fix};
        return f;
    }
    // Read in blocks up to one byte past the limit: a file that grew since
    // it was checked is not read on and on.
    char block[4096];
    for (;;) {
        const std::size_t room = static_cast<std::size_t>(kMaxFileBytes) + 1 - f.bytes.size();
        const ssize_t n = ::read(s.fd.get(), block, std::min(sizeof block, room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const std::string says = "the file cannot be read (" + error_text(errno) + ")";
            f.own_and_loose = false;
            f.problem = {.detail = says, .brief = says, .fix = {}};
            return f;
        }
        if (n == 0)
            break;
        f.bytes.append(block, static_cast<std::size_t>(n));
        if (f.bytes.size() > static_cast<std::size_t>(kMaxFileBytes)) {
            f.own_and_loose = false;
            f.problem = {.detail = too_large, .brief = too_large, .fix = too_large_fix};
            return f;
        }
    }
    return f;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A value: "..." quotes with \" \\ \n \r \t escapes, and commas outside quotes
// separating items, each trimmed, joined with ',' again (so a hash written
// by hand need not be quoted). Nothing when a quote is left open.
std::optional<std::string> value_of(std::string_view raw)
{
    std::string out, item;
    std::size_t kept = 0; // item's first `kept` bytes were quoted: never trimmed
    bool quoted = false;
    const auto end_item = [&] {
        while (item.size() > kept && blank(item.back()))
            item.pop_back();
        out += item;
        item.clear();
        kept = 0;
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
                continue;
            }
            char add = c;
            if (c == '\\' && i + 1 < raw.size()) {
                const char e = raw[++i];
                add = e == 'n' ? '\n' : (e == 'r' ? '\r' : (e == 't' ? '\t' : e));
            }
            item += add;
            kept = item.size();
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            end_item();
            out += ',';
        } else if (!(blank(c) && item.empty())) {
            item += c;
        }
    }
    if (quoted)
        return std::nullopt;
    end_item();
    return out;
}

// The settings file's format, the usual INI form: lines end in LF, CR LF or
// CR; blanks around them are ignored; empty lines and lines starting with
// ';' or '#' are comments; "[name]" starts a section ("[General]" is none);
// every other line is "key = value". Keys are "section/key". Anything else
// (a line without '=', a section without ']', an open quote, a NUL byte) is
// a format error; what parsed is in `keys` either way.
bool parse_ini(std::string_view text, std::map<std::string, std::string>& keys)
{
    bool ok = text.find('\0') == std::string_view::npos;
    std::string section;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            const std::string_view name =
                trimmed(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            ok = ok && close != std::string_view::npos && !name.empty();
            section = name.size() == 7 && ::strncasecmp(name.data(), "general", 7) == 0 ? "" : std::string(name) + "/";
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::optional<std::string> value =
            equals == std::string_view::npos ? std::nullopt : value_of(trimmed(line.substr(equals + 1)));
        if (key.empty() || !value) {
            ok = false;
            continue;
        }
        keys[section + std::string(key)] = *value;
    }
    return ok;
}

std::string ini_value(const std::string& value)
{
    const bool plain = value.find_first_of(",\"\\;#\r\n\t") == std::string::npos &&
                       (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain)
        return value;
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c == '\n' ? std::string("\\n") : (c == '\r' ? std::string("\\r") : std::string(1, c));
    }
    return out + "\"";
}

// The keys as the parser above reads them back: keys without a section
// first, then each section.
std::string format_ini(const std::map<std::string, std::string>& keys)
{
    std::string out;
    std::map<std::string, std::string> sections;
    for (const auto& [key, value] : keys) {
        const std::size_t slash = key.find('/');
        const std::string line = key.substr(slash == std::string::npos ? 0 : slash + 1) + "=" + ini_value(value) + "\n";
        if (slash == std::string::npos)
            out += line;
        else
            sections[key.substr(0, slash)] += line;
    }
    for (const auto& [name, lines] : sections)
        out.append(out.empty() ? "[" : "\n[").append(name).append("]\n").append(lines);
    return out;
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string random_suffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string out(6, 'x');
    for (char& c : out)
        c = kLetters[random() % (sizeof kLetters - 1)];
    return out;
}

std::string refusal(const Problem& p) { return p.fix.empty() ? p.detail : p.detail + "; to mend it, " + p.fix; }

} // namespace

SettingsLocation settings_location()
{
    SettingsLocation loc;
    // The base directory rules: a relative XDG_CONFIG_HOME is invalid and
    // ignored, so a planted folder below the current one is never read.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        loc.base = without_trailing_slashes(xdg);
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env) {
            home = env;
            if (home[0] != '/') {
                loc.problem = "HOME (" + home + ") is not an absolute path, so no settings file can be found";
                loc.brief = "HOME is not an absolute path, so no settings file can be found";
                return loc;
            }
        } else {
            home = home_from_user_database();
            if (home.empty() || home[0] != '/') {
                loc.problem = "HOME is not set and the user database gives this account no home folder, so no "
                              "settings file can be found";
                loc.brief = loc.problem;
                return loc;
            }
        }
        loc.home = without_trailing_slashes(home);
        loc.base = joined(loc.home, kConfigName);
    }
    loc.folder = joined(loc.base, kFolderName);
    loc.file = joined(loc.folder, kFileName);
    return loc;
}

std::string settings_file_path() { return settings_location().file; }

StoredPassword read_stored_password()
{
    const SettingsLocation loc = settings_location();
    StoredPassword out{.hash = {}, .file = loc.file, .problem = loc.problem, .brief = loc.brief, .fix = {}};
    if (!loc.problem.empty()) {
        out.fix = "set HOME to your home folder";
        return out;
    }
    const auto refuse = [&out](Problem p) {
        out.problem = std::move(p.detail);
        out.brief = std::move(p.brief);
        out.fix = std::move(p.fix);
        return out;
    };
    // The default needs nothing at all on the way; anything that is there
    // must be a folder (then a file) that only this user can change.
    const Walk walk = walk_to_folder(loc, Create::No);
    if (!walk.problem.empty())
        return refuse(walk.problem);
    if (walk.absent) {
        out.hash = kDefaultHash;
        return out;
    }
    FileRead file = read_settings_file(walk.folder.get(), loc.file);
    if (!file.problem.empty())
        return refuse(file.problem);
    std::map<std::string, std::string> keys;
    const bool parsed = !file.absent && parse_ini(file.bytes, keys);
    if (!file.absent && !parsed) {
        const std::string says = "the file is not a valid settings file";
        return refuse({.detail = says, .brief = says, .fix = {}});
    }
    const auto found = keys.find(kKey);
    out.hash = found == keys.end() ? kDefaultHash : found->second;
    out.problem = hash_problem(out.hash);
    out.brief = out.problem;
    return out;
}

PasswordWrite write_password_hash(const std::string& hash)
{
    const SettingsLocation loc = settings_location();
    if (!loc.problem.empty())
        return {.error = loc.problem + "; to mend it, set HOME to your home folder"};
    const Walk walk = walk_to_folder(loc, Create::Yes);
    if (!walk.problem.empty())
        return {.error = refusal(walk.problem)};
    if (walk.absent) // removed again as soon as it was made
        return {.error = "cannot create the folder " + loc.folder};
    const int folder = walk.folder.get();
    const std::string& file = loc.file;

    // What the new file must hold: whatever the old one had that still
    // parses (so a damaged file can be repaired), and the new hash. The old
    // file is kept from only when the console would read it, or when it is
    // the user's own and only too open, which the new file mends.
    std::map<std::string, std::string> wanted;
    if (const FileRead old = read_settings_file(folder, file); !old.absent) {
        if (!old.problem.empty() && !old.own_and_loose)
            return {.error = file + " cannot be used: " + refusal(old.problem)};
        parse_ini(old.bytes, wanted);
    }
    wanted[kKey] = hash;
    const std::string bytes = format_ini(wanted);
    if (std::map<std::string, std::string> back; !parse_ini(bytes, back) || back != wanted)
        return {.error = "cannot keep the other settings of " + file + "; to mend it, move it aside (mv " + file + " " +
                         file + ".old) and run tarn-passwd again"};

    // Written beside the file under a name of its own, then put in its place
    // in one step, so the old file stays whole until the new one is; the
    // folder is flushed so the new name survives a power cut.
    const auto cannot_write = [&file](int error) {
        return PasswordWrite{.error = "cannot write " + file + " (" + error_text(error) + ")"};
    };
    const Fd folder_for_sync(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_for_sync)
        return cannot_write(errno);
    std::string draft;
    Fd out;
    for (int attempt = 0; attempt < 16 && !out; ++attempt) {
        draft = std::string(kFileName) + "." + random_suffix();
        out = Fd(::openat(folder, draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out && errno != EEXIST)
            break;
    }
    if (!out)
        return cannot_write(errno);
    const bool written = write_all(out.get(), bytes) && ::fsync(out.get()) == 0 && out.close();
    const int write_error = errno;
    if (!written || ::renameat(folder, draft.c_str(), folder, kFileName) != 0) {
        const int error = written ? errno : write_error;
        ::unlinkat(folder, draft.c_str(), 0);
        return cannot_write(error);
    }
    if (::fsync(folder_for_sync.get()) != 0)
        return {.error = "the new password is in " + file + ", but its folder could not be flushed to disk (" +
                         error_text(errno) + ")",
                .file_replaced = true};

    // Success means the console will take the new password: read it back
    // the console's way.
    const StoredPassword now = read_stored_password();
    if (!now.problem.empty())
        return {.error = "wrote " + file + ", but the console still cannot use it: " + now.problem,
                .file_replaced = true};
    if (now.hash != hash)
        return {.error = "wrote " + file + ", but the console reads another password from it", .file_replaced = true};
    return {};
}

PasswordCheck SettingsPasswordVerifier::check(std::string_view typed)
{
    const StoredPassword stored = read_stored_password();
    if (!stored.problem.empty()) {
        // Whoever stands at the login learns what is wrong; where, whose
        // and how to mend it is for the operator who started the console.
        std::fprintf(stderr, "tarn: %s\n", cannot_be_used(stored.file, stored.problem, stored.fix).c_str());
        return {.verdict = PasswordVerdict::Unusable,
                .problem = cannot_be_used_briefly(stored.brief, !stored.fix.empty())};
    }
    return HashedPasswordVerifier(stored.hash, stored.file).check(typed);
}

} // namespace tarn
