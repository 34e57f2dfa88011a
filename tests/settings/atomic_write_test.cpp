// The atomic write in process: the new file is in place whole, private and
// alone, or the old one is untouched and nothing is left beside it.

#include "app/atomic_write.hpp"
#include "app/file_descriptor.hpp"
#include "temp_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace tarn;
using namespace tarn::testing;
namespace fs = std::filesystem;

namespace {

const std::string kNew = "[login]\npassword_hash=new\n";

std::string content_of(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry of the folder with its content, or what it is.
std::map<std::string, std::string> entries(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out[entry.path().filename().string()] = entry.is_symlink()        ? "(link)"
                                                : entry.is_regular_file() ? content_of(entry.path())
                                                                          : "(folder)";
    return out;
}

// Lowers this process's file size limit for the length of a case, so that a
// write past it fails (with SIGXFSZ ignored) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lower{.rlim_cur = bytes, .rlim_max = saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

struct WriteCase {
    std::string name;
    std::function<void(const fs::path&)> setup; // in the folder
    std::string bytes;
    Replaced replaced;
    std::map<std::string, std::string> after; // the folder's entries afterwards
    std::string says{};                       // part of the error
    rlim_t file_size_limit = RLIM_INFINITY;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Write, ReplacesWholeOrNotAtAll)
{
    const WriteCase& c = GetParam();
    const TempFolder temp;
    const fs::path folder = temp.path() / "folder";
    fs::create_directories(folder);
    c.setup(folder);
    // The walk hands over the folder as a path-only descriptor.
    const FileDescriptor fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    AtomicWrite w;
    {
        const FileSizeLimit limit(c.file_size_limit);
        w = replace_file(fd.get(), "tarn.ini", c.bytes, "/shown/tarn.ini");
    }
    EXPECT_EQ(w.replaced, c.replaced) << (w.error ? w.error->detail : "");
    EXPECT_EQ(entries(folder), c.after);
    if (c.replaced == Replaced::Yes) {
        EXPECT_FALSE(w.error);
        struct stat st {};
        ASSERT_EQ(::lstat((folder / "tarn.ini").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777u, 0600u);
        EXPECT_TRUE(S_ISREG(st.st_mode));
    } else {
        ASSERT_TRUE(w.error);
        EXPECT_EQ(w.error->detail.rfind("cannot write /shown/tarn.ini (", 0), 0u) << w.error->detail;
        EXPECT_NE(w.error->detail.find(c.says), std::string::npos) << w.error->detail;
    }
}

void empty_folder(const fs::path&) {}

const WriteCase kWrites[] = {
    {"NewFile", empty_folder, kNew, Replaced::Yes, {{"tarn.ini", kNew}}},
    {"EmptyFile", empty_folder, "", Replaced::Yes, {{"tarn.ini", ""}}},
    {"ReplacesAnOpenFile",
     [](const fs::path& f) {
         std::ofstream(f / "tarn.ini") << "old\n";
         fs::permissions(f / "tarn.ini", fs::perms::all);
     },
     kNew,
     Replaced::Yes,
     {{"tarn.ini", kNew}}},
    // A second name for the old file still holds the old bytes: the file was
    // replaced, never written over.
    {"OldFileNeverWrittenOver",
     [](const fs::path& f) {
         std::ofstream(f / "tarn.ini") << "old\n";
         fs::create_hard_link(f / "tarn.ini", f / "second-name");
     },
     kNew,
     Replaced::Yes,
     {{"tarn.ini", kNew}, {"second-name", "old\n"}}},
    {"LinkReplacedNotFollowed",
     [](const fs::path& f) {
         std::ofstream(f / "target") << "target\n";
         fs::create_symlink(f / "target", f / "tarn.ini");
     },
     kNew,
     Replaced::Yes,
     {{"tarn.ini", kNew}, {"target", "target\n"}}},
    {"FolderInThePlace",
     [](const fs::path& f) { fs::create_directories(f / "tarn.ini/inside"); },
     kNew,
     Replaced::No,
     {{"tarn.ini", "(folder)"}},
     "directory"},
    {.name = "WriteFailsHalfway",
     .setup = [](const fs::path& f) { std::ofstream(f / "tarn.ini") << "old\n"; },
     .bytes = std::string(8192, 'x'),
     .replaced = Replaced::No,
     .after = {{"tarn.ini", "old\n"}},
     .says = "too large",
     .file_size_limit = 4096},
};

INSTANTIATE_TEST_SUITE_P(Cases, Write, ::testing::ValuesIn(kWrites), [](const auto& info) { return info.param.name; });

} // namespace
