// The floor for start-up: about the least a Qt Widgets program can do to show
// a login-like window (two labels, two line edits, one masked, two buttons).
// The console's start-up is measured against this.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor Login"));
    // Placed and sized as the login window is, so the window manager has the
    // same work to do for both.
    window.setGeometry(395, 324, 250, 103);
    window.setFixedSize(250, 103);

    auto* user_label = new QLabel(QStringLiteral("&User Name:"), &window);
    user_label->setGeometry(7, 10, 72, 18);
    auto* user = new QLineEdit(&window);
    user->setGeometry(86, 9, 155, 23);
    user_label->setBuddy(user);

    auto* password_label = new QLabel(QStringLiteral("&Password:"), &window);
    password_label->setGeometry(7, 36, 72, 18);
    auto* password = new QLineEdit(&window);
    password->setGeometry(86, 35, 155, 23);
    password->setEchoMode(QLineEdit::Password);
    password_label->setBuddy(password);

    auto* ok = new QPushButton(QStringLiteral("Login"), &window);
    ok->setGeometry(32, 68, 76, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    cancel->setGeometry(140, 68, 76, 26);
    QObject::connect(cancel, &QPushButton::clicked, &app, &QApplication::quit);

    window.show();
    return app.exec();
}
