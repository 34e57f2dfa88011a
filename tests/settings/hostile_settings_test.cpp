// Settings set up by a second account on the machine, or by the operator's
// own slips: each tried through the real login. The public default must be
// refused, and so must a hash planted where the operator's should be; the
// message names the place that is wrong. tarn-passwd, run against the same
// set-up, either repairs it (and the new password then opens the console) or
// refuses with one line naming the fix, never "password set" for a file the
// console then refuses.

#include "app/password_hash.hpp"
#include "scratch_config.hpp"

#include <gtest/gtest.h>
#include <pwd.h>

#include <functional>

using namespace tarn;
using namespace tarn::testing;

namespace {

// The password of the planted hash: what another account would know.
const std::string kPlanted = "planted";

const std::string& planted_ini()
{
    static const std::string ini =
        "[login]\npassword_hash=\"" + hash_password(kPlanted, HashCost::Minimum).value() + "\"\n";
    return ini;
}

void chown_to_nobody(const fs::path& p) { change_owner(p, ScratchConfig::kNobody, ScratchConfig::kNoGroup); }

enum class Passwd { Repairs, Refuses };

struct HostileCase {
    std::string name;
    std::function<void(const ScratchConfig&)> setup;
    std::function<fs::path(const ScratchConfig&)> named; // the path the message must name
    std::string why;                                     // part of the message
    Passwd passwd;
    bool needs_root = false; // to make files another account owns
    bool as_a_user = false;  // rights that root would pass: run as an unprivileged account
    // Run once the tree is the unprivileged account's (as root, as_a_user).
    std::function<void(const ScratchConfig&)> after_handover{};
};

std::vector<HostileCase> hostile_cases()
{
    const auto ini = [](const ScratchConfig& s) { return s.ini(); };
    const auto folder = [](const ScratchConfig& s) { return s.folder(); };
    const auto base = [](const ScratchConfig& s) { return s.config_home(); };
    const auto planted_with_rights = [](fs::perms file, fs::perms dir, fs::perms base_rights) {
        return [=](const ScratchConfig& s) {
            s.write_ini(planted_ini());
            fs::permissions(s.ini(), file);
            fs::permissions(s.folder(), dir);
            fs::permissions(s.config_home(), base_rights);
        };
    };
    using P = fs::perms;
    const P file_ok = P::owner_read | P::owner_write;
    const P dir_ok = P::owner_all;
    return {
        {"FolderIsAFile",
         [](const ScratchConfig& s) {
             fs::create_directories(s.config_home());
             std::ofstream(s.folder()) << planted_ini();
         },
         folder, "is not a folder", Passwd::Refuses},
        {"FolderIsALinkLoop",
         [](const ScratchConfig& s) {
             fs::create_directories(s.config_home());
             fs::create_symlink(s.config_home() / "loop", s.folder());
             fs::create_symlink(s.folder(), s.config_home() / "loop");
         },
         folder, "symbolic links", Passwd::Refuses},
        {"BaseIsALinkToAFile",
         [](const ScratchConfig& s) {
             std::ofstream(s.root() / "plain") << "x\n";
             fs::create_symlink(s.root() / "plain", s.config_home());
         },
         base, "is not a folder", Passwd::Refuses},
        {"FolderWithoutSearchRights", planted_with_rights(file_ok, P::owner_read | P::owner_write, dir_ok), ini,
         "cannot be reached (permission denied)", Passwd::Refuses, false, true},
        {"FileOwnedByAnotherUser",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             chown_to_nobody(s.ini());
         },
         ini, "belongs to another user", Passwd::Refuses, true},
        {"FolderOwnedByAnotherUser",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             chown_to_nobody(s.folder());
         },
         folder, "belongs to another user", Passwd::Refuses, true},
        {"BaseOwnedByAnotherUser",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             chown_to_nobody(s.config_home());
         },
         base, "belongs to another user", Passwd::Refuses, true},
        {"FileWritableByOthers", planted_with_rights(file_ok | P::others_write, dir_ok, dir_ok), ini,
         "can be changed by other users", Passwd::Repairs},
        {"FileWritableByItsGroup", planted_with_rights(file_ok | P::group_write, dir_ok, dir_ok), ini,
         "can be changed by the members of its group", Passwd::Repairs},
        {"FolderWritableByOthers", planted_with_rights(file_ok, dir_ok | P::others_all, dir_ok), folder,
         "can be changed by other users", Passwd::Repairs},
        {"BaseWritableByOthers", planted_with_rights(file_ok, dir_ok, dir_ok | P::others_all), base,
         "can be changed by other users", Passwd::Repairs},
        // A shared folder such as /tmp: root's, sticky, open to everyone.
        {"BaseIsASharedStickyFolder",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             fs::permissions(s.config_home(), P::all | P::sticky_bit);
         },
         base, "can be changed by other users", Passwd::Refuses, true, true,
         [](const ScratchConfig& s) { change_owner(s.config_home(), 0, 0); }},
    };
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileSettings : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override
    {
        if (GetParam().needs_root && !running_as_root())
            GTEST_SKIP() << "only root can give a file to another account";
        if (GetParam().as_a_user && !ScratchConfig::unprivileged_user_can_run_the_programs())
            GTEST_SKIP() << "the unprivileged account cannot run the test programs from this build folder";
    }

    // The case's settings, owned by the account that will run the programs.
    void set_up(const ScratchConfig& scratch) const
    {
        const HostileCase& c = GetParam();
        c.setup(scratch);
        if (c.as_a_user && running_as_root()) {
            scratch.give_to_nobody();
            if (c.after_handover)
                c.after_handover(scratch);
        }
    }
};

TEST_P(HostileSettings, TheLoginRefusesTheDefaultAndThePlantedHash)
{
    const HostileCase& c = GetParam();
    const ScratchConfig scratch;
    set_up(scratch);
    const std::string expected_start =
        "refused: The stored password in " + scratch.ini().string() + " cannot be used: ";
    for (const std::string& typed : {std::string("quill"), kPlanted}) {
        const ChildResult r = scratch.log_in(typed, scratch.options(), {}, c.as_a_user);
        ASSERT_FALSE(r.timed_out) << "the login did not return";
        ASSERT_TRUE(r.exited(0)) << "status " << r.exit_status << "\n" << r.err;
        EXPECT_EQ(r.out.rfind(expected_start, 0), 0u) << typed << ": " << r.out;
        EXPECT_NE(r.out.find(c.named(scratch).string() + " "), std::string::npos) << "the path is not named: " << r.out;
        EXPECT_NE(r.out.find(c.why), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("until it is mended: "), std::string::npos) << r.out;
        EXPECT_EQ(lines_of(r.out).size(), 1u) << r.out;
    }
}

TEST_P(HostileSettings, TarnPasswdRepairsOrRefusesWithTheFix)
{
    const HostileCase& c = GetParam();
    const ScratchConfig scratch;
    set_up(scratch);
    std::vector<std::string> argv = c.as_a_user ? ScratchConfig::as_an_unprivileged_user() : std::vector<std::string>{};
    argv.push_back(TARN_PASSWD);
    ChildOptions options = scratch.options();
    options.input = "s3cret\n";
    const ChildResult r = run_piped(argv, options);
    ASSERT_FALSE(r.timed_out);
    const auto said = lines_of(r.err);
    ASSERT_EQ(said.size(), 1u) << r.err;
    const ChildResult after = scratch.log_in("s3cret", scratch.options(), {}, c.as_a_user);
    if (c.passwd == Passwd::Repairs) {
        EXPECT_TRUE(r.exited(0)) << r.err;
        EXPECT_NE(said[0].find("password set in"), std::string::npos) << said[0];
        EXPECT_EQ(after.out, "accepted\n")
            << "tarn-passwd said it set the password, but the console says: " << after.out;
        EXPECT_EQ(scratch.log_in(kPlanted, scratch.options(), {}, c.as_a_user).out,
                  "refused: Invalid Password, try again!\n");
        return;
    }
    EXPECT_TRUE(r.exited(1)) << r.err;
    EXPECT_NE(said[0].find(c.named(scratch).string() + " "), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("to mend it, "), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("nothing was changed"), std::string::npos) << said[0];
    EXPECT_NE(after.out, "accepted\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSettings, ::testing::ValuesIn(hostile_cases()),
                         [](const auto& info) { return info.param.name; });

// Where the settings file is looked for when the environment is unusual.
std::string home_of_this_account()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_dir : "";
}

std::string path_with(const ScratchConfig& scratch, ChildOptions how)
{
    const ChildResult r = scratch.log_in("", std::move(how), {"--path"});
    return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
}

// A relative XDG_CONFIG_HOME is ignored, as the base directory rules say: a
// hash planted below the current folder does not open the console, the
// operator's own file in ~/.config does.
TEST(SettingsLocation, ARelativeConfigHomeIsIgnored)
{
    const ScratchConfig scratch;
    fs::create_directories(scratch.root() / "planted/tarn");
    std::ofstream(scratch.root() / "planted/tarn/tarn.ini") << planted_ini();
    fs::create_directories(scratch.root() / ".config/tarn");
    std::ofstream(scratch.root() / ".config/tarn/tarn.ini")
        << "[login]\npassword_hash=\"" + hash_password("s3cret", HashCost::Minimum).value() + "\"\n";
    ChildOptions how = scratch.options();
    how.environment["XDG_CONFIG_HOME"] = "planted";
    how.working_directory = scratch.root().string();
    EXPECT_EQ(path_with(scratch, how), (scratch.root() / ".config/tarn/tarn.ini").string());
    EXPECT_EQ(scratch.log_in(kPlanted, how).out, "refused: Invalid Password, try again!\n");
    EXPECT_EQ(scratch.log_in("quill", how).out, "refused: Invalid Password, try again!\n");
    EXPECT_EQ(scratch.log_in("s3cret", how).out, "accepted\n");
}

// With HOME unset or empty the home folder comes from the user database,
// never from an empty string (which would make it /.config, or a folder
// relative to wherever the console was started).
TEST(SettingsLocation, WithoutHomeTheUserDatabaseSaysWhere)
{
    const ScratchConfig scratch;
    ChildOptions unset = scratch.options();
    unset.unset = {"HOME", "XDG_CONFIG_HOME"};
    unset.environment.clear();
    unset.working_directory = scratch.root().string();
    ChildOptions empty = unset;
    empty.environment["HOME"] = "";
    const std::string expected = home_of_this_account() + "/.config/tarn/tarn.ini";
    EXPECT_EQ(path_with(scratch, unset), expected);
    EXPECT_EQ(path_with(scratch, empty), expected);
}

// An account the user database does not know, with no HOME: no path can be
// built, and every password is refused rather than the default taken.
TEST(SettingsLocation, NoHomeAtAllRefusesEveryPassword)
{
    if (!running_as_root())
        GTEST_SKIP() << "only root can run the login as an account the user database does not know";
    if (!ScratchConfig::unprivileged_user_can_run_the_programs())
        GTEST_SKIP() << "an unprivileged account cannot run the test programs from this build folder";
    const ScratchConfig scratch;
    ChildOptions how = scratch.options();
    how.unset = {"HOME", "XDG_CONFIG_HOME"};
    how.environment.clear();
    how.input = "quill\n";
    const ChildResult r = run_piped(
        {"/usr/bin/setpriv", "--reuid=54321", "--regid=54321", "--clear-groups", "--", TARN_LOGIN_PROBE}, how);
    EXPECT_EQ(r.out.rfind("refused: The stored password cannot be used: HOME is not set", 0), 0u) << r.out << r.err;
    EXPECT_NE(r.out.find("until it is mended: set HOME"), std::string::npos) << r.out;
}

} // namespace
