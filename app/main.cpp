// Starts the console: checks the command line and the display, then hands
// over to the registry, which shows the login window.

#include "app/identity.hpp"
#include "app/options.hpp"
#include "app/settings.hpp"
#include "forms/forms.hpp"
#include "host/look.hpp"
#include "host/qt_window_host.hpp"
#include "host/x11.hpp"

#include <QApplication>

#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    const tarn::Options options = tarn::parse_options(args);
    switch (options.action) {
    case tarn::Options::Action::Version: std::printf("TARN %s\n", tarn::kVersion); return 0;
    case tarn::Options::Action::Help: std::fputs(tarn::kHelpText, stdout); return 0;
    case tarn::Options::Action::Error:
        std::fprintf(stderr, "tarn: %s (see tarn --help)\n", options.error.c_str());
        return 2;
    case tarn::Options::Action::Run: break;
    }

    // Windows are placed where the layout puts them, which only X11 allows;
    // in a Wayland session with an X display, run on X11. The platform named
    // in the environment gets the same check as -platform, but a desktop's
    // choice (wayland) is overridden rather than refused.
    std::string platform = options.platform;
    if (platform.empty()) {
        const char* env = std::getenv("QT_QPA_PLATFORM");
        platform = env && tarn::allowed_platform(env) ? env : "xcb";
        qputenv("QT_QPA_PLATFORM", platform.c_str());
    }
    if (platform == "xcb") {
        const char* env = std::getenv("DISPLAY");
        const std::string display = !options.display.empty() ? options.display : (env ? env : "");
        if (display.empty() || !tarn::qt::x_display_reachable(display.c_str())) {
            std::fprintf(stderr, "tarn: no X display available (DISPLAY is %s); run it on a desktop or set DISPLAY\n",
                         display.empty() ? "not set" : ("'" + display + "'").c_str());
            return 1;
        }
    }

    // The login holds the typed password: no core file and no other process
    // of this account (ptrace, /proc/PID/mem) may read it.
    if (::prctl(PR_SET_DUMPABLE, 0) != 0) {
        std::perror("tarn: cannot protect the password from other programs");
        return 1;
    }

    QApplication app(argc, argv);
    tarn::name_application();
    tarn::qt::install_look();

    tarn::qt::QtWindowHost host;
    tarn::SettingsPasswordVerifier passwords;
    tarn::FormRegistry registry(host, passwords, tarn::forms::registry_config());
    registry.run();
    return 0;
}
