// The floor for memory and exit: the console's windows written by hand in
// plain Qt, shown at once, and a "Yes" that quits. The exit is measured from
// that click to the end of the process, against the console's own "Yes".
//
// usage: floor_windows console|all
//   console  the login window hidden, the console and the exit question shown,
//            as after a login and a click on "Exit"
//   all      all 23 windows shown, the exit question last

#include "bench/plain_forms.hpp"
#include "forms/forms.hpp"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace tarn;

int main(int argc, char** argv)
{
    const bool all = argc > 1 && std::strcmp(argv[1], "all") == 0;
    if (argc < 2 || (!all && std::strcmp(argv[1], "console") != 0)) {
        std::fprintf(stderr, "usage: floor_windows console|all\n");
        return 2;
    }
    QApplication app(argc, argv);
    bench::install_plain_look();

    std::vector<std::unique_ptr<QWidget>> windows;
    auto open = [&](FormId id, bool shown) {
        const FormDescription& d = forms::description(id);
        bench::PlainForm form = bench::build_plain_form(d);
        windows.emplace_back(form.window);
        if (id == FormId::frmExitQues) {
            auto* yes = form.controls[find_control(d, "Command1")];
            QObject::connect(static_cast<QPushButton*>(yes), &QPushButton::clicked, &app, &QApplication::quit);
        }
        if (shown)
            bench::show_plain_form(form);
    };
    if (all) {
        for (std::size_t i = 0; i < kFormCount; ++i)
            open(static_cast<FormId>(i), true);
    } else {
        open(FormId::frmLogin, false);
        open(FormId::AlertSystem, true);
        open(FormId::frmExitQues, true);
    }
    const int status = QApplication::exec();
    windows.clear();
    return status;
}
