// Opens the real windows through the registry and the Qt host, as the
// console does, and saves what the screen shows: each window alone with its
// window-manager frame, then all of them open together on the whole screen.
// Needs an X server of 1024 x 768 with a window manager (scripts/screenshots).
// usage: tarn-screenshots OUTPUT_FOLDER

#include "forms/forms.hpp"
#include "host/form_window.hpp"
#include "host/look.hpp"
#include "host/qt_window_host.hpp"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace tarn;

constexpr QSize kScreen(1024, 768);

// Nobody logs in here: the login window is only pictured.
class NoPasswords final : public PasswordVerifier {
public:
    PasswordCheck check(std::string_view) override { return {.verdict = PasswordVerdict::Rejected, .problem = {}}; }
};

bool fail(const QString& why)
{
    std::fprintf(stderr, "tarn-screenshots: %s\n", qPrintable(why));
    return false;
}

QString name_of_form(FormId f)
{
    return QString::fromUtf8(name_of(f).data(), static_cast<qsizetype>(name_of(f).size()));
}

// Waits until the window is on screen, framed by the window manager, active
// and no longer moving (a centred window is moved once its frame is known).
bool settle(qt::FormWindow* w)
{
    if (!QTest::qWaitForWindowExposed(w))
        return fail(QStringLiteral("%1 was never shown").arg(w->windowTitle()));
    if (!QTest::qWaitFor([w] { return !w->windowHandle()->frameMargins().isNull(); }))
        return fail(QStringLiteral("%1 got no window-manager frame").arg(w->windowTitle()));
    // An inactive frame is only a different shade: worth a word, not a stop.
    if (!QTest::qWaitFor([w] { return w->isActiveWindow(); }))
        std::fprintf(stderr, "tarn-screenshots: %s did not become the active window\n", qPrintable(w->windowTitle()));
    QRect last;
    int still = 0;
    const bool steady = QTest::qWaitFor([&] {
        const QRect now = w->frameGeometry();
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 5;
    });
    return steady || fail(QStringLiteral("%1 kept moving").arg(w->windowTitle()));
}

// The window manager draws the frames in its own time, so the screen is
// read until two readings a moment apart agree, on the same place.
QImage steady_grab(QScreen* screen, const std::function<QRect()>& area)
{
    QRect last_area;
    QImage last;
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(40);
        const QRect a = area();
        QImage now = screen->grabWindow(0, a.x(), a.y(), a.width(), a.height()).toImage();
        if (a == last_area && now == last)
            return now;
        last_area = a;
        last = std::move(now);
    }
    return last;
}

// A grab of the wrong size, or one of a colour or two, means the window was
// not what the screen showed.
bool save(const QImage& image, QSize expected, const QString& file)
{
    if (image.size() != expected)
        return fail(QStringLiteral("%1: grabbed %2 x %3, expected %4 x %5")
                        .arg(file)
                        .arg(image.width())
                        .arg(image.height())
                        .arg(expected.width())
                        .arg(expected.height()));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 4; ++y)
        for (int x = 0; x < image.width() && colours.size() < 4; ++x)
            colours.insert(image.pixel(x, y));
    if (colours.size() < 4)
        return fail(QStringLiteral("%1: the grab is nearly blank").arg(file));
    if (!image.save(file, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(file));
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool run(const QDir& out)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen->geometry().size() != kScreen)
        return fail(QStringLiteral("the screen is %1 x %2; the arrangement is laid out for 1024 x 768")
                        .arg(screen->geometry().width())
                        .arg(screen->geometry().height()));

    qt::QtWindowHost host;
    NoPasswords passwords;
    FormRegistry registry(host, passwords, forms::registry_config());

    // Each window alone, freshly loaded, as its first opening shows it.
    for (const FormDescription* d : forms::all()) {
        registry.show(d->Name);
        qt::FormWindow* w = host.window(registry.handle(d->Name));
        if (!settle(w))
            return false;
        const QImage shot = steady_grab(screen, [w] { return w->frameGeometry(); });
        if (!save(shot, w->frameGeometry().size(), out.filePath(name_of_form(d->Name) + ".png")))
            return false;
        registry.unload(d->Name);
        QTest::qWait(0); // lets the unloaded window go
    }

    // All of them at their places, in the order of the form list, so the
    // questions and notices end up in front.
    for (const FormDescription* d : forms::all()) {
        registry.show(d->Name);
        if (!settle(host.window(registry.handle(d->Name))))
            return false;
    }
    const QImage whole = steady_grab(screen, [screen] { return screen->geometry(); });
    return save(whole, kScreen, out.filePath(QStringLiteral("arrangement.png")));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    tarn::qt::install_look();
    // A blinking caret would never give two equal readings of the screen.
    QApplication::setCursorFlashTime(0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarn-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists()) {
        std::fprintf(stderr, "tarn-screenshots: no folder %s\n", argv[1]);
        return 2;
    }
    return run(out) ? 0 : 1;
}
