// Settings set up by a second account on the machine, or by the operator's
// own slips: each tried through the real login. The public default must be
// refused, and so must a hash planted where the operator's should be; the
// log names the place that is wrong, the message box only what is wrong.
// tarn-passwd, run against the same set-up, either repairs it (by writing a
// new file; the new password then opens the console) or refuses with one
// line naming the fix and changes nothing, never "password set" for a file
// the console then refuses, and never a folder it did not create.

#include "app/password_hash.hpp"
#include "scratch_config.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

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
    std::string fix{};       // part of tarn-passwd's refusal
    bool needs_root = false; // to make files another account owns
    bool as_a_user = false;  // rights that root would pass: run as an unprivileged account
    // Run once the tree is the unprivileged account's (as root, as_a_user).
    std::function<void(const ScratchConfig&)> after_handover{};
    ScratchLayout layout{}; // where the configuration folder is
};

// Gives the folder M below the scratch folder to the second account, open
// to all, and lets that account reach it.
void hand_folder_m_to_the_intruder(const ScratchConfig& s, const std::string& m = "m")
{
    fs::permissions(s.root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    change_owner(s.root() / m, ScratchConfig::kIntruder, ScratchConfig::kIntruder);
    fs::permissions(s.root() / m, fs::perms::all);
}

// The settings in m/vcfg, with m the second account's and open to all; when
// RENAMED, that account then renames vcfg within m.
HostileCase in_another_accounts_open_folder(const std::string& name, bool renamed)
{
    return {.name = name,
            .setup = [](const ScratchConfig& s) { s.write_ini(planted_ini()); },
            .named = [](const ScratchConfig& s) { return s.root() / "m"; },
            .why = "belongs to another user",
            .passwd = Passwd::Refuses,
            .fix = "set XDG_CONFIG_HOME",
            .needs_root = true,
            .as_a_user = true,
            .after_handover =
                [renamed](const ScratchConfig& s) {
                    hand_folder_m_to_the_intruder(s);
                    if (renamed)
                        ScratchConfig::as_the_intruder(
                            {"/bin/mv", (s.root() / "m/vcfg").string(), (s.root() / "m/x").string()});
                },
            .layout = {.config = "m/vcfg", .from_home = false}};
}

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
         folder, "is not a folder", Passwd::Refuses, "move "},
        {"FolderIsALinkLoop",
         [](const ScratchConfig& s) {
             fs::create_directories(s.config_home());
             fs::create_symlink(s.config_home() / "loop", s.folder());
             fs::create_symlink(s.folder(), s.config_home() / "loop");
         },
         folder, "is a symbolic link", Passwd::Refuses, "move "},
        {"BaseIsALinkToAFile",
         [](const ScratchConfig& s) {
             std::ofstream(s.root() / "plain") << "x\n";
             fs::create_symlink(s.root() / "plain", s.config_home());
         },
         base, "is not a folder", Passwd::Refuses, "move "},
        {"FolderWithoutSearchRights", planted_with_rights(file_ok, P::owner_read | P::owner_write, dir_ok), ini,
         "cannot be reached (permission denied)", Passwd::Refuses, "give yourself back the right to search ", false,
         true},
        {"FileOwnedByAnotherUser",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             chown_to_nobody(s.ini());
         },
         ini, "belongs to another user", Passwd::Refuses, "move it aside (mv ", true},
        {"FolderOwnedByAnotherUser",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             chown_to_nobody(s.folder());
         },
         folder, "belongs to another user", Passwd::Refuses, "move it aside (mv ", true},
        {"BaseOwnedByAnotherUser",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             chown_to_nobody(s.config_home());
         },
         base, "belongs to another user", Passwd::Refuses, "set XDG_CONFIG_HOME", true},
        {"FileWritableByOthers", planted_with_rights(file_ok | P::others_write, dir_ok, dir_ok), ini,
         "can be changed by other users", Passwd::Repairs},
        {"FileWritableByItsGroup", planted_with_rights(file_ok | P::group_write, dir_ok, dir_ok), ini,
         "can be changed by the members of its group", Passwd::Repairs},
        // Folders tarn-passwd did not create are never changed: it names the
        // command instead.
        {"FolderWritableByOthers", planted_with_rights(file_ok, dir_ok | P::others_all, dir_ok), folder,
         "can be changed by other users", Passwd::Refuses, "chmod 700 "},
        {"BaseWritableByOthers", planted_with_rights(file_ok, dir_ok, dir_ok | P::others_all), base,
         "can be changed by other users", Passwd::Refuses, "chmod go-w "},
        {"BaseWritableByItsGroup", planted_with_rights(file_ok, dir_ok, dir_ok | P::group_write), base,
         "can be changed by the members of its group", Passwd::Refuses, "chmod go-w "},
        // A shared folder such as /tmp: root's, sticky, open to everyone;
        // for an ordinary account, and for root, whose own it is.
        {"BaseIsASharedStickyFolder",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             fs::permissions(s.config_home(), P::all | P::sticky_bit);
         },
         base, "can be changed by other users", Passwd::Refuses, "set XDG_CONFIG_HOME", true, true,
         [](const ScratchConfig& s) { change_owner(s.config_home(), 0, 0); }},
        // Every folder from "/" down to the configuration folder, the home
        // folder and those above XDG_CONFIG_HOME included, is judged: an
        // emptied folder that another account could have emptied never
        // means the default.
        // The operator set a password with tarn-passwd; the home folder was
        // then opened to all, and the second account moved .config away.
        {.name = "HomeOpenToOthersAndConfigMovedAway",
         .setup = [](const ScratchConfig&) {},
         .named = [](const ScratchConfig& s) { return s.root(); },
         .why = "can be changed by other users",
         .passwd = Passwd::Refuses,
         .fix = "chmod go-w ",
         .needs_root = true,
         .as_a_user = true,
         .after_handover =
             [](const ScratchConfig& s) {
                 s.set_password_as_a_user("S3cret");
                 fs::permissions(s.root(), P::all);
                 ScratchConfig::as_the_intruder(
                     {"/bin/mv", s.config_home().string(), s.config_home().string() + ".gone"});
             },
         .layout = {.config = ".config", .from_home = true}},
        // XDG_CONFIG_HOME in a folder of the second account's, open to all
        // (the operator's settings were written there before this was
        // judged); then the second account renames it away.
        in_another_accounts_open_folder("ConfigHomeInAnotherAccountsOpenFolder", false),
        in_another_accounts_open_folder("ConfigHomeInAnotherAccountsOpenFolderRenamed", true),
        // The same folder of the second account's in a folder shared like
        // /tmp, moved away whole: a name missing from a shared folder may
        // have been anyone's. tarn-passwd makes it anew, the operator's.
        {.name = "ConfigHomeInASharedFolderMovedAway",
         .setup = [](const ScratchConfig& s) { s.write_ini(planted_ini()); },
         .named = [](const ScratchConfig& s) { return s.root() / "shared/m"; },
         .why = "is not there, in a folder shared with other users",
         .passwd = Passwd::Repairs,
         .fix = {},
         .needs_root = true,
         .as_a_user = true,
         .after_handover =
             [](const ScratchConfig& s) {
                 change_owner(s.root() / "shared", 0, 0);
                 fs::permissions(s.root() / "shared", P::all | P::sticky_bit);
                 hand_folder_m_to_the_intruder(s, "shared/m");
                 ScratchConfig::as_the_intruder(
                     {"/bin/mv", (s.root() / "shared/m").string(), (s.root() / "shared/elsewhere").string()});
             },
         .layout = {.config = "shared/m/vcfg", .from_home = false}},
        // A folder of root's on the way that the operator cannot search: no
        // chmod of theirs mends it.
        {.name = "FolderAboveThatOnlyRootCanSearch",
         .setup = [](const ScratchConfig& s) { s.write_ini(planted_ini()); },
         .named = base,
         .why = "cannot be reached (permission denied)",
         .passwd = Passwd::Refuses,
         .fix = "set XDG_CONFIG_HOME",
         .needs_root = true,
         .as_a_user = true,
         .after_handover =
             [](const ScratchConfig& s) {
                 change_owner(s.root() / "closed", 0, 0);
                 fs::permissions(s.root() / "closed", P::owner_all);
             },
         .layout = {.config = "closed/config", .from_home = false}},
        {"BaseIsRootsOwnSharedStickyFolder",
         [](const ScratchConfig& s) {
             s.write_ini(planted_ini());
             fs::permissions(s.config_home(), P::all | P::sticky_bit);
         },
         base, "can be changed by other users", Passwd::Refuses, "set XDG_CONFIG_HOME", true},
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
    const ScratchConfig scratch(c.layout);
    set_up(scratch);
    for (const std::string& typed : {std::string("quill"), kPlanted}) {
        const ChildResult r = scratch.log_in(typed, scratch.options(), {}, c.as_a_user);
        ASSERT_FALSE(r.timed_out) << "the login did not return";
        ASSERT_TRUE(r.exited(0)) << "status " << r.exit_status << "\n" << r.err;
        const std::string log = expect_refused(r, scratch.ini().string(), c.why);
        EXPECT_NE(log.find(c.named(scratch).string() + " "), std::string::npos) << "the path is not named: " << log;
        EXPECT_NE(log.find("until it is mended: "), std::string::npos) << log;
    }
}

// The rights of every place on the way, to show that a refusal changed none.
std::map<std::string, unsigned> modes_on_the_way(const ScratchConfig& scratch)
{
    std::map<std::string, unsigned> out;
    for (const fs::path& p : {scratch.config_home(), scratch.folder(), scratch.ini()}) {
        struct stat st {};
        out[p.string()] = ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0u;
    }
    return out;
}

TEST_P(HostileSettings, TarnPasswdRepairsOrRefusesWithTheFix)
{
    const HostileCase& c = GetParam();
    const ScratchConfig scratch(c.layout);
    set_up(scratch);
    std::vector<std::string> argv = c.as_a_user ? ScratchConfig::as_an_unprivileged_user() : std::vector<std::string>{};
    argv.push_back(TARN_PASSWD);
    ChildOptions options = scratch.options();
    options.input = "s3cret\n";
    const auto snapshot = scratch.snapshot();
    const auto modes = modes_on_the_way(scratch);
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
    EXPECT_NE(said[0].find("to mend it, " + c.fix), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("nothing was changed"), std::string::npos) << said[0];
    EXPECT_NE(after.out, "accepted\n");
    EXPECT_EQ(modes_on_the_way(scratch), modes) << "a refusal changed the rights of a folder or file";
    EXPECT_EQ(scratch.snapshot(), snapshot) << "a refusal changed the settings folder";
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
    const std::string log = expect_refused(r, "", "HOME is not set");
    EXPECT_NE(log.find("until it is mended: set HOME"), std::string::npos) << log;
}

// Another account's .config swapped in and out of the home folder (an
// atomic exchange, in a tight loop) while the login reads the settings, so
// that what was checked and what is read could be two different files.
// With the home folder closed to others only root or the operator's own
// account can do that (here root does, as the other account would): every
// read gives the operator's own hash or a refusal, never the other
// account's hash, and never a wait on its pipe. With the home folder open
// to others, as it must be for another account to swap anything, every read
// is refused for the home folder itself.
struct SwapCase {
    std::string name;
    bool pipe;      // the other account's file is a pipe with no writer
    bool home_open; // the home folder is writable by everyone
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class SwappedConfig : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwappedConfig, NoReadEverGetsTheOtherAccountsFile)
{
    if (!running_as_root())
        GTEST_SKIP() << "only root can set up files of two other accounts";
    if (!ScratchConfig::unprivileged_user_can_run_the_programs())
        GTEST_SKIP() << "the unprivileged account cannot run the test programs from this build folder";
    constexpr uid_t kIntruder = ScratchConfig::kIntruder;
    const ScratchConfig scratch;
    const fs::path home = scratch.root() / "home";
    const std::string own = hash_password("s3cret", HashCost::Minimum).value();
    fs::create_directories(home / ".config/tarn");
    std::ofstream(home / ".config/tarn/tarn.ini") << "[login]\npassword_hash=\"" + own + "\"\n";
    scratch.give_to_nobody();
    fs::permissions(home, GetParam().home_open ? fs::perms::all : fs::perms::owner_all);
    const fs::path other = home / ".other";
    fs::create_directories(other / "tarn");
    if (GetParam().pipe) {
        ASSERT_EQ(::mkfifo((other / "tarn/tarn.ini").c_str(), 0644), 0);
    } else {
        std::ofstream(other / "tarn/tarn.ini") << planted_ini();
        // Unlike the operator's file in time, whatever a reader caches.
        fs::last_write_time(other / "tarn/tarn.ini", fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    for (const fs::path& p : {other, other / "tarn", other / "tarn/tarn.ini"})
        change_owner(p, kIntruder, kIntruder);

    std::atomic<bool> done{false};
    std::atomic<long> swaps{0};
    std::thread intruder([&] {
        const std::string a = (home / ".config").string(), b = other.string();
        while (!done)
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    ChildOptions how = scratch.options();
    how.environment = {{"HOME", home.string()}};
    how.unset = {"XDG_CONFIG_HOME"};
    std::vector<std::string> argv = ScratchConfig::as_an_unprivileged_user();
    argv.insert(argv.end(), {TARN_LOGIN_PROBE, "--reads", "20000"});
    const ChildResult r = run_piped(argv, how);
    done = true;
    intruder.join();
    ASSERT_FALSE(r.timed_out) << "the settings reader waits on the other account's file";
    ASSERT_TRUE(r.exited(0)) << r.err;

    long own_reads = 0, refusals = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        long count = 0;
        std::string outcome;
        fields >> count;
        std::getline(fields >> std::ws, outcome);
        if (outcome == "hash " + own)
            own_reads += count;
        else if (outcome == (GetParam().home_open ? "refused: the home folder can be changed by other users"
                                                  : "refused: the configuration folder belongs to another user"))
            refusals += count;
        else
            ADD_FAILURE() << count << " reads gave: " << outcome;
    }
    EXPECT_GT(swaps.load(), 0);
    if (GetParam().home_open) {
        EXPECT_EQ(own_reads, 0) << r.out;
        EXPECT_EQ(refusals, 20000) << r.out;
    } else {
        // Both trees were seen, so the exchange did run during the reads.
        EXPECT_GT(own_reads, 0) << r.out;
        EXPECT_GT(refusals, 0) << r.out;
    }
    std::printf("%ld swaps; %ld reads gave the operator's hash, %ld a refusal\n", swaps.load(), own_reads, refusals);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedConfig,
                         ::testing::Values(SwapCase{"PlantedHash", false, false},
                                           SwapCase{"PipeWithoutAWriter", true, false},
                                           SwapCase{"PlantedHashInAnOpenHome", false, true},
                                           SwapCase{"PipeWithoutAWriterInAnOpenHome", true, true}),
                         [](const auto& info) { return info.param.name; });

// The system's own shared folder as the base, for an ordinary account: the
// login refuses, and tarn-passwd refuses without touching /tmp.
TEST(SharedBase, TheSystemsTmpIsNeverABase)
{
    struct stat before {};
    if (::stat("/tmp", &before) != 0 || before.st_uid != 0 || (before.st_mode & 07777) != 01777)
        GTEST_SKIP() << "/tmp is not root's shared sticky folder here";
    if (!ScratchConfig::unprivileged_user_can_run_the_programs())
        GTEST_SKIP() << "the unprivileged account cannot run the test programs from this build folder";
    const bool had_folder = fs::exists("/tmp/tarn");
    const ScratchConfig scratch;
    ChildOptions how = scratch.options();
    how.environment["XDG_CONFIG_HOME"] = "/tmp";
    const std::string log =
        expect_refused(scratch.log_in("quill", how, {}, true), "/tmp/tarn/tarn.ini", "can be changed by other users");
    EXPECT_NE(log.find("/tmp can be changed"), std::string::npos) << log;

    std::vector<std::string> argv = ScratchConfig::as_an_unprivileged_user();
    argv.push_back(TARN_PASSWD);
    how.input = "s3cret\n";
    const ChildResult r = run_piped(argv, how);
    EXPECT_TRUE(r.exited(1)) << r.err;
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("/tmp can be changed by other users"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("to mend it, set XDG_CONFIG_HOME"), std::string::npos) << r.err;
    struct stat after {};
    ASSERT_EQ(::stat("/tmp", &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (!had_folder) {
        EXPECT_FALSE(fs::exists("/tmp/tarn"));
    }
}

// ~/.config as a link is not followed (links on the way are never
// followed); the refusal names the way out, XDG_CONFIG_HOME, whose own path
// may be a link, taken once.
TEST(SettingsLocation, AConfigFolderThatIsALinkIsRefusedWithTheWayOut)
{
    const ScratchConfig scratch;
    fs::create_directories(scratch.root() / "dotfiles/tarn");
    std::ofstream(scratch.root() / "dotfiles/tarn/tarn.ini")
        << "[login]\npassword_hash=\"" + hash_password("s3cret", HashCost::Minimum).value() + "\"\n";
    fs::create_symlink(scratch.root() / "dotfiles", scratch.root() / ".config");
    ChildOptions how = scratch.options();
    how.environment.erase("XDG_CONFIG_HOME");
    how.unset = {"XDG_CONFIG_HOME"};
    const ChildResult r = scratch.log_in("s3cret", how);
    const std::string log =
        expect_refused(r, (scratch.root() / ".config/tarn/tarn.ini").string(), "is a symbolic link");
    EXPECT_NE(log.find("set XDG_CONFIG_HOME to the folder it leads to"), std::string::npos) << log;
    how.environment["XDG_CONFIG_HOME"] = (scratch.root() / ".config").string();
    how.unset.clear();
    EXPECT_EQ(scratch.log_in("s3cret", how).out, "accepted\n");
}

} // namespace
