// Logs in through the real login window on the Qt host (offscreen): reads
// passwords from standard input, one a line, and for each types it into the
// password field key by key and presses Enter; the settings file is read as
// the console reads it. Prints "refused: " and the message box's text for
// each one refused, then "accepted" if the last one opened the console.
// With --scan it then prints "copies: N", the number of places in its own
// memory that still hold one of the passwords (as UTF-8, as UTF-16, or as the
// line edit's undo records; the counts of each go to standard error): none
// after an accepted login, at least the field's after a refused one. The
// search runs with one more copy of each password planted in each of those
// forms, not counted, and exits with status 4 if it misses one. With --path
// it prints the settings file it would read.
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

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace tarn;

namespace {

// The password is kept only XOR-ed with this, so that the probe's own copy
// is never found by the scan.
constexpr unsigned char kMask = 0xA5;

std::vector<std::vector<unsigned char>> read_masked_passwords()
{
    std::vector<std::vector<unsigned char>> passwords(1);
    passwords.back().reserve(4096);
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') {
            passwords.emplace_back().reserve(4096);
            continue;
        }
        passwords.back().push_back(static_cast<unsigned char>(c) ^ kMask);
    }
    c = 0;
    if (passwords.size() > 1 && passwords.back().empty())
        passwords.pop_back();
    return passwords;
}

// A copy is the password's characters `stride` bytes apart, each taking
// `width` bytes: its byte and then zeros (all ASCII here).
struct Layout {
    std::size_t stride, width;
};
// UTF-8; UTF-16; and the line edit's undo history, one 16-byte record per
// typed character (the character as UTF-16 with its position and the
// selection beside it).
constexpr Layout kLayouts[] = {{1, 1}, {2, 2}, {16, 2}};

// The search reads every byte of the process several times; under the
// sanitizers, checking each read would make it take minutes.
#define TARN_UNCHECKED __attribute__((no_sanitize("address", "undefined")))

TARN_UNCHECKED bool matches(const unsigned char* at, const std::vector<unsigned char>& masked, Layout layout)
{
    for (std::size_t k = 0; k < masked.size(); ++k) {
        const unsigned char* c = at + k * layout.stride;
        if ((c[0] ^ kMask) != masked[k])
            return false;
        for (std::size_t z = 1; z < layout.width; ++z)
            if (c[z] != 0)
                return false;
    }
    return true;
}

// For each password, the copies found in each layout.
using Copies = std::vector<std::array<int, std::size(kLayouts)>>;

// Every readable mapping of this process, read through /proc/self/mem into a
// buffer of its own mapping (which is skipped), searched for each password
// in each of the layouts above.
TARN_UNCHECKED Copies copies_in_memory(const std::vector<std::vector<unsigned char>>& passwords)
{
    constexpr std::size_t kChunk = 1 << 20;
    Copies found(passwords.size());
    void* mapped = ::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return found;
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
    std::size_t longest = 0;
    for (const auto& masked : passwords)
        longest = std::max(longest, masked.size() * kLayouts[std::size(kLayouts) - 1].stride);
    // Reservations of terabytes (a sanitizer's shadow memory) hold nothing
    // that was ever written by the program, and reading them would take
    // hours.
    constexpr std::uintptr_t kLargest = std::uintptr_t{4} << 30;
    // The buffer is left out by its place, not by its mapping's: the kernel
    // may have merged its mapping with a neighbour.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> searched;
    for (const auto& [begin, end] : regions) {
        if (end - begin > kLargest)
            continue;
        if (begin < own + kChunk && own < end) {
            if (begin < own)
                searched.emplace_back(begin, own);
            if (own + kChunk < end)
                searched.emplace_back(own + kChunk, end);
        } else {
            searched.emplace_back(begin, end);
        }
    }
    for (const auto& [begin, end] : searched) {
        for (std::uintptr_t at = begin; at < end;) {
            const std::size_t want = std::min<std::uintptr_t>(kChunk, end - at);
            const ssize_t got = ::pread(mem, buffer, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            const auto n = static_cast<std::size_t>(got);
            // The chunks overlap so that a copy across their border is seen.
            // A copy that starts in the overlap is counted with the next
            // chunk, which holds it whole, and not twice.
            const bool last = n < want || at + n >= end;
            const std::size_t step = !last && n > longest ? n - longest : n;
            for (std::size_t i = 0; i < step; ++i)
                for (std::size_t p = 0; p < passwords.size(); ++p) {
                    const std::vector<unsigned char>& masked = passwords[p];
                    if (masked.empty() || (buffer[i] ^ kMask) != masked[0])
                        continue;
                    for (std::size_t l = 0; l < std::size(kLayouts); ++l)
                        if (i + (masked.size() - 1) * kLayouts[l].stride + kLayouts[l].width <= n &&
                            matches(buffer + i, masked, kLayouts[l]))
                            ++found[p][l];
                }
            at += step;
            if (n < want)
                break;
        }
    }
    ::explicit_bzero(buffer, kChunk);
    ::munmap(mapped, kChunk);
    ::close(mem);
    return found;
}

// One copy of a password in each layout, for the search to find: a search
// that misses a layout cannot pass for a clean result. Each copy ends its
// own mapping, with an inaccessible page after it so the kernel cannot merge
// the mapping with a neighbour: the end of a mapping is where the search's
// chunks overlap, and a copy there must be counted once.
class PlantedCopies {
public:
    explicit PlantedCopies(const std::vector<unsigned char>& masked)
    {
        for (std::size_t l = 0; l < std::size(kLayouts); ++l) {
            const Layout layout = kLayouts[l];
            const std::size_t length = masked.empty() ? 0 : (masked.size() - 1) * layout.stride + layout.width;
            // Whole pages for the longest password, and the guard page.
            const std::size_t room = std::max<std::size_t>(1, (length + page_ - 1) / page_) * page_;
            void* mapped = ::mmap(nullptr, room + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                continue;
            auto* area = static_cast<unsigned char*>(mapped);
            ::mprotect(area + room, page_, PROT_NONE);
            std::memset(area, 0xFF, room);
            unsigned char* copy = area + room - length;
            for (std::size_t k = 0; k < masked.size(); ++k) {
                copy[k * layout.stride] = masked[k] ^ kMask;
                for (std::size_t z = 1; z < layout.width; ++z)
                    copy[k * layout.stride + z] = 0;
            }
            areas_[l] = {area, room};
        }
        // Written before the search reads memory behind the compiler's back.
        asm volatile("" : : "r"(areas_.data()) : "memory");
    }
    ~PlantedCopies()
    {
        for (const auto& [area, room] : areas_)
            if (area) {
                ::explicit_bzero(area, room);
                ::munmap(area, room + page_);
            }
    }
    PlantedCopies(const PlantedCopies&) = delete;
    PlantedCopies& operator=(const PlantedCopies&) = delete;

private:
    const std::size_t page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::array<std::pair<unsigned char*, std::size_t>, std::size(kLayouts)> areas_{};
};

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
            ++outcomes[stored.error ? "refused: " + stored.error->brief : "hash " + stored.hash];
        }
        for (const auto& [outcome, count] : outcomes)
            std::printf("%d %s\n", count, outcome.c_str());
        return 0;
    }
    if (mode == "--path") {
        std::printf("%s\n", settings_file_path().c_str());
        return 0;
    }
    std::vector<std::vector<unsigned char>> passwords = read_masked_passwords();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qt::QtWindowHost host;
    SettingsPasswordVerifier verifier;
    FormRegistry registry(host, verifier, forms::registry_config());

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
        // A refused password is left selected, so the next one replaces it,
        // as when the operator types again.
        for (const std::vector<unsigned char>& masked : passwords) {
            for (const unsigned char m : masked)
                QTest::keyClick(field, static_cast<char>(m ^ kMask));
            QTest::keyClick(field, Qt::Key_Return);
        }
        box_closer.stop();
        for (const std::string& text : boxes)
            std::printf("refused: %s\n", text.c_str());
        if (registry.state(FormId::AlertSystem) == FormState::Visible)
            std::puts("accepted");
        if (mode == "--scan") {
            // Events the login left queued run first, as they would.
            QCoreApplication::processEvents();
            Copies found;
            {
                std::vector<std::unique_ptr<PlantedCopies>> planted;
                planted.reserve(passwords.size());
                for (const std::vector<unsigned char>& masked : passwords)
                    planted.push_back(std::make_unique<PlantedCopies>(masked));
                found = copies_in_memory(passwords);
            }
            int total = 0;
            for (std::size_t p = 0; p < found.size(); ++p) {
                for (int& n : found[p]) {
                    if (n < 1 || passwords[p].empty())
                        status = 4; // the search missed a planted copy
                    total += --n;
                }
                std::fprintf(stderr, "password %zu: copies as UTF-8: %d, as UTF-16: %d, as undo records: %d\n", p + 1,
                             found[p][0], found[p][1], found[p][2]);
            }
            std::printf("copies: %d\n", total);
        }
        QCoreApplication::exit(0);
    });
    registry.run();
    return status;
}
