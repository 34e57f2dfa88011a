// Every window at a scale above 1 (QT_SCALE_FACTOR), as the X server holds
// it: client areas and control boxes keep the proportions of the twips at
// that scale, and the topology picture is drawn from its double-size source.

#include "gui_session.hpp"

#include <QApplication>
#include <QLabel>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace tarn;
using namespace tarn::testing;

namespace {

template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* x_connection() { return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

// The client area in device pixels, relative to the screen's corner.
QRect x_client_area(const QWidget* window)
{
    xcb_connection_t* c = x_connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    XReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    if (!g)
        return {};
    XReply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, g->root, 0, 0), nullptr), &std::free);
    if (!t)
        return {};
    return {t->dst_x, t->dst_y, g->width, g->height};
}

struct Scaled {
    double scale;
    // Twips converted at the scaled resolution.
    double operator()(Twips t) const { return t.value / twips_per_pixel(96.0 * scale); }
};

// The box in device pixels, fractional where the scale leaves it between
// pixels, relative to the control's container.
QRectF device_box(const QWidget* w, double scale)
{
    const QRect r = w->geometry();
    return {r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale};
}

bool within_a_pixel(double a, double b) { return std::abs(a - b) <= 1.0; }

QString describe(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class HiDpiGeometry : public QObject {
    Q_OBJECT

    double scale_ = 1.0;

private slots:
    void initTestCase()
    {
        qt::install_look();
        scale_ = qApp->devicePixelRatio();
        QVERIFY2(scale_ > 1.0, "run with QT_SCALE_FACTOR above 1");
    }

    void everyWindowKeepsItsProportions_data() { add_form_rows(); }

    void everyWindowKeepsItsProportions()
    {
        QFETCH(int, form);
        const auto id = static_cast<FormId>(form);
        const FormDescription& d = forms::description(id);
        const Scaled at{scale_};
        GuiSession s;
        qt::FormWindow* w = s.open(id);
        QVERIFY(w);

        const QRect client = x_client_area(w);
        QVERIFY2(within_a_pixel(client.width(), at(d.ClientWidth)) &&
                     within_a_pixel(client.height(), at(d.ClientHeight)),
                 qPrintable(describe(client)));
        if (d.StartUpPosition == StartUpPlacement::Manual) {
            QTRY_VERIFY2(within_a_pixel(x_client_area(w).x(), at(d.ClientLeft)) &&
                             within_a_pixel(x_client_area(w).y(), at(d.ClientTop)),
                         qPrintable(describe(x_client_area(w))));
        }

        for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
            const ControlDescription& c = d.Controls[i];
            const QRectF box = device_box(w->control(i), scale_);
            const QString where = QString::fromUtf8(c.Name.data(), c.Name.size()) + ": " + describe(box);
            if (c.Kind == ControlKind::Line) {
                // A line's box runs from one end pixel to the other, both included.
                const auto [left, right] = std::minmax(c.X1.value, c.X2.value);
                const auto [top, bottom] = std::minmax(c.Y1.value, c.Y2.value);
                QVERIFY2(within_a_pixel(box.left(), at(left)) && within_a_pixel(box.top(), at(top)) &&
                             within_a_pixel(box.right() - scale_, at(right)) &&
                             within_a_pixel(box.bottom() - scale_, at(bottom)),
                         qPrintable(where));
                continue;
            }
            QVERIFY2(within_a_pixel(box.left(), at(c.Left)) && within_a_pixel(box.top(), at(c.Top)) &&
                         within_a_pixel(box.width(), at(c.Width)) && within_a_pixel(box.height(), at(c.Height)),
                     qPrintable(where));
        }
    }

    // Drawn from the double-size source, the same one for every window, at
    // the picture's natural size: on screen it is that source brought
    // smoothly to the device's pixels, not the single-size one enlarged.
    void theTopologyPictureIsSharp()
    {
        const ControlIndex image = find_control(forms::description(FormId::AlertSystem), "Image1");
        const QSize natural(480, 231);
        qint64 first_key = 0;
        for (int opening = 0; opening < 2; ++opening) {
            GuiSession s;
            qt::FormWindow* w = s.open(FormId::AlertSystem);
            QVERIFY(w);
            auto* label = static_cast<QLabel*>(w->control(image));
            const QPixmap pm = label->pixmap();
            QCOMPARE(pm.size(), natural * 2);
            QCOMPARE(pm.deviceIndependentSize().toSize(), natural);
            if (opening == 0)
                first_key = pm.cacheKey();
            else
                QCOMPARE(pm.cacheKey(), first_key); // decoded once, shared

            const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), (QSizeF(natural) * scale_).toSize());
            const QImage expected = pm.toImage()
                                        .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        .convertToFormat(QImage::Format_RGB32);
            int differing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    differing += shown.pixel(x, y) != expected.pixel(x, y);
            QCOMPARE(differing, 0);
        }
    }
};

QTEST_MAIN(HiDpiGeometry)
#include "hidpi_geometry_test.moc"
