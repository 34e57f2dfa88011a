#include "qt_window_host.hpp"

#include "accessibility.hpp"
#include "controls.hpp"
#include "form_window.hpp"
#include "keyboard_handoff.hpp"
#include "look.hpp"
#include "placed_windows.hpp"
#include "text.hpp"
#include "window_icon.hpp"
#include "x11.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmapCache>
#include <QTimer>
#include <QWindow>

namespace tarn::qt {

namespace {

// Encoded here, into one buffer sized up front, rather than through Qt's
// converter: a field may hold a password, and no intermediate copy of it may
// be left in freed memory. Half of a UTF-16 pair (pasted in from a broken
// source) has no UTF-8 form; Qt would write '?', which cannot be told from a
// real one, so it becomes U+FFFD, the character meant for this.
std::string utf8_of(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) * 3);
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            put(QChar::surrogateToUcs4(c, text[++i]));
        else if (c.isSurrogate())
            put(QChar::ReplacementCharacter);
        else
            put(c.unicode());
    }
    return out;
}

// The toolkit's message box, which gives the keyboard back to its parent
// itself as it closes, whichever way it is dismissed (its button, Enter,
// Escape, the close box): every one of them ends in a hide.
class MessageBox final : public QMessageBox {
public:
    MessageBox(const QString& text, const QString& title, QWidget* parent, KeyboardHandOff& keyboard)
        : QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent), keyboard_(keyboard)
    {
    }
    void setVisible(bool visible) override
    {
        if (!visible && isVisible())
            keyboard_.box_closing(parentWidget());
        QMessageBox::setVisible(visible);
    }

private:
    KeyboardHandOff& keyboard_;
};

} // namespace

QtWindowHost::QtWindowHost()
    : mask_styles_(std::make_unique<MaskStyles>()), keyboard_(std::make_unique<KeyboardHandOff>()),
      placed_(std::make_unique<PlacedWindows>())
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The style caches its drawings under keys that are new for every window
    // (they name the palette instance), and this Qt keeps every key it ever
    // held, so each window opened would cost memory for good.
    QPixmapCache::setCacheLimit(0);
    install_accessibility();
    QApplication::setWindowIcon(program_icon()); // every window's, the message box's too
    // Whenever the toolkit is left with no active window, and whenever one
    // of ours is given the keyboard, the toolkit is checked against the X
    // server once it has handled the events read so far.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, keyboard_.get(), [this](QWindow* now) {
        if (!now)
            QTimer::singleShot(0, keyboard_.get(), [this] { take_back_the_keyboard(); });
    });
    keyboard_->on_focus_in([this] { take_back_the_keyboard(); });
    keyboard_->share_events_with([this](const QByteArray& type, void* message) { placed_->read(type, message); });
}

QtWindowHost::~QtWindowHost()
{
    // Steps still waiting for the manager go now, while everything they
    // use is still here.
    keyboard_->hurry();
    keyboard_.reset();
    for (auto& [h, w] : windows_)
        delete w;
    windows_.clear();
    // Windows unloaded from inside their own clicks were left for the event
    // loop to delete; finish that now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

FormWindow* QtWindowHost::window(WindowHandle window) const
{
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second;
}

QWidget* QtWindowHost::control(WindowHandle window, ControlIndex control) const
{
    FormWindow* w = this->window(window);
    return w ? w->control(control) : nullptr;
}

bool QtWindowHost::steps_waiting() const { return keyboard_->holding_steps(); }

WindowHandle QtWindowHost::realise(FormId form, const FormDescription& description)
{
    const auto handle = static_cast<WindowHandle>(next_handle_++);
    FormWindow::Events events{
        .clicked =
            [this, form, handle](ControlIndex i) {
                // The reaction may unload this window, and with it this
                // closure: nothing captured is used after it.
                QtWindowHost* const host = this;
                if (!host->sink_)
                    return;
                const QPointer<QWidget> outer = host->reacting_;
                host->reacting_ = host->window(handle);
                host->sink_->clicked(form, i);
                host->reacting_ = outer;
            },
        .close_requested =
            [this, form] {
                if (sink_)
                    sink_->close_requested(form);
            },
    };
    auto* w = new FormWindow(description, std::move(events), *mask_styles_);
    if (!description.ShowInTaskbar)
        keep_off_taskbar(*w);
    windows_.emplace(handle, w);
    return handle;
}

// Every step that changes what is on the screen, or where the keyboard
// is, goes in the order the registry asked for it.
void QtWindowHost::show(WindowHandle handle)
{
    FormWindow* w = window(handle);
    if (!w)
        return;
    keyboard_->in_order(ScreenOrder::Kind::Show, *w, [this, w = QPointer<FormWindow>(w)] {
        if (!w)
            return;
        placed_->before_show(*w);
        keyboard_->expect_activation(*w);
        w->show();
    });
}

void QtWindowHost::hide(WindowHandle handle)
{
    if (FormWindow* w = window(handle)) {
        keyboard_->in_order(ScreenOrder::Kind::TakeOff, *w, [this, w = QPointer<FormWindow>(w)] {
            if (!w)
                return;
            // It comes back with the focus on the control the operator left
            // it on, never inside the links.
            w->leave_links();
            placed_->leaving(*w);
            w->hide();
        });
    }
}

void QtWindowHost::raise_and_activate(WindowHandle handle)
{
    FormWindow* w = window(handle);
    if (!w)
        return;
    keyboard_->in_order(ScreenOrder::Kind::Other, *w, [this, w = QPointer<FormWindow>(w)] {
        if (!w)
            return;
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        keyboard_->activate(*w);
    });
}

void QtWindowHost::destroy(WindowHandle handle)
{
    auto it = windows_.find(handle);
    if (it == windows_.end())
        return;
    FormWindow* w = it->second;
    windows_.erase(it);
    placed_->forget(*w);
    w->detach();
    // The window may be the one delivering the click that unloads it, so
    // it is deleted later.
    keyboard_->in_order(ScreenOrder::Kind::TakeOff, *w, [w = QPointer<FormWindow>(w)] {
        if (!w)
            return;
        w->hide();
        w->deleteLater();
    });
}

void QtWindowHost::set_focus(WindowHandle handle, ControlIndex control)
{
    FormWindow* w = window(handle);
    QWidget* c = this->control(handle, control);
    if (!w || !c)
        return;
    keyboard_->in_order(ScreenOrder::Kind::Other, *w, [w = QPointer<FormWindow>(w), c = QPointer<QWidget>(c)] {
        if (!w || !c)
            return;
        // After a modal box the window must be active again before it can
        // take the focus back.
        if (w->isVisible() && !w->isActiveWindow())
            w->activateWindow();
        c->setFocus(Qt::OtherFocusReason);
    });
}

void QtWindowHost::select_all(WindowHandle handle, ControlIndex text_field)
{
    auto* field = qobject_cast<QLineEdit*>(control(handle, text_field));
    if (!field)
        return;
    keyboard_->in_order(ScreenOrder::Kind::Other, *field->window(), [field = QPointer<QLineEdit>(field)] {
        if (!field)
            return;
        field->home(false);
        field->end(true);
    });
}

std::string QtWindowHost::text(WindowHandle handle, ControlIndex text_field)
{
    auto* field = qobject_cast<QLineEdit*>(control(handle, text_field));
    return field ? utf8_of(field->text()) : std::string{};
}

void QtWindowHost::clear_text(WindowHandle handle, ControlIndex text_field)
{
    auto* field = qobject_cast<QLineEdit*>(control(handle, text_field));
    if (!field)
        return;
    // Holding the field's text while the field lets go of it leaves us the
    // one owner of its buffer, to overwrite before it is freed. A password
    // field's undo records are overwritten after.
    QString held = field->text();
    field->setText(QString());
    wipe_if_let_go(held);
    if (auto* password = dynamic_cast<PasswordField*>(field))
        password->forget_edits();
}

void QtWindowHost::message_box(std::string_view text, std::string_view title)
{
    // The box comes after every step asked for before it.
    keyboard_->hurry();
    {
        QWidget* parent = reacting_ && reacting_->isVisible() ? reacting_.data() : QApplication::activeWindow();
        // On the heap: its parent may be unloaded, and deleted with its
        // children, by an event the box's own loop handles after the box
        // has closed (a click a manager passes on late).
        const QPointer<MessageBox> box = new MessageBox(qs(text), qs(title), parent, *keyboard_);
        box->setWindowModality(Qt::ApplicationModal);
        box->setEscapeButton(QMessageBox::Ok);
        box->exec();
        delete box.data();
    }
    // Only once the box is gone is it no longer the active window.
    take_back_the_keyboard();
    // The toolkit may still take the closed box for the active window until
    // it has read the box's focus events; look again once it has.
    QTimer::singleShot(0, keyboard_.get(), [this] { take_back_the_keyboard(); });
}

// The toolkit can miss the focus event that tells it one of our windows has
// the keyboard, and then keys reach a window that believes it is inactive:
// it shows no caret, and assistive tools hear that nothing has the focus.
// - A manager may hand the keyboard to the window behind a modal box when
//   it is clicked; the box takes it back, but if the box closes while the
//   window behind still has it, the focus does not move again.
// - The toolkit takes its own request to activate a window, when it comes
//   back to it, for the keyboard itself. If the manager then leaves the
//   keyboard where it was (fluxbox, at times), the window is hidden and
//   shown again, and the manager gives it the keyboard now, the toolkit's
//   windows still name it focused from before while its widgets forgot it
//   at the hide: the new focus event changes nothing for either.
// - A focus-out read with no focus-in after it leaves no window active.
// When the X server has the keyboard on one of our windows and the toolkit
// knows no active window on screen, the toolkit is given the focus event it
// missed, or, where its windows already have it, its widgets are told.
void QtWindowHost::take_back_the_keyboard()
{
    const std::optional<unsigned long> focus = x_input_focus();
    const QWidget* active = QApplication::activeWindow();
    if (!focus || (active && active->isVisible()))
        return;
    for (const auto& [handle, w] : windows_)
        if (w->isVisible() && w->winId() == *focus) {
            if (w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle()) {
                // Deprecated from Qt 6.5 on for applications, whose windows
                // the platform activates; here the platform already has.
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                QApplication::setActiveWindow(w);
                QT_WARNING_POP
            } else {
                announce_input_focus(*w);
            }
            return;
        }
}

void QtWindowHost::run_event_loop()
{
    loop_running_ = true;
    QApplication::exec();
    loop_running_ = false;
}

// Leaving a loop that is not running would make every later modal loop
// return at once, so only a running loop is asked to stop.
void QtWindowHost::quit()
{
    if (loop_running_)
        QCoreApplication::exit(0);
}

} // namespace tarn::qt
