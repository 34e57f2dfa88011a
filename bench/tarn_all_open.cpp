// The console with all 23 windows open, for the memory and exit figures: the
// same start as the console's own, then every form shown through the
// registry, the exit question last so that its "Yes" holds the focus. From
// the "Yes" click on, everything is the console's own code.

#include "app/identity.hpp"
#include "app/password_hash.hpp"
#include "forms/forms.hpp"
#include "host/look.hpp"
#include "host/qt_window_host.hpp"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    tarn::name_application();
    tarn::qt::install_look();

    tarn::qt::QtWindowHost host;
    tarn::HashedPasswordVerifier passwords({}, "unused");
    tarn::FormRegistry registry(host, passwords, tarn::forms::registry_config());
    for (std::size_t i = 0; i < tarn::kFormCount; ++i)
        registry.show(static_cast<tarn::FormId>(i));
    host.run_event_loop();
    return 0;
}
