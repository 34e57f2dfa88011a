#pragma once

// A private configuration folder for one case, and the two programs run
// against it.

#include "child_process.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tarn::testing {

namespace fs = std::filesystem;

inline bool running_as_root() { return ::geteuid() == 0; }

// A login refused because of the settings: the message box names the
// problem briefly, without the file's place, an account number or a
// command, and sends the operator to the log and to tarn-passwd --help; the
// log (standard error) has the one full line that names FILE. Returns that
// line.
inline std::string expect_refused(const ChildResult& r, const std::string& file, const std::string& reason)
{
    const std::string box = r.out;
    EXPECT_EQ(box.rfind("refused: The stored password cannot be used: ", 0), 0u) << box;
    EXPECT_NE(box.find(reason), std::string::npos) << box;
    EXPECT_EQ(lines_of(box).size(), 1u) << box;
    EXPECT_TRUE(box.ends_with(" until a new one is set with tarn-passwd.\n") ||
                box.ends_with(" until it is mended: the log on standard error says how, and tarn-passwd --help "
                              "where.\n"))
        << box;
    // The configuration folder, and so any place within it.
    const std::string base = file.empty() ? "uid" : file.substr(0, file.rfind('/', file.rfind('/') - 1));
    for (const std::string& detail :
         {base, std::string("uid"), std::string("chmod"), std::string("mv "), std::string("XDG_CONFIG_HOME")})
        EXPECT_EQ(box.find(detail), std::string::npos) << "the box shows '" << detail << "': " << box;
    const std::string start =
        "tarn: The stored password " + (file.empty() ? "" : "in " + file + " ") + "cannot be used: ";
    for (const std::string& line : lines_of(r.err)) {
        if (line.starts_with(start)) {
            EXPECT_NE(line.find(reason), std::string::npos) << line;
            return line;
        }
    }
    ADD_FAILURE() << "no line of the log starts with '" << start << "': " << r.err;
    return {};
}

// Where a case's configuration folder is, below its scratch folder.
struct ScratchLayout {
    std::string config = "config"; // the configuration folder's path below the scratch folder
    bool from_home = false;        // found as ~/.config (the scratch folder is HOME), not by XDG_CONFIG_HOME
};

class ScratchConfig {
public:
    ScratchConfig() = default;
    explicit ScratchConfig(ScratchLayout layout) : layout_(std::move(layout)) {}

    fs::path config_home() const { return temp_.path() / layout_.config; }
    fs::path folder() const { return config_home() / "tarn"; }
    fs::path ini() const { return folder() / "tarn.ini"; }

    void write_ini(const std::string& bytes) const
    {
        fs::create_directories(folder());
        std::ofstream(ini(), std::ios::binary) << bytes;
    }

    fs::path root() const { return temp_.path(); }

    ChildOptions options() const
    {
        if (layout_.from_home)
            return {.environment = {{"HOME", temp_.path().string()}},
                    .unset = {"XDG_CONFIG_HOME"},
                    .working_directory = {},
                    .input = {},
                    .file_size_limit = -1,
                    .deadline = std::chrono::seconds(30)};
        return {.environment = {{"XDG_CONFIG_HOME", config_home().string()}, {"HOME", temp_.path().string()}},
                .unset = {},
                .working_directory = {},
                .input = {},
                .file_size_limit = -1,
                .deadline = std::chrono::seconds(30)};
    }

    // "accepted", or "refused: " and the message box's text: the password
    // typed into the real login window on the Qt host (offscreen).
    ChildResult log_in(const std::string& password) const { return log_in(password, options()); }
    ChildResult log_in(const std::string& password, ChildOptions how, std::vector<std::string> probe_args = {},
                       bool as_a_user = false) const
    {
        how.input = password + "\n";
        std::vector<std::string> argv;
        // Root passes every rights check; an ordinary account does not.
        if (as_a_user)
            argv = as_an_unprivileged_user();
        argv.push_back(TARN_LOGIN_PROBE);
        argv.insert(argv.end(), probe_args.begin(), probe_args.end());
        return run_piped(argv, how);
    }

    // The command prefix that runs a program as the unprivileged account
    // when the tests run as root (then give_to_nobody first); nothing
    // otherwise, when the tests already run as an ordinary account.
    static std::vector<std::string> as_an_unprivileged_user()
    {
        if (!running_as_root())
            return {};
        return {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    }

    // Whether the unprivileged account can reach and run the test programs
    // at all (a build folder below root's private home it cannot).
    static bool unprivileged_user_can_run_the_programs()
    {
        if (!running_as_root())
            return true;
        static const bool can = [] {
            std::vector<std::string> argv = as_an_unprivileged_user();
            argv.insert(argv.end(),
                        {"/bin/sh", "-c", "test -x \"$0\" && test -x \"$1\"", TARN_LOGIN_PROBE, TARN_PASSWD});
            return run_piped(argv).exited(0);
        }();
        return can;
    }

    // Hands the whole scratch tree to the unprivileged account, rights as
    // they are, so that a case can be run as that account.
    void give_to_nobody() const
    {
        std::error_code ignored;
        change_owner(temp_.path(), kNobody, kNoGroup);
        for (const auto& entry : fs::recursive_directory_iterator(temp_.path(), ignored))
            change_owner(entry.path(), kNobody, kNoGroup);
    }

    static constexpr uid_t kNobody = 65534;
    static constexpr gid_t kNoGroup = 65534;
    // A second account of the machine's, unknown to the user database.
    static constexpr uid_t kIntruder = 54321;

    // Runs a command as the second account, in a process of its own, as
    // that account would run it; throws when it fails, since the case would
    // then test something else.
    static void as_the_intruder(const std::vector<std::string>& command)
    {
        std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=54321", "--regid=54321", "--clear-groups", "--"};
        argv.insert(argv.end(), command.begin(), command.end());
        if (const ChildResult r = run_piped(argv); !r.exited(0))
            throw std::runtime_error("as uid 54321, " + command[0] + " failed: " + r.err);
    }

    // Sets the password as the unprivileged account does, with tarn-passwd;
    // throws when it does not say it is set.
    void set_password_as_a_user(const std::string& password) const
    {
        std::vector<std::string> argv = as_an_unprivileged_user();
        argv.push_back(TARN_PASSWD);
        ChildOptions how = options();
        how.input = password + "\n";
        if (const ChildResult r = run_piped(argv, how);
            !r.exited(0) || r.err.find("password set in") == std::string::npos)
            throw std::runtime_error("tarn-passwd did not set the password: " + r.err);
    }

    // Every entry of the settings folder with its content, to show that a
    // failed change left nothing behind and touched nothing.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> out;
        std::error_code ec;
        if (!fs::is_directory(folder(), ec))
            out["(no folder)"] = fs::exists(folder(), ec) ? "(a file)" : "";
        for (const auto& entry : fs::directory_iterator(folder(), ec)) {
            std::string content = "(not a file)";
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                content.assign(std::istreambuf_iterator<char>(in), {});
            }
            out[entry.path().filename().string()] = content;
        }
        return out;
    }

    unsigned ini_mode() const
    {
        struct stat st {};
        return ::stat(ini().c_str(), &st) == 0 ? st.st_mode & 07777u : 0u;
    }

private:
    TempFolder temp_;
    ScratchLayout layout_;
};

} // namespace tarn::testing
