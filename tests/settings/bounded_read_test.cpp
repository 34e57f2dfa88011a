// The bounded read in process: whatever the descriptor holds is read whole
// up to the limit, and anything longer, whether it says so or only shows it
// while it is read, is refused at one byte past it.

#include "app/bounded_read.hpp"
#include "app/file_descriptor.hpp"
#include "temp_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

using namespace tarn;
using namespace tarn::testing;

namespace {

// Small enough that a case can sit exactly at the limit (16 bytes) or just past it (17 or 18) with
// a short string.
constexpr std::size_t kLimit = 16;

// A pipe holding BYTES, its writing end closed.
FileDescriptor pipe_holding(const std::string& bytes)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return FileDescriptor();
    FileDescriptor read_end(ends[0]), write_end(ends[1]);
    // The whole string is written before anyone reads, which works because the longest one, 18
    // bytes, fits in the pipe's buffer.
    if (::write(write_end.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return FileDescriptor();
    // With no writer left, a reader meets the end of file after the last byte; otherwise a read of
    // a pipe at the limit would wait for more.
    return read_end;
}

FileDescriptor file_holding(const TempFolder& temp, const std::string& bytes)
{
    const auto path = temp.path() / "file";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is opened again below.
    std::ofstream(path, std::ios::binary) << bytes;
    // A fresh descriptor starts at offset 0; write access is needed by the case that stretches the
    // file with ftruncate.
    return FileDescriptor(::open(path.c_str(), O_RDWR | O_CLOEXEC));
}

enum class Outcome { Read, TooLarge, Failed };

struct ReadCase {
    std::string name;
    std::function<FileDescriptor(const TempFolder&)> open;
    Outcome outcome;
    std::string bytes{}; // what is read, when it is
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Read, WholeUpToTheLimitAndNoFurther)
{
    const ReadCase& c = GetParam();
    const TempFolder temp;
    const FileDescriptor fd = c.open(temp);
    ASSERT_TRUE(fd);
    const BoundedRead r = read_bounded(fd.get(), kLimit, "the fix");
    switch (c.outcome) {
    case Outcome::Read:
        // The message is evaluated only if the expectation fails, so error is dereferenced only
        // when it holds a value.
        EXPECT_FALSE(r.error) << r.error->detail;
        EXPECT_EQ(r.bytes, c.bytes);
        break;
    case Outcome::TooLarge:
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->detail, "the file is too large to be a settings file");
        EXPECT_EQ(r.error->brief, r.error->detail);
        EXPECT_EQ(r.error->fix, "the fix");
        // Bytes taken in before the limit was passed, as from a pipe, must not be handed out with
        // the refusal.
        EXPECT_EQ(r.bytes, "");
        break;
    case Outcome::Failed:
        ASSERT_TRUE(r.error);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the reason open.
        EXPECT_EQ(r.error->detail.rfind("the file cannot be read (", 0), 0u) << r.error->detail;
        EXPECT_EQ(r.error->fix, "");
        break;
    }
}

// Must stay above kReads, whose initialisation copies this string.
const std::string kAtTheLimit(kLimit, 'a');

const ReadCase kReads[] = {
    {"EmptyFile", [](const TempFolder& t) { return file_holding(t, ""); }, Outcome::Read, ""},
    {"ShortFile", [](const TempFolder& t) { return file_holding(t, "[login]\n"); }, Outcome::Read, "[login]\n"},
    {"NulBytesKept", [](const TempFolder& t) { return file_holding(t, std::string("a\0b", 3)); }, Outcome::Read,
     std::string("a\0b", 3)},
    {"FileAtTheLimit", [](const TempFolder& t) { return file_holding(t, kAtTheLimit); }, Outcome::Read, kAtTheLimit},
    {"FileOneBytePastTheLimit", [](const TempFolder& t) { return file_holding(t, kAtTheLimit + "b"); },
     Outcome::TooLarge},
    {"SparseFileOfAGibibyte",
     [](const TempFolder& t) {
         FileDescriptor fd = file_holding(t, "");
         // Stretches the empty file to 1,073,741,824 bytes without writing data, so its stated
         // size alone is past the limit.
         return ::ftruncate(fd.get(), off_t{1} << 30) == 0 ? std::move(fd) : FileDescriptor();
     },
     Outcome::TooLarge},
    // Sizes a stat does not show: read, and stopped past the limit.
    {"PipeAtTheLimit", [](const TempFolder&) { return pipe_holding(kAtTheLimit); }, Outcome::Read, kAtTheLimit},
    {"PipePastTheLimit", [](const TempFolder&) { return pipe_holding(kAtTheLimit + "bb"); }, Outcome::TooLarge},
    {"EndlessDevice", [](const TempFolder&) { return FileDescriptor(::open("/dev/zero", O_RDONLY | O_CLOEXEC)); },
     Outcome::TooLarge},
    {"NotOpenForReading",
     [](const TempFolder& t) {
         // Called only to create the file; the write-only descriptor opened next makes read fail
         // even for root, which file permissions would not.
         file_holding(t, "x");
         return FileDescriptor(::open((t.path() / "file").c_str(), O_WRONLY | O_CLOEXEC));
     },
     Outcome::Failed},
};

INSTANTIATE_TEST_SUITE_P(Cases, Read, ::testing::ValuesIn(kReads), [](const auto& info) { return info.param.name; });

} // namespace
