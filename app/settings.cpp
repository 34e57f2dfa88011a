#include "settings.hpp"

#include "bounded_read.hpp"
#include "ini_format.hpp"
#include "password_hash.hpp"
#include "trusted_walk.hpp"

#include <unistd.h>

#include <cstdio>

namespace tarn {

namespace {

const std::string kKey = "login/password_hash";

// Argon2id of the default password "quill" at the interactive cost, so the
// program needs no setup and holds no password in the clear.
constexpr const char* kDefaultHash =
    "$argon2id$v=19$m=19456,t=2,p=1$CnGwRrV0enlNSaQ4tSc42g$8y6rlQpcoEg4YbqwmZUvmMOD31dUSobQVDv6KznhygY";

// A settings file holds one short line; anything far larger is not ours, and
// reading it whole would only cost time.
constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024;

std::string move_aside_and_retry(const std::string& file)
{
    return "move it aside (mv " + file + " " + file + ".old) and run tarn-passwd again";
}

// The settings file as the console reads it: judged, then read whole. The
// user's own file that only others may also change is read all the same, for
// tarn-passwd to keep its other settings when it writes a private one.
struct SettingsFile {
    Reached reached = Reached::Absent;
    std::string bytes;
    std::optional<SettingsError> error; // for OwnButOpen and Refused
};

SettingsFile read_settings_file(int folder, const std::string& path)
{
    Opened opened = open_settings_file(folder, path, ::geteuid());
    SettingsFile f{.reached = opened.reached, .bytes = {}, .error = std::move(opened.error)};
    if (opened.reached == Reached::Absent || opened.reached == Reached::Refused)
        return f;
    BoundedRead read = read_bounded(opened.fd.get(), kMaxFileBytes, move_aside_and_retry(path));
    if (read.error) {
        // Past this point an error is more than openness, which a new file
        // would mend.
        f.reached = Reached::Refused;
        f.error = std::move(read.error);
        return f;
    }
    f.bytes = std::move(read.bytes);
    return f;
}

} // namespace

std::string settings_file_path() { return settings_location().file; }

StoredPassword read_stored_password()
{
    const SettingsLocation loc = settings_location();
    StoredPassword out{.hash = {}, .file = loc.file, .error = loc.error};
    if (out.error)
        return out;
    const auto refuse = [&out](std::optional<SettingsError> error) {
        out.error = std::move(error);
        return out;
    };
    // The default needs nothing at all on the way; anything that is there
    // must be a folder (then a file) that only this user can change.
    const Opened folder = open_settings_folder(loc, Create::No, ::geteuid());
    if (folder.reached == Reached::Refused)
        return refuse(folder.error);
    if (folder.reached == Reached::Absent) {
        out.hash = kDefaultHash;
        return out;
    }
    const SettingsFile file = read_settings_file(folder.fd.get(), loc.file);
    if (file.reached == Reached::Refused || file.reached == Reached::OwnButOpen)
        return refuse(file.error);
    IniParse parsed;
    if (file.reached != Reached::Absent) {
        parsed = parse_ini(file.bytes);
        if (!parsed.valid)
            return refuse(plain_error("the file is not a valid settings file"));
    }
    const auto found = parsed.keys.find(kKey);
    out.hash = found == parsed.keys.end() ? kDefaultHash : found->second;
    if (const std::string why = hash_problem(out.hash); !why.empty())
        out.error = plain_error(why);
    return out;
}

PasswordWrite write_password_hash(const std::string& hash)
{
    const auto refuse = [](SettingsError error) {
        return PasswordWrite{.replaced = Replaced::No, .error = std::move(error)};
    };
    const SettingsLocation loc = settings_location();
    if (loc.error)
        return refuse(*loc.error);
    const Opened folder = open_settings_folder(loc, Create::Yes, ::geteuid());
    if (folder.reached == Reached::Refused)
        return refuse(*folder.error);
    if (folder.reached == Reached::Absent) // removed again as soon as it was made
        return refuse(plain_error("cannot create the folder " + loc.folder));
    const std::string& file = loc.file;

    // What the new file must hold: whatever the old one had that still
    // parses (so a damaged file can be repaired), and the new hash. The old
    // file is kept from only when the console would read it, or when it is
    // the user's own and only too open, which the new file mends.
    IniKeys wanted;
    if (const SettingsFile old = read_settings_file(folder.fd.get(), file); old.reached != Reached::Absent) {
        if (old.reached == Reached::Refused)
            return refuse(plain_error(file + " cannot be used: " + old.error->with_fix()));
        wanted = parse_ini(old.bytes).keys;
    }
    wanted[kKey] = hash;
    const std::string bytes = format_ini(wanted);
    if (parse_ini(bytes).keys != wanted)
        return refuse({.detail = "cannot keep the other settings of " + file,
                       .brief = "cannot keep the other settings",
                       .fix = move_aside_and_retry(file)});

    const AtomicWrite written = replace_file(folder.fd.get(), kSettingsFileName, bytes, file);
    if (written.replaced == Replaced::No)
        return refuse(*written.error);
    if (written.replaced == Replaced::NotFlushed)
        return {.replaced = Replaced::NotFlushed,
                .error = plain_error("the new password is in " + file + ", but " + written.error->detail)};

    // Success means the console will take the new password: read it back
    // the console's way.
    const StoredPassword now = read_stored_password();
    if (now.error)
        return {.replaced = Replaced::Yes,
                .error = plain_error("wrote " + file + ", but the console still cannot use it: " + now.error->detail)};
    if (now.hash != hash)
        return {.replaced = Replaced::Yes,
                .error = plain_error("wrote " + file + ", but the console reads another password from it")};
    return {};
}

PasswordCheck SettingsPasswordVerifier::check(std::string_view typed)
{
    const StoredPassword stored = read_stored_password();
    if (stored.error) {
        // Whoever stands at the login learns what is wrong; where, whose
        // and how to mend it is for the operator who started the console.
        std::fprintf(stderr, "tarn: %s\n",
                     cannot_be_used(stored.file, stored.error->detail, stored.error->fix).c_str());
        return {.verdict = PasswordVerdict::Unusable,
                .problem = cannot_be_used_briefly(stored.error->brief, !stored.error->fix.empty())};
    }
    return HashedPasswordVerifier(stored.hash, stored.file).check(typed);
}

} // namespace tarn
