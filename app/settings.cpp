#include "settings.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

const QString kKey = QStringLiteral("login/password_hash");

// Argon2id of the default password "quill" at the interactive cost, so the
// program needs no setup and holds no password in the clear.
constexpr const char* kDefaultHash =
    "$argon2id$v=19$m=19456,t=2,p=1$CnGwRrV0enlNSaQ4tSc42g$8y6rlQpcoEg4YbqwmZUvmMOD31dUSobQVDv6KznhygY";

QSettings open_settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "tarn", "tarn"); }

} // namespace

std::string settings_file_path() { return open_settings().fileName().toStdString(); }

StoredPassword read_stored_password()
{
    QSettings settings = open_settings();
    StoredPassword out{.hash = {}, .file = settings.fileName().toStdString(), .problem = {}};
    const QFileInfo info(settings.fileName());
    if (info.exists() && !info.isReadable()) {
        out.problem = "the file cannot be read";
        return out;
    }
    const bool has_hash = settings.contains(kKey); // reads the file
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
    return out;
}

std::string write_password_hash(const std::string& hash)
{
    QSettings settings = open_settings();
    const QString path = settings.fileName();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return "cannot create the folder " + folder.toStdString();
    // Create the file owner-only before anything is written to it; the
    // atomic save keeps the permissions of the file it replaces.
    if (!QFileInfo::exists(path)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return "cannot write " + path.toStdString();
        ::close(fd);
    }
    settings.setValue(kKey, QString::fromStdString(hash));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return "cannot write " + path.toStdString();
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0)
        return "cannot make " + path.toStdString() + " private";
    return {};
}

} // namespace tarn
