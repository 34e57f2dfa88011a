// Logs in once, on the recording host, with the password given as the only
// argument, checked against the settings file as the console reads it.
// Prints "accepted", or "refused: " and the message box's text.

#include "app/settings.hpp"
#include "forms/forms.hpp"
#include "runtime/recording_host.hpp"

#include <QCoreApplication>

#include <cstdio>

using namespace tarn;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: login_probe PASSWORD\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    RecordingHost host;
    SettingsPasswordVerifier passwords;
    FormRegistry registry(host, passwords, forms::registry_config());
    registry.run();
    if (!host.type(FormId::frmLogin, "txtPassword", argv[1]) || !host.click(FormId::frmLogin, "cmdOK"))
        return 3;
    if (registry.state(FormId::AlertSystem) == FormState::Visible) {
        std::puts("accepted");
        return 0;
    }
    for (const auto& box : host.calls_of(RecordingHost::CallKind::MessageBox))
        std::printf("refused: %s\n", box.text.c_str());
    return 0;
}
