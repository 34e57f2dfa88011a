#include "placed_windows.hpp"

#include "form_window.hpp"
#include "x11.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <chrono>

namespace tarn::qt {

namespace {

// Every manager measured mapped a window and announced its frame within a
// few tens of milliseconds; a loaded machine gets twenty times that.
constexpr std::chrono::milliseconds kBound{2000};

QRect screen_of(const QWidget& w)
{
    const QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
}

// The X server counts device pixels and the toolkit logical ones, which
// differ at a scale above 1 (QT_SCALE_FACTOR). Placement works in the
// toolkit's; what comes from or goes to the server is converted here, from
// the screen's corner.
struct DevicePixels {
    explicit DevicePixels(const QWidget& w) : scale(w.devicePixelRatioF()), corner(screen_of(w).topLeft()) {}
    QPoint to_device(QPoint p) const { return corner + ((p - corner) * scale); }
    QPoint from_device(QPoint p) const { return corner + ((p - corner) / scale); }
    QMargins from_device(QMargins m) const
    {
        const auto f = [this](int v) { return qRound(v / scale); };
        return {f(m.left()), f(m.top()), f(m.right()), f(m.bottom())};
    }
    qreal scale;
    QPoint corner;
};

std::optional<QMargins> frame_of(FormWindow& w, const DevicePixels& device)
{
    std::optional<QMargins> frame = announced_frame(w);
    if (frame)
        frame = device.from_device(*frame);
    return frame;
}

std::optional<QPoint> client_place(FormWindow& w, const DevicePixels& device)
{
    std::optional<QPoint> at = client_origin(w);
    if (at)
        at = device.from_device(*at);
    return at;
}

} // namespace

void PlacedWindows::before_show(FormWindow& w)
{
    Place& p = places_[&w];
    const FormDescription& d = w.description();
    const DevicePixels device(w);
    if (!w.shown_before()) {
        const std::optional<QMargins> own = frame_of(w, device);
        p.wanted = placement_.first_place(d, screen_of(w), own);
        p.centring = d.StartUpPosition == StartUpPlacement::CenterScreen;
    } else if (p.left) {
        p.wanted = *p.left;
        p.centring = false;
    } else {
        p.wanted = w.geometry().topLeft();
        p.centring = false;
    }
    p.asked = placement_.request_for(d.BorderStyle, p.wanted);
    // The toolkit is told where the window will be, and the server what to
    // ask for. The toolkit may believe the window is there already (some
    // managers park a hidden window where its frame was, and tell it so),
    // so the server is told in any case.
    if (w.geometry().topLeft() != p.wanted)
        w.setGeometry(QRect(p.wanted, w.size()));
    // As it maps the window the toolkit puts it where the widget is, when
    // its window layer holds another place (one the manager reported for
    // the hidden window), which would undo the request: the window layer
    // is given the wanted place too, before the request.
    if (QWindow* handle = w.windowHandle(); handle && handle->geometry().topLeft() != p.wanted)
        handle->setGeometry(QRect(p.wanted, w.size()));
    ask_for_place(w, device.to_device(p.asked));
    p.stage = Stage::Mapping;
    const unsigned show = ++p.shows;
    QTimer::singleShot(kBound, this, [this, window = QPointer<FormWindow>(&w), show] {
        if (!window)
            return;
        auto it = places_.find(window.data());
        if (it != places_.end() && it->second.shows == show && it->second.stage == Stage::Mapping)
            it->second.stage = Stage::Shown;
    });
}

void PlacedWindows::leaving(FormWindow& w)
{
    Place& p = places_[&w];
    p.left = client_place(w, DevicePixels(w)).value_or(w.geometry().topLeft());
    p.stage = Stage::Hidden;
}

void PlacedWindows::forget(const FormWindow& w) { places_.erase(&w); }

void PlacedWindows::read(const QByteArray& event_type, void* message)
{
    const std::optional<unsigned long> news = placement_news_of(event_type, message);
    if (!news)
        return;
    auto* w = dynamic_cast<FormWindow*>(QWidget::find(static_cast<WId>(*news)));
    auto it = w ? places_.find(w) : places_.end();
    if (it != places_.end() && it->second.stage == Stage::Mapping)
        measure(*w, it->second);
}

// Once the window is mapped and the manager has announced its frame: the
// frame and the manager's reading are learnt, and the window is moved where
// it should be if it is not. The move of a mapped window is made directly:
// fvwm and the managers of the test matrix take it literally (Window Maker
// puts the client area 1 px right and 1 px lower).
void PlacedWindows::measure(FormWindow& w, Place& p)
{
    if (!w.isVisible() || !is_viewable(w))
        return;
    const DevicePixels device(w);
    const std::optional<QMargins> frame = frame_of(w, device);
    const std::optional<QPoint> landed = client_place(w, device);
    if (!frame || !landed)
        return;
    const QRect screen = screen_of(w);
    const FormBorderStyle kind = w.description().BorderStyle;
    placement_.mapped(kind, p.asked, *landed, w.size(), *frame, screen);
    p.stage = Stage::Shown;
    QPoint target = p.wanted;
    if (p.centring && frame_fits(screen, *frame))
        target = centred_client(screen, w.size(), *frame).topLeft();
    // Moved only where the manager's own reading explains the difference,
    // or for a centred window's real frame: a manager's reasons of its own
    // to put the window elsewhere are left to it.
    const bool misread = *landed - p.asked == placement_.shift_of(kind).value_or(QPoint()) && *landed != p.wanted;
    if (*landed != target && (p.centring || misread))
        ask_for_place(w, device.to_device(target));
}

} // namespace tarn::qt
