// Logs in once through the real login window on the Qt host (offscreen):
// reads the password from standard input, types it into the password field
// key by key and presses Enter; the settings file is read as the console
// reads it. Prints "accepted", or "refused: " and the message box's text.
// With --scan it then prints "copies: N", the number of places in its own
// memory that still hold the password (as UTF-8 or UTF-16): none after an
// accepted login, at least the field's after a refused one. With --path it prints the settings file it would read.
// With --reads N it reads the settings N times, as each login check does,
// and prints each outcome with its count: "COUNT hash HASH" or
// "COUNT refused: REASON".

#include "app/settings.hpp"
#include "forms/forms.hpp"
#include "host/qt_window_host.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace tarn;

namespace {

// The password is kept only XOR-ed with this, so that the probe's own copy
// is never found by the scan.
constexpr unsigned char kMask = 0xA5;

std::vector<unsigned char> read_masked_password()
{
    std::vector<unsigned char> masked;
    masked.reserve(4096);
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        masked.push_back(static_cast<unsigned char>(c) ^ kMask);
    c = 0;
    return masked;
}

bool matches(const unsigned char* at, const std::vector<unsigned char>& masked, std::size_t stride)
{
    for (std::size_t k = 0; k < masked.size(); ++k) {
        if ((at[k * stride] ^ kMask) != masked[k])
            return false;
        for (std::size_t z = 1; z < stride; ++z)
            if (at[k * stride + z] != 0)
                return false;
    }
    return true;
}

// Every readable mapping of this process, read through /proc/self/mem into a
// buffer of its own mapping (which is skipped), searched for the password as
// UTF-8 and as UTF-16 (both ASCII here, so UTF-16 is each byte and a zero).
int copies_in_memory(const std::vector<unsigned char>& masked)
{
    constexpr std::size_t kChunk = 1 << 20;
    void* mapped = ::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED || masked.empty())
        return -1;
    auto* buffer = static_cast<unsigned char*>(mapped);
    const auto own = reinterpret_cast<std::uintptr_t>(mapped);
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    std::ifstream maps("/proc/self/maps");
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> regions;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream in(line);
        std::string range, perms;
        in >> range >> perms;
        if (perms.empty() || perms[0] != 'r' || line.find("[vvar]") != std::string::npos ||
            line.find("[vsyscall]") != std::string::npos)
            continue;
        const auto dash = range.find('-');
        regions.emplace_back(std::stoull(range.substr(0, dash), nullptr, 16),
                             std::stoull(range.substr(dash + 1), nullptr, 16));
    }
    const std::size_t longest = masked.size() * 2;
    // Reservations of terabytes (a sanitizer's shadow memory) hold nothing
    // that was ever written by the program, and reading them would take
    // hours.
    constexpr std::uintptr_t kLargest = std::uintptr_t{4} << 30;
    int found = 0;
    for (const auto& [begin, end] : regions) {
        if (begin == own || end - begin > kLargest)
            continue;
        for (std::uintptr_t at = begin; at < end;) {
            const std::size_t want = std::min<std::uintptr_t>(kChunk, end - at);
            const ssize_t got = ::pread(mem, buffer, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            const auto n = static_cast<std::size_t>(got);
            for (std::size_t i = 0; i < n; ++i) {
                if (i + masked.size() <= n && matches(buffer + i, masked, 1))
                    ++found;
                if (i + longest <= n && matches(buffer + i, masked, 2))
                    ++found;
            }
            // Overlap the chunks so a copy across their border is seen.
            at += n > longest ? n - longest : n;
            if (n < want)
                break;
        }
    }
    ::explicit_bzero(buffer, kChunk);
    ::munmap(mapped, kChunk);
    ::close(mem);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool reads = mode == "--reads" && argc == 3;
    if ((argc > 2 && !reads) || (!mode.empty() && mode != "--scan" && mode != "--path" && !reads)) {
        std::fputs("usage: login_probe [--scan | --path | --reads N] < PASSWORD\n", stderr);
        return 2;
    }
    if (reads) {
        std::map<std::string, int> outcomes;
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            const StoredPassword stored = read_stored_password();
            ++outcomes[stored.problem.empty() ? "hash " + stored.hash : "refused: " + stored.brief];
        }
        for (const auto& [outcome, count] : outcomes)
            std::printf("%d %s\n", count, outcome.c_str());
        return 0;
    }
    if (mode == "--path") {
        std::printf("%s\n", settings_file_path().c_str());
        return 0;
    }
    std::vector<unsigned char> masked = read_masked_password();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qt::QtWindowHost host;
    SettingsPasswordVerifier passwords;
    FormRegistry registry(host, passwords, forms::registry_config());

    std::vector<std::string> boxes;
    // The message box runs its own loop inside the check: closed from a
    // timer as soon as it is up.
    QTimer box_closer;
    QObject::connect(&box_closer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->text().toStdString());
            box->done(QMessageBox::Ok);
        }
    });
    box_closer.start(5);

    int status = 0;
    QTimer::singleShot(0, [&] {
        const ControlIndex index = find_control(registry.description(FormId::frmLogin), "txtPassword");
        auto* field = qobject_cast<QLineEdit*>(host.control(registry.handle(FormId::frmLogin), index));
        if (!field) {
            status = 3;
            QCoreApplication::exit(0);
            return;
        }
        field->setFocus();
        for (const unsigned char m : masked)
            QTest::keyClick(field, static_cast<char>(m ^ kMask));
        QTest::keyClick(field, Qt::Key_Return);
        box_closer.stop();
        if (registry.state(FormId::AlertSystem) == FormState::Visible)
            std::puts("accepted");
        for (const std::string& text : boxes)
            std::printf("refused: %s\n", text.c_str());
        if (mode == "--scan") {
            // Events the login left queued run first, as they would.
            QCoreApplication::processEvents();
            std::printf("copies: %d\n", copies_in_memory(masked));
        }
        QCoreApplication::exit(0);
    });
    registry.run();
    return status;
}
