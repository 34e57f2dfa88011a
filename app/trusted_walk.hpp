#pragma once

// The way to the settings file, opened one name at a time and judged as
// opened: every check applies to what a descriptor holds, never to the path
// again, so nothing can be swapped in between the check and the read.

#include "file_descriptor.hpp"
#include "settings_error.hpp"
#include "settings_location.hpp"

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace tarn {

// What a place on the way is to the settings, for the messages and the
// rules of trust.
enum class Place {
    Above,  // a folder above the home folder or XDG_CONFIG_HOME, "/" included
    Link,   // a symbolic link on the way to the home folder or XDG_CONFIG_HOME
    Home,   // the home folder, when the configuration folder is ~/.config
    Base,   // the configuration folder
    Folder, // its tarn folder
    File,   // the settings file
};

// How far what was opened may be trusted: only what the user alone can
// change is; the user's own file that others may also change is not, but a
// new file in its place mends it.
enum class Trust { Trusted, OwnButOpen, Untrusted };

struct Verdict {
    Trust trust = Trust::Trusted;
    std::optional<SettingsError> error; // for OwnButOpen and Untrusted
};

// Judges one place by its type, owner and rights, for USER.
Verdict judge(mode_t mode, uid_t owner, Place place, const std::string& path, uid_t user);

enum class Reached {
    Trusted,    // opened, and only the user can change it
    OwnButOpen, // the user's own file, which others can change too
    Absent,     // nothing there at all, not even a link
    Refused,    // something that must not be used
};

struct Opened {
    Reached reached = Reached::Absent;
    FileDescriptor fd;
    std::optional<SettingsError> error; // for OwnButOpen and Refused
};

enum class Create { No, Yes };

// From "/" down to the settings folder, one name at a time, each judged as
// opened: every folder must be root's or the user's and closed to others
// (a sticky folder of root's, such as /tmp, is the one exception above the
// configuration folder), and below the home folder or XDG_CONFIG_HOME links
// are not followed. What is missing means "no settings" only in a folder
// that others cannot write to. Missing folders are created, 0700, when
// asked; none that exists is ever changed. The settings folder comes back
// opened for reading names in it (O_PATH).
Opened open_settings_folder(const SettingsLocation& location, Create create, uid_t user);

// The settings file in the folder opened above, for reading, without
// following a link and without waiting (a pipe would otherwise hold the
// login for ever); judged as opened.
Opened open_settings_file(int folder, const std::string& path, uid_t user);

} // namespace tarn
