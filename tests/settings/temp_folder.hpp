#pragma once

// A private folder for one case, removed with everything in it when the case
// ends, rights it took away given back first.

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tarn::testing {

// Gives a path (a link itself, not what it points to) to another owner. A
// case set up with the wrong owner would test something else, so a refusal
// throws, which fails the case with the reason.
inline void change_owner(const std::filesystem::path& p, uid_t user, gid_t group)
{
    if (::lchown(p.c_str(), user, group) != 0)
        throw std::system_error(errno, std::generic_category(), "lchown " + p.native());
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarn-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a folder for the case in " + pattern);
        path_ = pattern;
    }
    ~TempFolder()
    {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            if (!entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace tarn::testing
