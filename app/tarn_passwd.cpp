// Sets the console's password: reads it twice without echo from a terminal
// (once from standard input otherwise) and stores its Argon2id hash in the
// settings file.

#include "app/password_hash.hpp"
#include "app/settings.hpp"
#include "app/version.hpp"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

int fail(const std::string& why)
{
    std::fprintf(stderr, "tarn-passwd: %s\n", why.c_str());
    return 1;
}

// One line from standard input, without its line break; nothing at end of
// input.
std::optional<std::string> read_line()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    return line;
}

// The terminal's settings while echo is off, so that a signal that ends the
// program mid-prompt does not leave the operator's terminal silent.
termios g_saved_terminal{};
volatile std::sig_atomic_t g_echo_off = 0;

void restore_terminal_and_die(int signal)
{
    if (g_echo_off)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_terminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void restore_terminal_on_signals()
{
    struct sigaction action{};
    action.sa_handler = restore_terminal_and_die;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

std::optional<std::string> prompt_without_echo(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    const bool terminal = ::tcgetattr(STDIN_FILENO, &g_saved_terminal) == 0;
    if (terminal) {
        termios quiet = g_saved_terminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        g_echo_off = 1;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    auto line = read_line();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_terminal);
        g_echo_off = 0;
        std::fputc('\n', stderr);
    }
    return line;
}

// Clears a password from memory once it is no longer needed.
struct Wiped {
    std::optional<std::string>& secret;
    ~Wiped()
    {
        if (secret && !secret->empty())
            sodium_memzero(secret->data(), secret->size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::printf("Usage: tarn-passwd\n"
                        "Sets the TARN console's password. On a terminal it asks twice without echo;\n"
                        "otherwise it reads one line from standard input.\n"
                        "The hash is written to %s, readable by its owner only.\n",
                        tarn::settings_file_path().c_str());
            return 0;
        }
        if (arg == "-v" || arg == "--version") {
            std::printf("tarn-passwd (TARN) %s\n", tarn::kVersion);
            return 0;
        }
        std::fprintf(stderr, "tarn-passwd: unknown option '%s' (see tarn-passwd --help)\n", arg.c_str());
        return 2;
    }

    std::optional<std::string> password;
    const Wiped wipe_password{password};
    if (::isatty(STDIN_FILENO)) {
        restore_terminal_on_signals();
        password = prompt_without_echo("New password: ");
        std::optional<std::string> again = prompt_without_echo("Repeat password: ");
        const Wiped wipe_again{again};
        if (!password || !again)
            return fail("no password given");
        if (*password != *again)
            return fail("the two entries differ; nothing was changed");
    } else {
        password = read_line();
        if (!password)
            return fail("no password on standard input");
    }
    if (password->empty())
        return fail("the password must not be empty; nothing was changed");

    const auto hash = tarn::hash_password(*password, tarn::HashCost::Interactive);
    if (!hash)
        return fail("could not compute the password hash");
    if (const std::string error = tarn::write_password_hash(*hash); !error.empty())
        return fail(error + "; nothing was changed");
    std::fprintf(stderr, "tarn-passwd: password set in %s\n", tarn::settings_file_path().c_str());
    return 0;
}
