// The icon the window manager and the task switcher show for each window,
// as the X server holds it (_NET_WM_ICON, read with xprop): the program's
// own on every form and on the message box, from the icon theme when it has
// one and built in otherwise, on the windows of this process and of the
// real program.
//
// ctest runs it with XDG_DATA_DIRS and XDG_DATA_HOME naming an empty
// folder, so no icon theme is found unless a test sets one up.

#include "gui_session.hpp"
#include "modal_box.hpp"
#include "x_input.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <vector>

using namespace tarn;
using namespace tarn::testing;

namespace {

// The sizes every window carries, smallest first: what frames and task
// switchers draw from.
const std::vector<int> kIconSizes{16, 22, 24, 32, 48, 64};

// The images of a window's _NET_WM_ICON in their order on the X server:
// for each, its width, its height, then that many ARGB pixels, row by row.
// A null image stands for a property that ends inside an image.
std::vector<QImage> x_icon_images(WId window)
{
    const QString out = x_tool_output(QStringLiteral("xprop"), {"-id", QString::number(window), "-notype", "-f",
                                                                "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
    const qsizetype at = out.indexOf(QLatin1String(" = "));
    if (at < 0)
        return {};
    std::vector<quint32> values;
    for (const QString& v : out.mid(at + 3).split(','))
        values.push_back(v.trimmed().toUInt());
    std::vector<QImage> images;
    std::size_t i = 0;
    while (i + 2 <= values.size()) {
        const int w = int(values[i]);
        const int h = int(values[i + 1]);
        i += 2;
        if (w <= 0 || h <= 0 || i + std::size_t(w) * std::size_t(h) > values.size()) {
            images.emplace_back();
            break;
        }
        QImage image(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, values[i++]);
        images.push_back(image);
    }
    return images;
}

// Where two pictures of one size differ, compared as they are drawn
// (premultiplied): the toolkit hands the X server non-premultiplied
// pixels, which can be one step off where a pixel is nearly transparent.
QString difference(const QImage& got, const QImage& want)
{
    if (got.isNull())
        return QStringLiteral("the property ends inside an image");
    if (got.size() != want.size())
        return QStringLiteral("%1 x %2, not %3 x %4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    const QImage a = got.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 1 || qAbs(qGreen(p) - qGreen(q)) > 1 || qAbs(qBlue(p) - qBlue(q)) > 1 ||
                qAbs(qAlpha(p) - qAlpha(q)) > 1)
                return QStringLiteral("pixel (%1, %2) is #%3, not #%4")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QChar('0'))
                    .arg(q, 8, 16, QChar('0'));
        }
    return {};
}

// The committed pictures of the program's icon, one per size carried.
std::vector<QImage> program_icon_pictures()
{
    std::vector<QImage> pictures;
    pictures.reserve(kIconSizes.size());
    for (const int size : kIconSizes)
        pictures.emplace_back(QStringLiteral(TARN_ICON_DIR "/%1x%1/apps/tarn.png").arg(size));
    return pictures;
}

// Empty when the window carries exactly these pictures, in this order;
// else what is wrong.
QString icon_fault(WId window, const std::vector<QImage>& want)
{
    const std::vector<QImage> got = x_icon_images(window);
    if (got.empty())
        return QStringLiteral("the window has no _NET_WM_ICON");
    if (got.size() != want.size())
        return QStringLiteral("the window carries %1 images, not %2").arg(got.size()).arg(want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const QString d = difference(got[i], want[i]);
        if (!d.isEmpty())
            return QStringLiteral("image %1: %2").arg(i + 1).arg(d);
    }
    return {};
}

// A picture no one would draw for the program: a theme's own icon.
QImage theme_picture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgb(200, 30, 30));
    for (int i = 0; i < size; ++i)
        image.setPixel(i, i, qRgb(255, 255, 0));
    return image;
}

// An icon theme under DATA/icons that draws "tarn" its own way, at 16 and
// 32 pixels: a fallback theme (hicolor), which every desktop searches.
bool make_icon_theme(const QString& data)
{
    const QString theme = data + QStringLiteral("/icons/hicolor");
    QFile index(theme + QStringLiteral("/index.theme"));
    if (!QDir().mkpath(theme) || !index.open(QIODevice::WriteOnly))
        return false;
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,32x32/apps\n\n"
                "[16x16/apps]\nSize=16\nContext=Applications\nType=Threshold\n\n"
                "[32x32/apps]\nSize=32\nContext=Applications\nType=Threshold\n");
    index.close();
    for (const int size : {16, 32}) {
        const QString folder = theme + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(folder) || !theme_picture(size).save(folder + QStringLiteral("/tarn.png")))
            return false;
    }
    return true;
}

// The shown window of process PID titled TITLE, once there is one.
WId x_window_of(qint64 pid, const QString& title)
{
    WId found = 0;
    (void)QTest::qWaitFor(
        [&] {
            const QString ids =
                x_tool_output(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid),
                                                          "--name", QStringLiteral("^%1$").arg(title)});
            found = ids.isEmpty() ? 0 : ids.section('\n', 0, 0).toULong();
            return found != 0;
        },
        20000);
    return found;
}

} // namespace

class WindowIcon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qt::install_look();
        for (const QImage& picture : program_icon_pictures())
            QVERIFY2(!picture.isNull(), "the icon's pictures are in " TARN_ICON_DIR);
    }

    void everyFormCarriesTheIcon_data() { add_form_rows(); }

    // The property is there from the window's first show, so the manager
    // frames it with the icon.
    void everyFormCarriesTheIcon()
    {
        QFETCH(int, form);
        GuiSession s;
        qt::FormWindow* w = s.open(static_cast<FormId>(form));
        QVERIFY(w);
        const QString fault = icon_fault(w->winId(), program_icon_pictures());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void theMessageBoxCarriesTheIcon()
    {
        GuiSession s;
        QVERIFY(s.open(FormId::frmLogin));
        QString fault = QStringLiteral("no message box came up");
        ModalBoxWatch watch([&](QMessageBox& box) {
            if (QTest::qWaitForWindowExposed(&box))
                fault = icon_fault(box.winId(), program_icon_pictures());
            box.accept();
        });
        s.host.message_box("Invalid Password, try again!", "Login");
        QVERIFY(watch.seen() && !watch.forced());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void theProgramTakesTheThemesIconOrItsOwn_data()
    {
        QTest::addColumn<bool>("theme");
        QTest::newRow("no icon theme has it: built in") << false;
        QTest::newRow("an icon theme draws it") << true;
    }

    // The real program, on its login window.
    void theProgramTakesTheThemesIconOrItsOwn()
    {
        QFETCH(bool, theme);
        const QString program = qEnvironmentVariable("TARN_BIN");
        QVERIFY2(QFile::exists(program), "TARN_BIN names the program");
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString data = scratch.filePath(QStringLiteral("share"));
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(scratch.filePath(QStringLiteral("config"))));
        if (theme)
            QVERIFY(make_icon_theme(data));

        QProcess tarn;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_DIRS"), data);
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
        tarn.setProcessEnvironment(env);
        tarn.setProcessChannelMode(QProcess::ForwardedChannels);
        tarn.start(program, {});
        QVERIFY(tarn.waitForStarted());
        const auto stop = qScopeGuard([&] {
            tarn.terminate();
            if (!tarn.waitForFinished(10000))
                tarn.kill();
            tarn.waitForFinished();
        });

        const WId login = x_window_of(tarn.processId(), QStringLiteral("TARN Login"));
        QVERIFY2(login, "the login window of the program came up");
        if (theme) {
            const std::vector<QImage> got = x_icon_images(login);
            QVERIFY2(!got.empty(), "the window has no _NET_WM_ICON");
            const QString d = difference(got.front(), theme_picture(16));
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("image 1, not the theme's: %1").arg(d)));
        } else {
            const QString fault = icon_fault(login, program_icon_pictures());
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
};

QTEST_MAIN(WindowIcon)
#include "window_icon_test.moc"
