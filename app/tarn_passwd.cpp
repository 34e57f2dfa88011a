// Sets the console's password: reads it twice without echo from a terminal
// (once from standard input otherwise) and stores its Argon2id hash in the
// settings file.

#include "app/password_hash.hpp"
#include "app/settings.hpp"
#include "app/version.hpp"

#include <sodium.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

int fail(const std::string& why)
{
    std::fprintf(stderr, "tarn-passwd: %s\n", why.c_str());
    return 1;
}

// Longer than any password anyone types; the line is refused beyond it.
constexpr std::size_t kMaxPasswordBytes = 1024;

// A password being read: a fixed buffer, never reallocated (a growing string
// would leave copies behind in freed memory), wiped when it goes.
struct Secret {
    std::array<char, kMaxPasswordBytes + 2> bytes{}; // room for a CR LF, and no more
    std::size_t size = 0;
    Secret() = default;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { sodium_memzero(bytes.data(), bytes.size()); }
    std::string_view view() const { return {bytes.data(), size}; }
};

enum class LineRead { Ok, EndOfInput, TooLong, ControlCharacter, NotUtf8, Error };

// Whether the bytes are UTF-8 as the console's password field can produce
// them: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t length = lead < 0x80                      ? 1
                                   : (lead >= 0xC2 && lead <= 0xDF) ? 2
                                   : (lead >= 0xE0 && lead <= 0xEF) ? 3
                                   : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                                                    : 0;
        if (length == 0 || i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        // The second byte's range rules out overlong forms, surrogates and
        // code points past U+10FFFF.
        const auto second = length > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
        i += length;
    }
    return true;
}

// One line from standard input, read without stdio (whose buffer would keep
// a copy) straight into the secret's buffer, in blocks: never more than the
// limit and a CR LF, so endless or huge input ends at once. Bytes after the
// line end, on a pipe, are not needed and are wiped with the rest. One
// trailing CR LF or LF is dropped; other control characters, and bytes that
// are not UTF-8, are refused.
LineRead read_password_line(Secret& into)
{
    std::size_t line_end = 0;
    bool ended = false;
    while (!ended && into.size < into.bytes.size()) {
        const ssize_t n = ::read(STDIN_FILENO, into.bytes.data() + into.size, into.bytes.size() - into.size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LineRead::Error;
        if (n == 0) {
            if (into.size == 0)
                return LineRead::EndOfInput;
            line_end = into.size;
            ended = true;
            break;
        }
        const std::string_view got(into.bytes.data() + into.size, static_cast<std::size_t>(n));
        if (const std::size_t newline = got.find('\n'); newline != std::string_view::npos) {
            line_end = into.size + newline;
            ended = true;
        }
        into.size += static_cast<std::size_t>(n);
    }
    if (!ended)
        return LineRead::TooLong;
    sodium_memzero(into.bytes.data() + line_end, into.bytes.size() - line_end);
    into.size = line_end;
    if (into.size > 0 && into.bytes[into.size - 1] == '\r')
        into.bytes[--into.size] = '\0';
    if (into.size > kMaxPasswordBytes)
        return LineRead::TooLong;
    for (std::size_t i = 0; i < into.size; ++i) {
        const auto byte = static_cast<unsigned char>(into.bytes[i]);
        if (byte < 0x20 || byte == 0x7F)
            return LineRead::ControlCharacter;
    }
    return valid_utf8(into.view()) ? LineRead::Ok : LineRead::NotUtf8;
}

// The line that says why the password read was not taken, or empty.
std::string unusable_input(LineRead read, const char* at_end)
{
    switch (read) {
    case LineRead::Ok: return {};
    case LineRead::EndOfInput: return at_end;
    case LineRead::TooLong:
        return "the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes; nothing was changed";
    case LineRead::ControlCharacter:
        return "the password contains a control character (such as a tab or an escape); nothing was changed";
    case LineRead::NotUtf8:
        return "the password is not valid UTF-8 text (check the terminal's character set), so it could never be "
               "typed at the login; nothing was changed";
    case LineRead::Error: return std::string("cannot read the password: ") + std::strerror(errno);
    }
    return at_end;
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
    struct sigaction action {};
    action.sa_handler = restore_terminal_and_die;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

LineRead prompt_without_echo(const char* prompt, Secret& into)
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
    const LineRead read = read_password_line(into);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_terminal);
        g_echo_off = 0;
        std::fputc('\n', stderr);
    }
    return read;
}

} // namespace

int main(int argc, char** argv)
{
    // The password is held from the first prompt to the end: no core file
    // (SIGQUIT at the prompt) and no other process of this account (ptrace,
    // /proc/PID/mem) may read it.
    if (::prctl(PR_SET_DUMPABLE, 0) != 0)
        return fail(std::string("cannot protect the password from other programs: ") + std::strerror(errno));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            const tarn::SettingsLocation where = tarn::settings_location();
            std::printf("Usage: tarn-passwd\n"
                        "Sets the TARN console's password. On a terminal it asks twice without echo;\n"
                        "otherwise it reads one line from standard input.\n"
                        "The hash is written to %s.\n"
                        "When the console refuses every password, the line it writes to standard error\n"
                        "says why and how to mend it.\n",
                        !where.error ? (where.file + ", readable by its owner only").c_str()
                                     : ("the settings file, but " + where.error->detail).c_str());
            return 0;
        }
        if (arg == "-v" || arg == "--version") {
            std::printf("tarn-passwd (TARN) %s\n", tarn::kVersion);
            return 0;
        }
        std::fprintf(stderr, "tarn-passwd: unknown option '%s' (see tarn-passwd --help)\n", arg.c_str());
        return 2;
    }

    Secret password;
    if (::isatty(STDIN_FILENO)) {
        restore_terminal_on_signals();
        if (const std::string why =
                unusable_input(prompt_without_echo("New password: ", password), "no password given");
            !why.empty())
            return fail(why);
        Secret again;
        if (const std::string why =
                unusable_input(prompt_without_echo("Repeat password: ", again), "no password given");
            !why.empty())
            return fail(why);
        if (password.view() != again.view())
            return fail("the two entries differ; nothing was changed");
    } else if (const std::string why = unusable_input(read_password_line(password), "no password on standard input");
               !why.empty()) {
        return fail(why);
    }
    if (password.size == 0)
        return fail("the password must not be empty; nothing was changed");

    const auto hash = tarn::hash_password(password.view(), tarn::HashCost::Interactive);
    if (!hash)
        return fail("could not compute the password hash");
    if (const tarn::PasswordWrite written = tarn::write_password_hash(*hash); written.error)
        return fail(written.error->with_fix() +
                    (written.replaced == tarn::Replaced::No ? "; nothing was changed" : ""));
    std::fprintf(stderr, "tarn-passwd: password set in %s\n", tarn::settings_file_path().c_str());
    return 0;
}
