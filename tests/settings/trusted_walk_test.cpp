// The trusted walk in process: the rules of trust as a table of places,
// owners and rights, then the walk itself over real folders, each judged as
// it is opened, with and without creating what is missing.

#include "app/trusted_walk.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace tarn;
using namespace tarn::testing;
namespace fs = std::filesystem;

namespace {

// The uids are plain numbers handed to judge(), so no such accounts need to exist. The table below
// spells kOther out as "(uid 1001)", so a new value here has to be carried into those texts.
constexpr uid_t kUser = 1000;
constexpr uid_t kOther = 1001;

// One call of judge() and the verdict it must give. The rows fill the fields by position, so a new
// field belongs at the end with a default; user stands last because a single row,
// FolderOfRootForRoot, judges for someone other than kUser.
struct JudgeCase {
    std::string name;
    Place place;
    mode_t mode;
    uid_t owner;
    Trust trust;
    std::string says{}; // part of the detail
    std::string fix{};  // part of the fix
    uid_t user = kUser;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of JudgeCase.
void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.name; }

class Judge : public ::testing::TestWithParam<JudgeCase> {};

// Feeds judge() made-up mode bits and owners, so owners such as root or a stranger can be tried
// from any account and nothing touches the disk. A trusted place must come without an error; any
// other verdict must bring one whose detail, fix and brief are checked in turn.
TEST_P(Judge, TrustsOnlyWhatTheUserAloneCanChange)
{
    const JudgeCase& c = GetParam();
    const std::string path = "/place/of/it";
    const Verdict v = judge(c.mode, c.owner, c.place, path, c.user);
    EXPECT_EQ(v.trust, c.trust);
    // The branch follows the expected verdict, not the returned one, so a wrong verdict cannot
    // choose the easier set of checks.
    if (c.trust == Trust::Trusted) {
        EXPECT_FALSE(v.error) << v.error->detail;
        return;
    }
    // An ASSERT, because the checks below dereference the error: without one the case must stop
    // here. OwnButOpen rows come this way too, since that verdict also has to explain itself.
    ASSERT_TRUE(v.error);
    EXPECT_NE(v.error->detail.find(c.says), std::string::npos) << v.error->detail;
    EXPECT_NE(v.error->fix.find(c.fix), std::string::npos) << v.error->fix;
    // The brief is for whoever stands at the login: what, never where or whose.
    EXPECT_NE(v.error->brief, "");
    EXPECT_EQ(v.error->brief.find(path), std::string::npos) << v.error->brief;
    // The parenthesis is part of the search because details write the owner as "(uid 1001)". For
    // root the search is for "0)", which a digit 0 elsewhere in the brief does not match.
    EXPECT_EQ(v.error->brief.find(std::to_string(c.owner) + ")"), std::string::npos) << v.error->brief;
    // A file's detail may say just "it can be changed by other users", without the path, so the
    // path is required of folders and links alone.
    if (c.place != Place::File) {
        EXPECT_NE(v.error->detail.find(path), std::string::npos) << v.error->detail;
    }
}

// Each mode is a file type joined to permission bits, and the last octal digits decide who else
// can write: 0775 opens a folder to its group (020), while 0703 and 0757 open it to others (002).
// Where both bits are set, as in 0777, the expected text speaks of other users. The owner
// outweighs the bits: a file of kOther's with 0666 is Untrusted, not OwnButOpen.
const JudgeCase kJudgements[] = {
    // Every folder from "/" down to the configuration folder may be root's
    // or the user's, closed to others; root's sticky folders (such as /tmp)
    // are the one exception, above the configuration folder.
    {"AboveOfRoot", Place::Above, S_IFDIR | 0755, 0, Trust::Trusted},
    {"AboveOfTheUser", Place::Above, S_IFDIR | 0700, kUser, Trust::Trusted},
    {"AboveSharedByRoot", Place::Above, S_IFDIR | 01777, 0, Trust::Trusted},
    {"AboveOfAnother", Place::Above, S_IFDIR | 0755, kOther, Trust::Untrusted, "belongs to another user (uid 1001)",
     "set XDG_CONFIG_HOME"},
    {"AboveSharedByAnother", Place::Above, S_IFDIR | 01777, kOther, Trust::Untrusted,
     "the folder /place/of/it belongs to another user", "set XDG_CONFIG_HOME"},
    {"AboveSharedByTheUser", Place::Above, S_IFDIR | 01777, kUser, Trust::Untrusted, "can be changed by other users",
     "chmod go-w /place/of/it, then set a new password"},
    {"AboveOfTheUserOpenToOthers", Place::Above, S_IFDIR | 0777, kUser, Trust::Untrusted,
     "can be changed by other users", "chmod go-w /place/of/it"},
    {"AboveOfRootOpenToItsGroup", Place::Above, S_IFDIR | 0775, 0, Trust::Untrusted,
     "can be changed by the members of its group", "set XDG_CONFIG_HOME"},
    {"AboveIsAFile", Place::Above, S_IFREG | 0644, 0, Trust::Untrusted, "is not a folder", "move "},
    {"LinkOfRoot", Place::Link, S_IFLNK | 0777, 0, Trust::Trusted},
    {"LinkOfTheUser", Place::Link, S_IFLNK | 0777, kUser, Trust::Trusted},
    {"LinkOfAnother", Place::Link, S_IFLNK | 0777, kOther, Trust::Untrusted,
     "the symbolic link /place/of/it belongs to another user (uid 1001)", "set XDG_CONFIG_HOME"},
    {"HomeOfTheUser", Place::Home, S_IFDIR | 0755, kUser, Trust::Trusted},
    {"HomeOfRoot", Place::Home, S_IFDIR | 0700, 0, Trust::Trusted},
    {"HomeSharedByRoot", Place::Home, S_IFDIR | 01777, 0, Trust::Trusted},
    {"HomeOpenToOthers", Place::Home, S_IFDIR | 0777, kUser, Trust::Untrusted,
     "the home folder /place/of/it can be changed by other users",
     "chmod go-w /place/of/it, then set a new password with tarn-passwd"},
    {"HomeOpenToItsGroup", Place::Home, S_IFDIR | 0770, kUser, Trust::Untrusted,
     "can be changed by the members of its group", "chmod go-w /place/of/it"},
    {"HomeOfAnother", Place::Home, S_IFDIR | 0700, kOther, Trust::Untrusted, "belongs to another user (uid 1001)",
     "set HOME to your own home folder"},
    {"HomeIsALink", Place::Home, S_IFLNK | 0777, kUser, Trust::Untrusted, "is a symbolic link", "move "},
    {"HomeIsAFile", Place::Home, S_IFREG | 0644, kUser, Trust::Untrusted, "is not a folder", "move "},
    {"BaseOfTheUser", Place::Base, S_IFDIR | 0700, kUser, Trust::Trusted},
    {"BaseOfRoot", Place::Base, S_IFDIR | 0755, 0, Trust::Trusted},
    {"BaseOfAnother", Place::Base, S_IFDIR | 0755, kOther, Trust::Untrusted, "belongs to another user (uid 1001)",
     "set XDG_CONFIG_HOME"},
    {"BaseIsALink", Place::Base, S_IFLNK | 0777, kUser, Trust::Untrusted, "is a symbolic link",
     "set XDG_CONFIG_HOME to the folder it leads to"},
    {"BaseWritableByItsGroup", Place::Base, S_IFDIR | 0770, kUser, Trust::Untrusted,
     "can be changed by the members of its group", "chmod go-w /place/of/it"},
    {"BaseWritableByOthers", Place::Base, S_IFDIR | 0703, kUser, Trust::Untrusted, "can be changed by other users",
     "chmod go-w /place/of/it"},
    {"BaseOfRootWritableByOthers", Place::Base, S_IFDIR | 0757, 0, Trust::Untrusted, "can be changed by other users",
     "set XDG_CONFIG_HOME"},
    {"BaseSharedLikeTmp", Place::Base, S_IFDIR | 01777, 0, Trust::Untrusted, "(it is shared, like /tmp)",
     "set XDG_CONFIG_HOME"},
    {"BaseSharedAndTheUsersOwn", Place::Base, S_IFDIR | 01777, kUser, Trust::Untrusted, "(it is shared, like /tmp)",
     "set XDG_CONFIG_HOME"},
    {"FolderOfTheUser", Place::Folder, S_IFDIR | 0700, kUser, Trust::Trusted},
    {"FolderReadableByAll", Place::Folder, S_IFDIR | 0755, kUser, Trust::Trusted},
    {"FolderOfRoot", Place::Folder, S_IFDIR | 0700, 0, Trust::Untrusted, "belongs to another user (uid 0)",
     "move it aside (mv /place/of/it /place/of/it.untrusted)"},
    {"FolderOfRootForRoot", Place::Folder, S_IFDIR | 0700, 0, Trust::Trusted, {}, {}, 0},
    {"FolderWritableByOthers", Place::Folder, S_IFDIR | 0777, kUser, Trust::Untrusted, "can be changed by other users",
     "chmod 700 /place/of/it"},
    {"FolderIsAFile", Place::Folder, S_IFREG | 0600, kUser, Trust::Untrusted, "is not a folder",
     "move /place/of/it aside or remove it"},
    {"FolderIsALink", Place::Folder, S_IFLNK | 0777, kUser, Trust::Untrusted, "is a symbolic link",
     "move /place/of/it aside"},
    {"FileOfTheUser", Place::File, S_IFREG | 0600, kUser, Trust::Trusted},
    {"FileReadableByAll", Place::File, S_IFREG | 0644, kUser, Trust::Trusted},
    {"FileWritableByOthers", Place::File, S_IFREG | 0602, kUser, Trust::OwnButOpen, "it can be changed by other users",
     "chmod 600 /place/of/it (tarn-passwd does so"},
    {"FileWritableByItsGroup", Place::File, S_IFREG | 0660, kUser, Trust::OwnButOpen,
     "can be changed by the members of its group", "chmod 600 "},
    {"FileOfAnother", Place::File, S_IFREG | 0600, kOther, Trust::Untrusted, "belongs to another user",
     "move it aside (mv "},
    {"FileOfAnotherWritableByAll", Place::File, S_IFREG | 0666, kOther, Trust::Untrusted, "belongs to another user",
     "move it aside (mv "},
    {"FileIsAFolder", Place::File, S_IFDIR | 0700, kUser, Trust::Untrusted, "is not a regular file", "move "},
    {"FileIsAPipe", Place::File, S_IFIFO | 0600, kUser, Trust::Untrusted, "is not a regular file", "move "},
    {"FileIsALink", Place::File, S_IFLNK | 0777, kUser, Trust::Untrusted, "is a symbolic link, not a regular file",
     "move "},
};

// The row's name becomes the end of the test's name, so names must be unique within the table and
// made of letters, digits and underscores; GoogleTest stops the program otherwise.
INSTANTIATE_TEST_SUITE_P(Cases, Judge, ::testing::ValuesIn(kJudgements),
                         [](const auto& info) { return info.param.name; });

// The walk over real folders: the case's tree below a private folder, with
// the start of the walk (XDG_CONFIG_HOME, or HOME) at a path of the case's
// below it.
struct Tree {
    // The walk starts at "/", so the folders above this one are judged as well. A usual /tmp
    // passes as root's sticky folder, and mkdtemp makes the private folder itself with mode 0700.
    fs::path root;
    // Has to be a relative path: joined with an absolute one, root / start would drop the root and
    // leave the private folder.
    std::string start = "config";
    bool from_home = false;
    fs::path home() const { return root / start; }
    // With from_home and a start of "home", the base is root/home/.config and the settings folder
    // root/home/.config/tarn. Without it the start is itself the base, so "up/config" gives
    // root/up/config/tarn.
    fs::path base() const { return from_home ? home() / ".config" : root / start; }
    fs::path folder() const { return base() / "tarn"; }
    fs::path file() const { return folder() / "tarn.ini"; }
    SettingsLocation location() const
    {
        // XDG_CONFIG_HOME is left unset here, so that the location has to come from HOME.
        if (from_home)
            return locate_settings(
                {.xdg_config_home = std::nullopt, .home = home().string(), .home_in_user_database = {}});
        // HOME is set as well, to a path no case creates, so a location wrongly taken from it
        // would not lead to the case's folders.
        return locate_settings({.xdg_config_home = base().string(), .home = "/nowhere", .home_in_user_database = {}});
    }
};

// Reads the permission bits with the sticky, setuid and setgid bits, of a link itself rather than
// its target. Something missing gives 0, which can never equal the 0700 expected of a created
// folder, so a folder that was not made fails that check.
unsigned mode_of(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777u : 0u;
}

// Whether something is at a path, a link loop or a dangling link counting
// as nothing.
bool exists_here(const fs::path& p)
{
    // The overload with an error code is needed because the other one throws on a link loop, which
    // would end LinkLoopAboveTheStart before the walk began.
    std::error_code ec;
    return fs::exists(p, ec);
}

enum class Owner { Me, Another };

// One tree, one walk over it and the result expected. Rows that name their fields must keep the
// order of this declaration, as designated initializers require; a field moved here breaks them.
struct WalkCase {
    std::string name;
    std::function<void(const Tree&)> setup;
    Create create;
    Reached reached;
    // Compared for Refused rows alone; on a row that expects Absent or Trusted it would have no
    // effect.
    std::string says{};       // part of the detail, when refused
    Owner walker = Owner::Me; // the user the walk judges for
    // Not the same as Create::Yes: a walk that may create but is refused, or finds everything in
    // place, leaves this false and must then leave the base as it was.
    bool creates_folders = false;
    std::string start = "config"; // below the case's folder
    bool from_home = false;       // the start is HOME, not XDG_CONFIG_HOME
    bool needs_root = false;      // to make folders of root's or of another account
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class Walk : public ::testing::TestWithParam<WalkCase> {};

// Builds the tree, notes what is missing and the base's mode, walks, then compares. The notes must
// be taken before the walk, since afterwards a folder it created looks like one that was there.
TEST_P(Walk, OpensTheSettingsFolderOrSaysWhy)
{
    const WalkCase& c = GetParam();
    if (c.needs_root && ::geteuid() != 0)
        GTEST_SKIP() << "only root can make folders of root's or of another account";
    const TempFolder temp;
    const Tree tree{.root = temp.path(), .start = c.start, .from_home = c.from_home};
    c.setup(tree);
    // The folders from the case's own down to the settings folder that the
    // walk would have to create.
    std::vector<fs::path> missing_before;
    // Climbs from the settings folder to the private folder, leaving the latter out. For
    // "a/b/config" in an empty tree it collects tarn, config, b and a, so all four must end up
    // with mode 0700. In a shared folder made by the setup it collects just config and tarn, and
    // the shared folder is not expected to be 0700.
    for (fs::path p = tree.folder(); p != tree.root; p = p.parent_path())
        if (!exists_here(p))
            missing_before.push_back(p);
    const bool had_base = exists_here(tree.base());
    const unsigned base_mode = mode_of(tree.base());
    // Judging for the next uid makes the case's own folders a stranger's without changing any
    // owner. Run as uid 1000, the walk judges for 1001 and the private folder is already refused.
    // Run as root, it judges for uid 1, to whom root's folders above are acceptable, and the
    // refusal comes at the settings folder, which must be the user's own.
    const uid_t user = c.walker == Owner::Me ? ::geteuid() : ::geteuid() + 1;
    const Opened o = open_settings_folder(tree.location(), c.create, user);
    EXPECT_EQ(o.reached, c.reached) << (o.error ? o.error->detail : "");
    if (c.reached == Reached::Refused) {
        ASSERT_TRUE(o.error);
        EXPECT_NE(o.error->detail.find(c.says), std::string::npos) << o.error->detail;
        // A refusal must not hand out a descriptor, or a caller could go on to use the folder it
        // was refused.
        EXPECT_FALSE(o.fd);
    }
    if (c.reached == Reached::Trusted) {
        ASSERT_TRUE(o.fd);
        struct stat opened {};
        struct stat there {};
        ASSERT_EQ(::fstat(o.fd.get(), &opened), 0);
        // stat follows links, so where a link leads to the folder, as in BaseIsALinkToAFolder,
        // both sides describe real/tarn and the inode numbers can be compared.
        ASSERT_EQ(::stat(tree.folder().c_str(), &there), 0);
        EXPECT_EQ(opened.st_ino, there.st_ino) << "the descriptor is not the settings folder";
    }
    if (c.creates_folders) {
        for (const fs::path& p : missing_before)
            EXPECT_EQ(mode_of(p), 0700u) << p;
        EXPECT_EQ(mode_of(tree.folder()), 0700u);
    } else if (had_base) {
        // Also holds for Create::Yes: permission to create missing folders is not permission to
        // alter existing ones.
        EXPECT_EQ(mode_of(tree.base()), base_mode) << "the walk changed a folder it did not create";
    } else {
        // A dangling link counts as a missing base, so this also notices a walk that creates the
        // folder such a link points to.
        EXPECT_FALSE(exists_here(tree.base())) << "the walk created a folder";
    }
}

void nothing(const Tree&) {}
// Creates the whole path, with the folders above the base. The modes are 0777 less the umask, so
// rows that expect Trusted rely on a umask that removes write rights for group and others, as 022
// does by giving 0755.
void both_folders(const Tree& t) { fs::create_directories(t.folder()); }

// A text such as "/up can be changed by other users" starts with the end of a path: it pins down
// which folder was refused, while the private folder's name before it differs from run to run.
const WalkCase kWalks[] = {
    {"NothingThere", nothing, Create::No, Reached::Absent},
    {"NoSettingsFolder", [](const Tree& t) { fs::create_directories(t.base()); }, Create::No, Reached::Absent},
    {"BothFolders", both_folders, Create::No, Reached::Trusted},
    {.name = "NothingThereCreated",
     .setup = nothing,
     .create = Create::Yes,
     .reached = Reached::Trusted,
     .creates_folders = true},
    {"ExistingFoldersKeptAsTheyAre",
     [](const Tree& t) {
         fs::create_directories(t.folder());
         // These rights add up to 0755, which is trusted yet differs from the 0700 of a created
         // folder, so a walk that reset the mode would be caught.
         fs::permissions(t.base(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                                       fs::perms::group_exec | fs::perms::others_exec);
     },
     Create::Yes, Reached::Trusted},
    {"BaseIsALinkToAFolder",
     [](const Tree& t) {
         fs::create_directories(t.root / "real/tarn");
         // A link standing at XDG_CONFIG_HOME is followed, and the folder it leads to has to pass.
         // The same link at .config in the home folder is refused, as ConfigFolderInHomeIsALink
         // shows.
         fs::create_symlink(t.root / "real", t.base());
     },
     Create::No, Reached::Trusted},
    {"BaseIsALinkToAFile",
     [](const Tree& t) {
         std::ofstream(t.root / "plain") << "x\n";
         fs::create_symlink(t.root / "plain", t.base());
     },
     Create::Yes, Reached::Refused, "is not a folder"},
    {"SettingsFolderIsAFile",
     [](const Tree& t) {
         fs::create_directories(t.base());
         std::ofstream(t.folder()) << "x\n";
     },
     Create::Yes, Reached::Refused, "the settings folder " /* path follows */},
    {"SettingsFolderIsALink",
     [](const Tree& t) {
         fs::create_directories(t.root / "real");
         fs::create_directories(t.base());
         // The target is a real folder of the same user; the link alone is the reason for the
         // refusal, unlike a link at the base.
         fs::create_symlink(t.root / "real", t.folder());
     },
     Create::No, Reached::Refused, "is a symbolic link"},
    {"SettingsFolderIsADanglingLink",
     [](const Tree& t) {
         fs::create_directories(t.base());
         // Refused rather than Absent: the link itself is found in the place of the settings
         // folder, even though following it leads nowhere.
         fs::create_symlink(t.root / "gone", t.folder());
     },
     Create::No, Reached::Refused, "is a symbolic link"},
    {"SettingsFolderWritableByOthers",
     [](const Tree& t) {
         fs::create_directories(t.folder());
         fs::permissions(t.folder(), fs::perms::all);
     },
     Create::Yes, Reached::Refused, "can be changed by other users"},
    // Above the start: every folder from "/" down is judged, and what is
    // missing means nothing only where no one else could have moved it.
    {.name = "FolderAboveOpenToOthers",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.folder());
             // Sets 0777 without the sticky bit, after the folders below exist. Those keep
             // acceptable modes, so "up" is the one reason to refuse.
             fs::permissions(t.root / "up", fs::perms::all);
         },
     .create = Create::Yes,
     .reached = Reached::Refused,
     .says = "/up can be changed by other users",
     .start = "up/config"},
    {.name = "BaseMovedOutOfAnOpenFolderAbove",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.root / "up");
             fs::permissions(t.root / "up", fs::perms::all);
         },
     .create = Create::No,
     .reached = Reached::Refused,
     .says = "/up can be changed by other users",
     .start = "up/config"},
    {.name = "FolderAboveOfAnotherAccount",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.folder());
             // The uid needs no entry in the user database, since lchown takes any number. The
             // folders below "up" stay root's, so the refusal has to come from "up" itself.
             change_owner(t.root / "up", 54321, 54321);
         },
     .create = Create::Yes,
     .reached = Reached::Refused,
     .says = "/up belongs to another user (uid 54321)",
     .start = "up/config",
     .needs_root = true},
    {.name = "SharedFolderOfRootsAbove",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.folder());
             // Mode 01777. The folder must be root's to be accepted, which is why the case needs
             // root: the same mode on a user's own folder is refused, as AboveSharedByTheUser
             // expects.
             fs::permissions(t.root / "shared", fs::perms::all | fs::perms::sticky_bit);
         },
     .create = Create::No,
     .reached = Reached::Trusted,
     .start = "shared/config",
     .needs_root = true},
    {.name = "BaseMissingFromASharedFolder",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.root / "shared");
             // The next row has the same tree and differs in Create::Yes. Without it a missing
             // base in a shared folder is refused, whereas FolderAboveMissing, where nothing is
             // shared, gives Absent; with it the walk makes the folder itself and can trust it.
             fs::permissions(t.root / "shared", fs::perms::all | fs::perms::sticky_bit);
         },
     .create = Create::No,
     .reached = Reached::Refused,
     .says = "/shared/config is not there, in a folder shared with other users",
     .start = "shared/config",
     .needs_root = true},
    {.name = "BaseCreatedInASharedFolder",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.root / "shared");
             fs::permissions(t.root / "shared", fs::perms::all | fs::perms::sticky_bit);
         },
     .create = Create::Yes,
     .reached = Reached::Trusted,
     .creates_folders = true,
     .start = "shared/config",
     .needs_root = true},
    {.name = "FoldersAboveCreated",
     .setup = nothing,
     .create = Create::Yes,
     .reached = Reached::Trusted,
     .creates_folders = true,
     .start = "a/b/config"},
    {.name = "FolderAboveMissing",
     .setup = nothing,
     .create = Create::No,
     .reached = Reached::Absent,
     .start = "a/b/config"},
    {.name = "DotsInTheStart",
     .setup =
         [](const Tree& t) {
             // "up" has to exist although the path leaves it again: the system looks it up before
             // it applies "..". The path then comes down to config/tarn, made directly on the next
             // line.
             fs::create_directories(t.root / "up");
             fs::create_directories(t.root / "config/tarn");
         },
     .create = Create::No,
     .reached = Reached::Trusted,
     .start = "up/./../config"},
    {.name = "LinkAboveTheStart",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.root / "real/config/tarn");
             // A relative target counts from the folder that holds the link, so this leads to
             // root/real. The next row links by an absolute path, so both forms are tried.
             fs::create_symlink("real", t.root / "up");
         },
     .create = Create::No,
     .reached = Reached::Trusted,
     .start = "up/config"},
    {.name = "LinkAboveTheStartToAnOpenFolder",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.root / "real/config/tarn");
             // The link is the user's own and passes; the folder behind it does not, and the
             // expected text names "/real", not the link the path went through.
             fs::permissions(t.root / "real", fs::perms::all);
             fs::create_symlink(t.root / "real", t.root / "up");
         },
     .create = Create::No,
     .reached = Reached::Refused,
     .says = "/real can be changed by other users",
     .start = "up/config"},
    {.name = "LinkAboveTheStartOfAnotherAccount",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.root / "real/config/tarn");
             fs::create_symlink("real", t.root / "up");
             // change_owner acts on the link itself, so "real" keeps its owner and the link is the
             // one thing a stranger owns.
             change_owner(t.root / "up", 54321, 54321);
         },
     .create = Create::No,
     .reached = Reached::Refused,
     .says = "the symbolic link " /* its path follows */,
     .start = "up/config",
     .needs_root = true},
    {.name = "LinkLoopAboveTheStart",
     .setup =
         [](const Tree& t) {
             // The two links point at each other, so following either has no end. The walk has to
             // give up with an error instead of reporting the start as missing and creating it.
             fs::create_symlink("b", t.root / "a");
             fs::create_symlink("a", t.root / "b");
         },
     .create = Create::Yes,
     .reached = Reached::Refused,
     .says = "cannot be followed",
     .start = "a/config"},
    {.name = "StartIsADanglingLink",
     .setup = [](const Tree& t) { fs::create_symlink(t.root / "gone", t.root / "config"); },
     .create = Create::No,
     .reached = Reached::Absent},
    // From the home folder, which is judged as every folder above it is.
    {.name = "HomeOfTheUser",
     .setup = both_folders,
     .create = Create::No,
     .reached = Reached::Trusted,
     .start = "home",
     .from_home = true},
    {.name = "HomeOpenToOthers",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.folder());
             fs::permissions(t.home(), fs::perms::all);
         },
     .create = Create::Yes,
     .reached = Reached::Refused,
     .says = "the home folder ",
     .start = "home",
     .from_home = true},
    {.name = "ConfigMovedOutOfAnOpenHome",
     .setup =
         [](const Tree& t) {
             // The home folder exists but .config does not. In a home that others can write to,
             // that absence proves nothing, so the result is Refused and not Absent.
             fs::create_directories(t.home());
             fs::permissions(t.home(), fs::perms::all);
         },
     .create = Create::No,
     .reached = Reached::Refused,
     .says = "can be changed by other users",
     .start = "home",
     .from_home = true},
    {.name = "HomeOpenToItsGroup",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.folder());
             // Adding the one bit keeps the others as they are: 0755 becomes 0775. Others still
             // cannot write, so the message has to speak of the group.
             fs::permissions(t.home(), fs::perms::group_write, fs::perm_options::add);
         },
     .create = Create::No,
     .reached = Reached::Refused,
     .says = "can be changed by the members of its group",
     .start = "home",
     .from_home = true},
    {.name = "ConfigFolderInHomeIsALink",
     .setup =
         [](const Tree& t) {
             fs::create_directories(t.root / "dotfiles/tarn");
             fs::create_directories(t.home());
             fs::create_symlink(t.root / "dotfiles", t.base());
         },
     .create = Create::No,
     .reached = Reached::Refused,
     .says = "is a symbolic link",
     .start = "home",
     .from_home = true},
    {.name = "FoldersOfAnotherUser",
     .setup = both_folders,
     .create = Create::No,
     .reached = Reached::Refused,
     .says = "belongs to another user",
     .walker = Owner::Another},
};

INSTANTIATE_TEST_SUITE_P(Cases, Walk, ::testing::ValuesIn(kWalks), [](const auto& info) { return info.param.name; });

// The file in the folder the walk opened: judged as opened, never a link
// followed nor a pipe waited on.
struct FileCase {
    std::string name;
    std::function<void(const Tree&)> setup;
    Reached reached;
    std::string says{};
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SettingsFile : public ::testing::TestWithParam<FileCase> {};

// Opens the settings folder by the walk, then the file through the descriptor that gave. The
// folder is a good one in every row, so a result other than the expected one points at the file.
TEST_P(SettingsFile, IsOpenedOnlyWhenItCanBeRead)
{
    const FileCase& c = GetParam();
    const TempFolder temp;
    const Tree tree{temp.path()};
    fs::create_directories(tree.folder());
    c.setup(tree);
    const Opened folder = open_settings_folder(tree.location(), Create::No, ::geteuid());
    // Stops the case if the folder was not opened, because the next call needs its descriptor.
    ASSERT_EQ(folder.reached, Reached::Trusted);
    const Opened o = open_settings_file(folder.fd.get(), tree.file().string(), ::geteuid());
    EXPECT_EQ(o.reached, c.reached) << (o.error ? o.error->detail : "");
    // A descriptor comes with exactly two results. OwnButOpen is one of them: the file is still
    // opened, and the error beside it says what is wrong with its rights.
    EXPECT_EQ(o.fd.get() >= 0, c.reached == Reached::Trusted || c.reached == Reached::OwnButOpen);
    // Rows without a text are those that expect Absent or Trusted, for which no error is demanded.
    if (!c.says.empty()) {
        ASSERT_TRUE(o.error);
        EXPECT_NE(o.error->detail.find(c.says), std::string::npos) << o.error->detail;
    }
}

// The mode is 0666 less the umask, so 0644 under 022: readable by all, which is still trusted. The
// text is a placeholder, as these cases stop at opening the file.
void write_file(const Tree& t) { std::ofstream(t.file()) << "[login]\n"; }

// The pipe has no writer, and a plain open for reading would wait for one without end. A change
// that lets the open block shows as a hang in that row, not as a failed check.
const FileCase kFiles[] = {
    {"NoFile", [](const Tree&) {}, Reached::Absent},
    {"PrivateFile", write_file, Reached::Trusted},
    {"FileWritableByOthers",
     [](const Tree& t) {
         write_file(t);
         // Adds the write bit for others to what the umask left, so 0644 becomes 0646 and the
         // owner stays the same: that makes it OwnButOpen and not Refused.
         fs::permissions(t.file(), fs::perms::others_write, fs::perm_options::add);
     },
     Reached::OwnButOpen, "can be changed by other users"},
    {"PipeWithoutAWriter", [](const Tree& t) { ::mkfifo(t.file().c_str(), 0600); }, Reached::Refused,
     "not a regular file"},
    {"LinkToAFile",
     [](const Tree& t) {
         // The file behind the link would pass if opened by its own path, so the refusal can come
         // from the link alone.
         std::ofstream(t.root / "elsewhere") << "[login]\n";
         fs::create_symlink(t.root / "elsewhere", t.file());
     },
     Reached::Refused, "is a symbolic link"},
    {"LinkToNothing", [](const Tree& t) { fs::create_symlink(t.root / "gone", t.file()); }, Reached::Refused,
     "is a symbolic link"},
    {"Folder", [](const Tree& t) { fs::create_directories(t.file()); }, Reached::Refused, "not a regular file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return info.param.name; });

} // namespace
