#include "settings.hpp"

#include "password_hash.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>

namespace tarn {

namespace {

const QString kKey = QStringLiteral("login/password_hash");

// Argon2id of the default password "quill" at the interactive cost, so the
// program needs no setup and holds no password in the clear.
constexpr const char* kDefaultHash =
    "$argon2id$v=19$m=19456,t=2,p=1$CnGwRrV0enlNSaQ4tSc42g$8y6rlQpcoEg4YbqwmZUvmMOD31dUSobQVDv6KznhygY";

// A settings file holds one short line; anything far larger is not ours, and
// reading it whole would only cost time.
constexpr qint64 kMaxFileBytes = 64 * 1024;

// Where the settings reader keeps a user's file for this application. Only
// this one file is read: the reader's fallbacks (an organisation-wide file,
// the system's /etc/xdg) would let a file the operator never wrote supply
// the password.
QString settings_path()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tarn/tarn.ini");
}

// Something is at the path, even a link to nothing.
bool occupied(const QFileInfo& info) { return info.exists() || info.isSymLink(); }

// Why the file at the path cannot be read as settings, or empty. A folder,
// a pipe or a device in its place is refused before the settings reader
// opens it: reading a pipe would wait for a writer forever.
std::string unreadable_file(const QFileInfo& info)
{
    if (!info.isFile())
        return "it is not a regular file";
    if (!info.isReadable())
        return "the file cannot be read";
    if (info.size() > kMaxFileBytes)
        return "the file is too large to be a settings file";
    return {};
}

// Why an encoded hash cannot be checked: out-of-range costs first, then the
// salt and digest fields, which libsodium decodes without hashing anything.
std::string unusable_hash(const std::string& hash)
{
    if (std::string why = hash_problem(hash); !why.empty())
        return why;
    if (sodium_init() < 0)
        return "the password library could not start";
    const int decoded =
        crypto_pwhash_argon2id_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    if (decoded < 0)
        return "it is not a valid Argon2id hash";
    return {};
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

std::string settings_file_path() { return settings_path().toStdString(); }

StoredPassword read_stored_password()
{
    const QString path = settings_path();
    StoredPassword out{.hash = {}, .file = path.toStdString(), .problem = {}};
    const QFileInfo info(path);
    if (!occupied(info)) {
        out.hash = kDefaultHash;
        return out;
    }
    // The reader opens the file as soon as it exists, so this comes first.
    if (out.problem = unreadable_file(info); !out.problem.empty())
        return out;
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
    out.hash = (value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString())
                   .toStdString();
    out.problem = unusable_hash(out.hash);
    return out;
}

std::string write_password_hash(const std::string& hash)
{
    const PrivateUmask private_files;
    const QString path = settings_path();
    const std::string file = path.toStdString();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return "cannot create the folder " + folder.toStdString();

    // What the new file must hold: whatever the old one had that still
    // parses (so a damaged file can be repaired), and the new hash.
    std::map<QString, QVariant> wanted;
    if (const QFileInfo info(path); occupied(info)) {
        if (!info.isFile())
            return file + " is not a regular file";
        if (!info.isReadable())
            return "cannot read " + file;
        const QSettings old(path, QSettings::IniFormat);
        for (const QString& key : old.allKeys())
            wanted[key] = old.value(key);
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
    return {};
}

PasswordCheck SettingsPasswordVerifier::check(std::string_view typed)
{
    const StoredPassword stored = read_stored_password();
    if (!stored.problem.empty()) {
        return {.verdict = PasswordVerdict::Unusable,
                .problem = "The stored password in " + stored.file + " cannot be used: " + stored.problem +
                           ". No password is accepted until a new one is set with tarn-passwd."};
    }
    return HashedPasswordVerifier(stored.hash, stored.file).check(typed);
}

} // namespace tarn
