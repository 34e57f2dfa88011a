#include "settings.hpp"

#include "password_hash.hpp"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace tarn {

namespace {

const QString kKey = QStringLiteral("login/password_hash");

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

std::string parent_of(const std::string& path) { return path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)); }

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

enum class Role { Base, Folder, File };

// One place on the way to the settings file, as the console sees it.
struct Entry {
    bool absent = false;        // nothing at all there, not even a link
    bool own_and_loose = false; // the user's own folder or file, writable by others
    struct stat resolved {};    // what the path leads to, when present
    std::string problem;        // why it cannot be trusted or used, or empty
    std::string fix;            // one way to mend it
};

// Whether a path on the way to the settings file may be trusted: only what
// this user alone can change is (root may own the configuration base folder,
// as it owns the folders above it). Links are followed; what they lead to is
// what counts.
Entry examine(const std::string& path, Role role)
{
    Entry e;
    const std::string what =
        role == Role::File ? "it" : (role == Role::Base ? "the configuration folder " : "the folder ") + path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) {
            e.absent = true;
            return e;
        }
        const int error = errno;
        e.problem = what + " cannot be reached (" + lower_first(std::strerror(error)) + ")";
        e.fix = error == EACCES ? "give yourself back the right to search " + parent_of(path) + " (chmod u+rwx " +
                                      parent_of(path) + ")"
                                : "move " + path + " aside or remove it";
        return e;
    }
    if (::stat(path.c_str(), &e.resolved) != 0) {
        const int error = errno;
        e.problem = role == Role::File ? "it is not a regular file (" + lower_first(std::strerror(error)) + ")"
                                       : what + " cannot be reached (" + lower_first(std::strerror(error)) + ")";
        e.fix = "move " + path + " aside or remove it";
        return e;
    }
    if (role == Role::File ? !S_ISREG(e.resolved.st_mode) : !S_ISDIR(e.resolved.st_mode)) {
        e.problem = role == Role::File ? "it is not a regular file" : what + " is not a folder";
        e.fix = "move " + path + " aside or remove it";
        return e;
    }
    const uid_t me = ::geteuid();
    const uid_t owner = e.resolved.st_uid;
    const std::string base_fix = "set XDG_CONFIG_HOME to a folder that only you can change";
    if (owner != me && !(role == Role::Base && owner == 0)) {
        e.problem = what + " belongs to another user (uid " + std::to_string(owner) + ")";
        e.fix = role == Role::Base ? base_fix
                                   : "move it aside (mv " + path + " " + path +
                                         ".untrusted) and set a new password "
                                         "with tarn-passwd";
        return e;
    }
    if ((e.resolved.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        e.problem = what + " can be changed by " +
                    ((e.resolved.st_mode & S_IWOTH) != 0 ? "other users" : "the members of its group");
        e.own_and_loose = owner == me;
        // The base folder is shared with other programs: only the write
        // rights go.
        const char* tighten = role == Role::File ? "chmod 600 " : (role == Role::Folder ? "chmod 700 " : "chmod go-w ");
        e.fix = !e.own_and_loose ? base_fix : tighten + path + " (tarn-passwd does so when it sets a new password)";
        return e;
    }
    return e;
}

// Files and folders created while this lives are private to their owner.
class PrivateUmask {
public:
    PrivateUmask() : saved_(::umask(077)) {}
    ~PrivateUmask() { ::umask(saved_); }
    PrivateUmask(const PrivateUmask&) = delete;
    PrivateUmask& operator=(const PrivateUmask&) = delete;

private:
    mode_t saved_;
};

bool rename_file(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool holds_exactly(const QString& path, const std::map<QString, QVariant>& wanted)
{
    const QSettings written(path, QSettings::IniFormat);
    const QStringList keys = written.allKeys();
    if (written.status() != QSettings::NoError || static_cast<std::size_t>(keys.size()) != wanted.size())
        return false;
    for (const auto& [key, value] : wanted)
        if (written.value(key) != value)
            return false;
    return true;
}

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
                return loc;
            }
        } else {
            home = home_from_user_database();
            if (home.empty() || home[0] != '/') {
                loc.problem = "HOME is not set and the user database gives this account no home folder, so no "
                              "settings file can be found";
                return loc;
            }
        }
        home = without_trailing_slashes(home);
        loc.base = (home == "/" ? "" : home) + "/.config";
    }
    loc.folder = (loc.base == "/" ? "" : loc.base) + "/tarn";
    loc.file = loc.folder + "/tarn.ini";
    return loc;
}

std::string settings_file_path() { return settings_location().file; }

StoredPassword read_stored_password()
{
    const SettingsLocation loc = settings_location();
    StoredPassword out{.hash = {}, .file = loc.file, .problem = loc.problem, .fix = {}};
    if (!loc.problem.empty()) {
        out.fix = "set HOME to your home folder";
        return out;
    }
    // The default needs nothing at all on the way; anything that is there
    // must be a folder (then a file) that only this user can change.
    for (const auto& [path, role] :
         {std::pair{loc.base, Role::Base}, std::pair{loc.folder, Role::Folder}, std::pair{loc.file, Role::File}}) {
        const Entry e = examine(path, role);
        if (e.absent) {
            out.hash = kDefaultHash;
            return out;
        }
        if (!e.problem.empty()) {
            out.problem = e.problem;
            out.fix = e.fix;
            return out;
        }
        if (role == Role::File && e.resolved.st_size > kMaxFileBytes) {
            out.problem = "the file is too large to be a settings file";
            return out;
        }
    }
    // The reader opens the file as soon as it exists: it is a regular file
    // by now, so this cannot wait on a pipe.
    if (::access(loc.file.c_str(), R_OK) != 0) {
        out.problem = "the file cannot be read";
        return out;
    }
    const QString path = QFile::decodeName(loc.file.c_str());
    QSettings settings(path, QSettings::IniFormat);
    // Sections are parsed when first asked for; asking for every key parses
    // the whole file, so damage anywhere in it is seen.
    const bool has_hash = settings.allKeys().contains(kKey);
    if (settings.status() == QSettings::FormatError) {
        out.problem = "the file is not a valid settings file";
        return out;
    }
    if (settings.status() == QSettings::AccessError) {
        out.problem = "the file cannot be read";
        return out;
    }
    if (!has_hash) {
        out.hash = kDefaultHash;
        return out;
    }
    // An unquoted value with commas, as a hand-edited file has it, reads
    // back as a list.
    const QVariant value = settings.value(kKey);
    out.hash =
        (value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString()).toStdString();
    out.problem = hash_problem(out.hash);
    return out;
}

namespace {

// Makes one folder on the way usable for the settings file, as the console
// will judge it: created private when absent, a folder of the user's own
// tightened, anything else left alone and refused. Returns an error line.
std::string prepare_folder(const std::string& path, Role role)
{
    const Entry e = examine(path, role);
    if (e.absent)
        return QDir().mkpath(QFile::decodeName(path.c_str())) ? std::string{} : "cannot create the folder " + path;
    // Only write rights are taken away from the configuration base, which
    // other programs share; the console's own folder becomes private.
    const mode_t tight = role == Role::Base ? (e.resolved.st_mode & 07777 & ~mode_t{S_IWGRP | S_IWOTH}) : 0700;
    if (e.own_and_loose && ::chmod(path.c_str(), tight) != 0)
        return "cannot make " + path + " private (" + lower_first(std::strerror(errno)) + ")";
    if (e.own_and_loose)
        return {};
    return e.problem.empty() ? std::string{} : e.problem + "; to mend it, " + e.fix;
}

} // namespace

std::string write_password_hash(const std::string& hash)
{
    const PrivateUmask private_files;
    const SettingsLocation loc = settings_location();
    if (!loc.problem.empty())
        return loc.problem + "; to mend it, set HOME to your home folder";
    for (const auto& [path, role] : {std::pair{loc.base, Role::Base}, std::pair{loc.folder, Role::Folder}})
        if (std::string error = prepare_folder(path, role); !error.empty())
            return error;
    const std::string& file = loc.file;
    const QString path = QFile::decodeName(file.c_str());

    // What the new file must hold: whatever the old one had that still
    // parses (so a damaged file can be repaired), and the new hash. The old
    // file is kept from only when the console would read it.
    std::map<QString, QVariant> wanted;
    if (const Entry old = examine(file, Role::File); !old.absent) {
        if (!old.problem.empty() && !old.own_and_loose)
            return file + " cannot be used: " + old.problem + "; to mend it, " + old.fix;
        if (old.resolved.st_size > kMaxFileBytes)
            return file + " is too large to be a settings file; to mend it, move it aside (mv " + file + " " + file +
                   ".old) and run tarn-passwd again";
        if (::access(file.c_str(), R_OK) != 0)
            return "cannot read " + file;
        const QSettings kept(path, QSettings::IniFormat);
        for (const QString& key : kept.allKeys())
            wanted[key] = kept.value(key);
    }
    wanted[kKey] = QString::fromStdString(hash);

    // Written beside the file under a name of its own, then put in its place
    // in one step, so the old file stays whole until the new one is.
    QTemporaryFile draft(path + QStringLiteral(".XXXXXX"));
    QTemporaryFile checked(path + QStringLiteral(".XXXXXX"));
    if (!draft.open() || !checked.open())
        return "cannot write " + file;
    draft.close();
    checked.close();
    {
        QSettings out(draft.fileName(), QSettings::IniFormat);
        for (const auto& [key, value] : wanted)
            out.setValue(key, value);
        out.sync();
        if (out.status() != QSettings::NoError)
            return "cannot write " + file;
    }
    // The settings writer can report success for a file it could not finish
    // (a full disk, a size limit), so the draft is read back before it
    // replaces anything. The reader remembers what it wrote under the
    // draft's name and would not read it again: it is read under another.
    if (!rename_file(draft.fileName(), checked.fileName()))
        return "cannot write " + file;
    draft.setAutoRemove(false); // its name is gone
    if (!holds_exactly(checked.fileName(), wanted) || !rename_file(checked.fileName(), path))
        return "cannot write " + file;
    checked.setAutoRemove(false); // it is the settings file now

    // Success means the console will take the new password: read it back
    // the console's way.
    const StoredPassword now = read_stored_password();
    if (!now.problem.empty())
        return "wrote " + file + ", but the console still cannot use it: " + now.problem;
    if (now.hash != hash)
        return "wrote " + file + ", but the console reads another password from it";
    return {};
}

PasswordCheck SettingsPasswordVerifier::check(std::string_view typed)
{
    const StoredPassword stored = read_stored_password();
    if (!stored.problem.empty())
        return {.verdict = PasswordVerdict::Unusable,
                .problem = cannot_be_used(stored.file, stored.problem, stored.fix)};
    return HashedPasswordVerifier(stored.hash, stored.file).check(typed);
}

} // namespace tarn
