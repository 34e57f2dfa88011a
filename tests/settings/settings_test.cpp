// What the login makes of the settings file, as the console reads it: the
// default applies only when there is no file or no key; anything damaged,
// unreadable or too costly to check refuses every password, says why, names
// the file in the log, and returns at once.

#include "app/password_hash.hpp"
#include "scratch_config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

using namespace tarn;
using namespace tarn::testing;
using namespace std::string_literals;

namespace {

const std::string& hash_of_secret()
{
    static const std::string hash = hash_password("s3cret", HashCost::Minimum).value();
    return hash;
}

// The salt and digest of the built-in default, under other cost parameters:
// structurally a real hash, so only the cost check keeps it from running.
std::string default_hash_with_costs(const std::string& costs)
{
    return "$argon2id$v=19$" + costs + "$CnGwRrV0enlNSaQ4tSc42g$8y6rlQpcoEg4YbqwmZUvmMOD31dUSobQVDv6KznhygY";
}

std::string ini_with_hash(const std::string& value) { return "[login]\npassword_hash=" + value + "\n"; }

enum class Outcome { Accepted, WrongPassword, Unusable };

struct LoginCase {
    std::string name;
    std::function<void(const ScratchConfig&)> setup;
    std::string typed;
    Outcome outcome;
    std::string reason{};   // for Unusable: part of the message
    bool as_a_user = false; // rights that root passes: run as an unprivileged account
};

void write(const std::string& bytes, const ScratchConfig& s) { s.write_ini(bytes); }

std::vector<LoginCase> login_cases()
{
    using namespace std::placeholders;
    const auto file = [](std::string bytes) { return std::bind(write, std::move(bytes), _1); };
    const auto nothing = [](const ScratchConfig&) {};
    const auto folder_only = [](const ScratchConfig& s) { fs::create_directories(s.folder()); };
    const std::string unusable_cost = "its cost parameters are out of range";
    return {
        // The default, and hand-edited files that must work.
        {"NoFolderAcceptsTheDefault", nothing, "quill", Outcome::Accepted},
        {"NoFileAcceptsTheDefault", folder_only, "quill", Outcome::Accepted},
        {"NoKeyAcceptsTheDefault", file("[view]\nzoom=2\n"), "quill", Outcome::Accepted},
        {"TheDefaultRejectsOtherPasswords", nothing, "Quill", Outcome::WrongPassword},
        {"QuotedHashAcceptsItsPassword", file(ini_with_hash('"' + hash_of_secret() + '"')), "s3cret",
         Outcome::Accepted},
        {"UnquotedHashWithCommasAcceptsItsPassword", file(ini_with_hash(hash_of_secret())), "s3cret",
         Outcome::Accepted},
        {"UnquotedHashRejectsTheDefault", file(ini_with_hash(hash_of_secret())), "quill", Outcome::WrongPassword},
        {"SpacesAndWindowsLineEnds", file("[login]\r\npassword_hash = " + hash_of_secret() + " \r\n"), "s3cret",
         Outcome::Accepted},
        // Something other than a readable file in its place.
        {"FolderInPlaceOfTheFile", [](const ScratchConfig& s) { fs::create_directories(s.ini()); }, "quill",
         Outcome::Unusable, "not a regular file"},
        {"PipeInPlaceOfTheFile",
         [](const ScratchConfig& s) {
             fs::create_directories(s.folder());
             ::mkfifo(s.ini().c_str(), 0600);
         },
         "quill", Outcome::Unusable, "not a regular file"},
        {"LinkToAnEndlessDevice",
         [](const ScratchConfig& s) {
             fs::create_directories(s.folder());
             fs::create_symlink("/dev/zero", s.ini());
         },
         "quill", Outcome::Unusable, "not a regular file"},
        {"LinkToNothing",
         [](const ScratchConfig& s) {
             fs::create_directories(s.folder());
             fs::create_symlink(s.folder() / "gone.ini", s.ini());
         },
         "quill", Outcome::Unusable, "not a regular file"},
        {"FileWithoutReadRights",
         [](const ScratchConfig& s) {
             s.write_ini(ini_with_hash(hash_of_secret()));
             fs::permissions(s.ini(), fs::perms::none);
         },
         "quill", Outcome::Unusable, "cannot be read", true},
        {"FileFarTooLarge", file("[login]\n; " + std::string(1 << 20, 'x') + "\n"), "quill", Outcome::Unusable,
         "too large"},
        // Not a settings file.
        {"BinaryGarbage", file("\x00\x01\xff\xfe garbage\n"s), "quill", Outcome::Unusable, "not a valid settings file"},
        {"UnclosedSectionBeforeAGoodHash", file("[login\npassword_hash=" + hash_of_secret() + "\n"), "s3cret",
         Outcome::Unusable, "not a valid settings file"},
        {"KeyWithoutValue", file("[login]\npassword_hash\n"), "quill", Outcome::Unusable, "not a valid settings file"},
        // A key whose value is not a usable hash.
        {"EmptyValue", file(ini_with_hash("")), "quill", Outcome::Unusable, "it is empty"},
        {"PasswordInTheClear", file(ini_with_hash("quill")), "quill", Outcome::Unusable, "not an Argon2id hash"},
        {"AnotherAlgorithm", file(ini_with_hash("$2y$10$abcdefghijklmnopqrstuuOlVf6eC7TOsQmY3wHeZ8MLdDDZTkI0u")),
         "quill", Outcome::Unusable, "not an Argon2id hash"},
        {"ParametersMissing", file(ini_with_hash("$argon2id$v=19$m=19456,t=2$abc$def")), "quill", Outcome::Unusable,
         "malformed"},
        {"SaltAndDigestNotEncoded", file(ini_with_hash("$argon2id$v=19$m=19456,t=2,p=1$abc$def")), "quill",
         Outcome::Unusable, "not a valid Argon2id hash"},
        {"MemoryInGibibytes", file(ini_with_hash(default_hash_with_costs("m=4194304,t=2,p=1"))), "quill",
         Outcome::Unusable, unusable_cost},
        {"ThousandsOfPasses", file(ini_with_hash(default_hash_with_costs("m=19456,t=5000,p=1"))), "quill",
         Outcome::Unusable, unusable_cost},
        {"ManyLanes", file(ini_with_hash(default_hash_with_costs("m=19456,t=2,p=64"))), "quill", Outcome::Unusable,
         unusable_cost},
        // More than four times what tarn-passwd writes: a check would freeze
        // the window for seconds.
        {"QuarterGibibyte", file(ini_with_hash(default_hash_with_costs("m=262144,t=2,p=1"))), "quill",
         Outcome::Unusable, unusable_cost},
        {"NinePasses", file(ini_with_hash(default_hash_with_costs("m=19456,t=9,p=1"))), "quill", Outcome::Unusable,
         unusable_cost},
        {"CostBeyondSixtyFourBits", file(ini_with_hash(default_hash_with_costs("m=99999999999999999999999,t=2,p=1"))),
         "quill", Outcome::Unusable, "malformed"},
    };
}

// Named rows in failure messages rather than a dump of the bytes.
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class LoginAgainstSettings : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginAgainstSettings, RefusesOrAcceptsAtOnce)
{
    const LoginCase& c = GetParam();
    if (c.as_a_user && !ScratchConfig::unprivileged_user_can_run_the_programs())
        GTEST_SKIP() << "the unprivileged account cannot run the test programs from this build folder";
    const ScratchConfig scratch;
    c.setup(scratch);
    if (c.as_a_user && running_as_root())
        scratch.give_to_nobody();
    const ChildResult r = scratch.log_in(c.typed, scratch.options(), {}, c.as_a_user);
    ASSERT_FALSE(r.timed_out) << "the login did not return: it hangs on this settings file";
    ASSERT_TRUE(r.exited(0)) << "status " << r.exit_status << ", signal " << r.signal << "\n" << r.err;
    switch (c.outcome) {
    case Outcome::Accepted: EXPECT_EQ(r.out, "accepted\n"); break;
    case Outcome::WrongPassword: EXPECT_EQ(r.out, "refused: Invalid Password, try again!\n"); break;
    case Outcome::Unusable: expect_refused(r, scratch.ini().string(), c.reason); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginAgainstSettings, ::testing::ValuesIn(login_cases()),
                         [](const auto& info) { return info.param.name; });

// The login window stays loaded, hidden, after a login; the accepted password
// must not stay with it, in the field, in the field's undo records or in any
// copy made while checking it. The probe searches its own memory for the
// passwords typed as UTF-8, as UTF-16 and as undo records, and fails when it
// cannot find a copy it planted in each form. A refused password stays in its
// field, which shows that the search finds it there too.
TEST(PasswordInMemory, NoCopyOutlivesAnAcceptedLogin)
{
    const std::string secret = "Vq7-memory-probe-Zk3";
    const std::string wrong = "Wr0ng-memory-probe-Qx8";
    const std::string refusal = "refused: Invalid Password, try again!\n";
    const ScratchConfig scratch;
    scratch.write_ini(ini_with_hash('"' + hash_password(secret, HashCost::Minimum).value() + '"'));
    // One password a line; a refused one is left selected and replaced by
    // the next, so the field's history holds both.
    const struct {
        std::string typed, before;
    } accepted_logins[] = {{secret, ""}, {wrong + "\n" + secret, refusal}};
    // The deadline only guards against a hang: under the sanitizers the
    // probe reads a far larger memory, which on a loaded machine has taken
    // more than 30 s. Three logins of 90 s stay inside the test's own limit
    // of 300 s, so a hang is reported by the login that hangs.
    ChildOptions how = scratch.options();
    how.deadline = std::chrono::seconds(90);
    for (const auto& login : accepted_logins) {
        const ChildResult r = scratch.log_in(login.typed, how, {"--scan"});
        EXPECT_TRUE(r.exited(0)) << "status " << r.exit_status << "\n" << r.err;
        EXPECT_EQ(r.out, login.before + "accepted\ncopies: 0\n") << r.err;
    }
    const ChildResult refused = scratch.log_in(wrong, how, {"--scan"});
    EXPECT_TRUE(refused.exited(0)) << "status " << refused.exit_status << "\n" << refused.err;
    EXPECT_EQ(refused.out.rfind(refusal + "copies: ", 0), 0u) << refused.out;
    EXPECT_EQ(refused.out.find("copies: 0\n"), std::string::npos) << "the search cannot find the field's text";
}

} // namespace
