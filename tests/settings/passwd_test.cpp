// tarn-passwd on a terminal and on a pipe: a failure is one line and a
// non-zero status and leaves the settings folder exactly as it was; a
// success writes a private file that the login then reads.

#include "app/password_hash.hpp"
#include "scratch_config.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace tarn::testing;

namespace {

const std::vector<TerminalStep> kTwice = {{"New password: ", "s3cret\n"}, {"Repeat password: ", "s3cret\n"}};

// Larger than the file-size limit below, so a rewrite of it cannot finish.
const std::string kLargeSettings = "[view]\nnote=" + std::string(4000, 'n') + "\n";

struct PasswdCase {
    std::string name;
    std::function<void(const ScratchConfig&)> setup;
    std::optional<std::vector<TerminalStep>> terminal; // absent: standard input is a pipe
    std::optional<std::string> piped{};                // what the pipe holds; absent: /dev/null
    int status = 1;
    std::string line{}; // the one line on standard error (part of it)
    long file_size_limit = -1;
    bool as_a_user = false; // rights that root passes: run as an unprivileged account
    // Standard input from a file instead, and how far into it the program
    // may read at most (-1: not checked).
    std::function<std::string(const ScratchConfig&)> input_file{};
    long long most_read = -1;
};

void nothing(const ScratchConfig&) {}

std::vector<PasswdCase> passwd_cases()
{
    const auto existing = [](const ScratchConfig& s) { s.write_ini("[login]\npassword_hash=\"old\"\n"); };
    return {
        {"TerminalSameTwice", nothing, kTwice, {}, 0, "password set in"},
        {"PipeOneLine", nothing, {}, "s3cret\n", 0, "password set in"},
        {"ReplacesAWorldReadableFile",
         [](const ScratchConfig& s) {
             s.write_ini("[view]\nzoom=2\n");
             fs::permissions(s.ini(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
         },
         kTwice,
         {},
         0,
         "password set in"},
        {"TerminalEntriesDiffer",
         existing,
         std::vector<TerminalStep>{{"New password: ", "s3cret\n"}, {"Repeat password: ", "s3cred\n"}},
         {},
         1,
         "tarn-passwd: the two entries differ; nothing was changed"},
        // A comparison bounded by one entry's length takes these.
        {"TerminalRepeatIsAPrefix",
         existing,
         std::vector<TerminalStep>{{"New password: ", "s3cret\n"}, {"Repeat password: ", "s3cre\n"}},
         {},
         1,
         "tarn-passwd: the two entries differ; nothing was changed"},
        {"TerminalRepeatRunsOn",
         existing,
         std::vector<TerminalStep>{{"New password: ", "s3cret\n"}, {"Repeat password: ", "s3crets\n"}},
         {},
         1,
         "tarn-passwd: the two entries differ; nothing was changed"},
        {"TerminalEmpty",
         existing,
         std::vector<TerminalStep>{{"New password: ", "\n"}, {"Repeat password: ", "\n"}},
         {},
         1,
         "tarn-passwd: the password must not be empty; nothing was changed"},
        {"TerminalEndOfInput",
         existing,
         std::vector<TerminalStep>{{"New password: ", "\x04"}},
         {},
         1,
         "tarn-passwd: no password given"},
        {"PipeEmptyLine", existing, {}, "\n", 1, "tarn-passwd: the password must not be empty; nothing was changed"},
        // A line from a file written on Windows: the CR is not part of it.
        {"PipeWindowsLineEnd", nothing, {}, "s3cret\r\n", 0, "password set in"},
        {"PipeNoLineEnd", nothing, {}, "s3cret", 0, "password set in"},
        {"PipeLongerThanTheLimit",
         existing,
         {},
         std::string(1025, 'x') + "\n",
         1,
         "tarn-passwd: the password is longer than 1024 bytes; nothing was changed"},
        {"PipeFarLongerThanTheLimit",
         existing,
         {},
         std::string(60000, 'x'),
         1,
         "tarn-passwd: the password is longer than 1024 bytes; nothing was changed"},
        {"PipeTab", existing, {}, "s3\tcret\n", 1, "tarn-passwd: the password contains a control character"},
        {"PipeCarriageReturnInside", existing, {}, "s3\rcret\n", 1, "the password contains a control character"},
        {"TerminalEscape",
         existing,
         std::vector<TerminalStep>{{"New password: ", "s3\x1b"
                                                      "cret\n"}},
         {},
         1,
         "tarn-passwd: the password contains a control character"},
        {"PipeNothing", existing, {}, {}, 1, "tarn-passwd: no password on standard input"},
        // Input without end, or without a line end: read up to the limit and
        // a CR LF, then refused at once.
        {.name = "EndlessZeros",
         .setup = existing,
         .terminal = {},
         .piped = {},
         .status = 1,
         .line = "tarn-passwd: the password is longer than 1024 bytes; nothing was changed",
         .input_file = [](const ScratchConfig&) { return std::string("/dev/zero"); }},
        {.name = "TenMegabytesWithoutALineEnd",
         .setup =
             [](const ScratchConfig& s) {
                 s.write_ini("[login]\npassword_hash=\"old\"\n");
                 std::ofstream(s.root() / "input", std::ios::binary) << std::string(10 << 20, 'x');
             },
         .terminal = {},
         .piped = {},
         .status = 1,
         .line = "tarn-passwd: the password is longer than 1024 bytes; nothing was changed",
         .input_file = [](const ScratchConfig& s) { return (s.root() / "input").string(); },
         .most_read = 1026},
        // Bytes the login could never send: it sends UTF-8.
        {"PipeNotUtf8", existing, {}, "p\xff\xfe\n", 1, "tarn-passwd: the password is not valid UTF-8 text"},
        {"PipeOverlongUtf8",
         existing,
         {},
         "s3\xc0\xaf"
         "cret\n",
         1,
         "the password is not valid UTF-8 text"},
        {"PipeUtf8Surrogate",
         existing,
         {},
         "s3\xed\xa0\x80"
         "cret\n",
         1,
         "the password is not valid UTF-8 text"},
        {"PipeUtf8CutShort", existing, {}, "s3cret\xe2\x82\n", 1, "the password is not valid UTF-8 text"},
        {"TerminalNotUtf8",
         existing,
         std::vector<TerminalStep>{{"New password: ", "p\xff\xfe\n"}},
         {},
         1,
         "tarn-passwd: the password is not valid UTF-8 text"},
        {"SettingsFolderIsAFile",
         [](const ScratchConfig& s) {
             fs::create_directories(s.config_home());
             std::ofstream(s.folder()) << "not a folder\n";
         },
         kTwice,
         {},
         1,
         "is not a folder; to mend it, move"},
        {"SettingsFileIsAFolder",
         [](const ScratchConfig& s) { fs::create_directories(s.ini()); },
         kTwice,
         {},
         1,
         "it is not a regular file; to mend it, move"},
        {"WriteFailsHalfway",
         [](const ScratchConfig& s) { s.write_ini(kLargeSettings); },
         kTwice,
         {},
         1,
         "tarn-passwd: cannot write",
         2048},
        {"FolderWithoutWriteRights",
         [](const ScratchConfig& s) {
             s.write_ini("[login]\npassword_hash=\"old\"\n");
             fs::permissions(s.folder(), fs::perms::owner_read | fs::perms::owner_exec);
         },
         kTwice,
         {},
         1,
         "tarn-passwd: cannot write",
         -1,
         true},
    };
}

// Named rows in failure messages rather than a dump of the bytes.
void PrintTo(const PasswdCase& c, std::ostream* os) { *os << c.name; }

class Passwd : public ::testing::TestWithParam<PasswdCase> {};

TEST_P(Passwd, OneLineAndNoHalfWrittenFile)
{
    const PasswdCase& c = GetParam();
    if (c.as_a_user && !ScratchConfig::unprivileged_user_can_run_the_programs())
        GTEST_SKIP() << "the unprivileged account cannot run the test programs from this build folder";
    const ScratchConfig scratch;
    c.setup(scratch);
    if (c.as_a_user && running_as_root())
        scratch.give_to_nobody();
    const auto before = scratch.snapshot();

    ChildOptions options = scratch.options();
    options.file_size_limit = c.file_size_limit;
    options.input = c.piped;
    if (c.input_file)
        options.input_file = c.input_file(scratch);
    std::vector<std::string> argv = c.as_a_user ? ScratchConfig::as_an_unprivileged_user() : std::vector<std::string>{};
    argv.push_back(TARN_PASSWD);
    const ChildResult r = c.terminal ? run_on_terminal(argv, *c.terminal, options) : run_piped(argv, options);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    ASSERT_TRUE(r.exited(c.status)) << "status " << r.exit_status << ", signal " << r.signal << "\n" << r.out << r.err;
    if (c.most_read >= 0) {
        EXPECT_LE(r.input_read, c.most_read) << "read on past the limit";
    }

    // On a terminal everything shares one stream after the prompts.
    std::vector<std::string> said;
    for (const std::string& line : lines_of(c.terminal ? r.out : r.err))
        if (line.starts_with("tarn-passwd:"))
            said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << r.out << r.err;
    EXPECT_NE(said[0].find(c.line), std::string::npos) << said[0];
    if (c.terminal) {
        EXPECT_EQ(r.out.find("s3cret"), std::string::npos) << "the password was echoed: " << r.out;
        EXPECT_TRUE(r.echo_after) << "the terminal was left without echo";
    }

    if (c.status != 0) {
        EXPECT_EQ(scratch.snapshot(), before) << "a failed change touched the settings folder";
        return;
    }
    EXPECT_EQ(scratch.ini_mode(), 0600u) << "the settings file must be readable by its owner only";
    EXPECT_EQ(scratch.snapshot().size(), 1u) << "something besides the settings file was left behind";
    EXPECT_EQ(scratch.log_in("s3cret").out, "accepted\n");
    EXPECT_EQ(scratch.log_in("quill").out, "refused: Invalid Password, try again!\n");
    if (before.contains("tarn.ini")) {
        EXPECT_NE(scratch.snapshot()["tarn.ini"].find("zoom=2"), std::string::npos) << "other settings were lost";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Passwd, ::testing::ValuesIn(passwd_cases()),
                         [](const auto& info) { return info.param.name; });

// The longest password taken is set whole, and opens the console.
TEST(PasswdFromAPipe, TheLongestPasswordIsKeptWhole)
{
    const ScratchConfig scratch;
    const std::string longest(1024, 'x');
    ChildOptions options = scratch.options();
    options.input = longest + "\r\n";
    const ChildResult r = run_piped({TARN_PASSWD}, options);
    ASSERT_TRUE(r.exited(0)) << r.err;
    EXPECT_EQ(scratch.log_in(longest).out, "accepted\n");
    EXPECT_EQ(scratch.log_in(longest.substr(1)).out, "refused: Invalid Password, try again!\n");
}

// A password in any script is taken, as the UTF-8 the login sends.
TEST(PasswdFromAPipe, Utf8IsTaken)
{
    const ScratchConfig scratch;
    const std::string password = "p\xc3\xa4ssw\xc3\xb6rd \xe2\x82\xac \xf0\x9f\x94\x91"; // "pässwörd € 🔑"
    ChildOptions options = scratch.options();
    options.input = password + "\n";
    const ChildResult r = run_piped({TARN_PASSWD}, options);
    ASSERT_TRUE(r.exited(0)) << r.err;
    const std::string ini = scratch.snapshot()["tarn.ini"];
    const std::size_t start = ini.find("$argon2id$");
    ASSERT_NE(start, std::string::npos) << ini;
    tarn::HashedPasswordVerifier stored(ini.substr(start, ini.find('"', start) - start), "");
    EXPECT_EQ(stored.check(password).verdict, tarn::PasswordVerdict::Accepted) << ini;
}

// SIGQUIT (Ctrl+\\) at the second prompt, while the first entry is held:
// no core file, and meanwhile no other process of the account may read the
// program (its memory in /proc is root's, not the account's).
TEST(PasswdOnATerminal, QuitAtTheSecondPromptLeavesNoCoreFile)
{
    if (!ScratchConfig::unprivileged_user_can_run_the_programs())
        GTEST_SKIP() << "the unprivileged account cannot run the test programs from this build folder";
    const ScratchConfig scratch;
    if (running_as_root())
        scratch.give_to_nobody();
    ChildOptions options = scratch.options();
    options.core_files = true;
    options.working_directory = scratch.root().string();
    std::optional<uid_t> owner;
    const auto look = [&owner](pid_t pid) {
        struct stat st {};
        if (::stat(("/proc/" + std::to_string(pid) + "/mem").c_str(), &st) == 0)
            owner = st.st_uid;
    };
    std::vector<std::string> argv = ScratchConfig::as_an_unprivileged_user();
    argv.push_back(TARN_PASSWD);
    const ChildResult r =
        run_on_terminal(argv, {{"New password: ", "s3cret\n"}, {"Repeat password: ", "\x1c", look}}, options);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.signal, SIGQUIT) << r.out;
    EXPECT_FALSE(r.core_dumped);
    for (const auto& entry : fs::directory_iterator(scratch.root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("core")) << entry.path();
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(*owner, 0u) << "other processes of the account can read the program while it holds the password";
    EXPECT_TRUE(r.echo_after);
}

// Ctrl+C while the password is being typed must not leave the operator's
// terminal without echo.
TEST(PasswdOnATerminal, InterruptMidPromptRestoresEcho)
{
    const ScratchConfig scratch;
    const ChildResult r = run_on_terminal({TARN_PASSWD}, {{"New password: ", "s3\x03"}}, scratch.options());
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.signal, SIGINT) << r.out;
    EXPECT_TRUE(r.echo_after);
    EXPECT_FALSE(fs::exists(scratch.ini()));
}

} // namespace
