#include "qt_run.hpp"

#include "registry_mirror.hpp"

#include "x_driver.hpp"

#include "host/x11.hpp"

#include "gui/gui_session.hpp"
#include "gui/x_input.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <set>

namespace tarn::model {

namespace {

using qt::FormWindow;

std::string widget_name(const QWidget* w)
{
    if (auto* f = dynamic_cast<const FormWindow*>(w))
        return form_name(f->description().Name);
    return w ? w->objectName().toStdString() : std::string("nothing");
}

std::string point(QPoint p) { return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")"; }

// Lets Qt handle what has arrived, and deletes what was left for deletion.
void pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <class Done>
bool wait_for(Done done, int timeout_ms = 3000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        pump();
        if (done())
            return true;
        if (t.elapsed() > timeout_ms)
            return false;
        QThread::msleep(1);
    }
}

std::set<const QWidget*> form_windows_alive()
{
    std::set<const QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<FormWindow*>(w))
            out.insert(w);
    return out;
}

class QtRun {
public:
    QtRun(EventSource& source, Figures& figures, std::function<void(const Event&)> after_each)
        : source_(source), figures_(figures), after_each_(std::move(after_each))
    {
        // Windows a faulty host left behind were reported by the run that
        // leaked them; they must not fail the next one, which may be a
        // shrinking replay.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<FormWindow*>(w))
                delete w;
        box_watch_.setInterval(15);
        QObject::connect(&box_watch_, &QTimer::timeout, [this] { answer_message_box(); });
        box_watch_.start();
    }

    std::optional<Failure> play()
    {
        for (;;) {
            run_once();
            session_.reset();
            pump();
            if (failure_ || source_done_)
                return failure_;
            if (!form_windows_alive().empty())
                return Failure{source_.index(), "windows are left over after the application ended"};
            // Once the application has ended, only a restart is possible.
            if (!source_.next(model_))
                return std::nullopt;
        }
    }

private:
    // One run of the application: the registry shows the login window and
    // enters the event loop, where the events are played; the loop must
    // end exactly when the model says the application does.
    void run_once()
    {
        session_ = std::make_unique<testing::GuiSession>();
        model_ = LifecycleModel(kQtTraits);
        clicks_.clear();
        closes_.clear();
        boxes_ = 0;
        ++figures_.lives;
        QObject life;
        QTimer::singleShot(0, &life, [this, &life] {
            play_events();
            if (!failure_ && model_.ended()) {
                // The registry has asked the loop to stop; it must not run on.
                QTimer::singleShot(3000, &life, [this] {
                    fail("the event loop went on after the end");
                    QCoreApplication::exit(1);
                });
            }
        });
        session_->registry.run();
        if (failure_ || source_done_)
            return;
        if (!model_.ended())
            fail("the event loop stopped while the application should run on");
        else if (auto d = after_the_end())
            fail(*d);
    }

    void fail(std::string what)
    {
        if (!failure_)
            failure_ = Failure{source_.index(), std::move(what)};
    }

    void play_events()
    {
        model_.start();
        if (auto d = settle()) {
            fail("at start-up: " + *d);
            QCoreApplication::exit(1);
            return;
        }
        while (!model_.ended()) {
            const std::optional<Event> e = source_.next(model_);
            if (!e) {
                source_done_ = true;
                QCoreApplication::exit(0);
                return;
            }
            const bool console_was_visible = model_.visible(FormId::AlertSystem);
            std::optional<std::string> d = act(*e);
            if (!d) {
                if (after_each_)
                    after_each_(*e);
                d = settle();
            }
            if (d) {
                fail(*d);
                QCoreApplication::exit(1);
                return;
            }
            figures_.count(*e, model_, console_was_visible);
        }
    }

    // Carries out one event through the X server and the model alike, then
    // waits until the host has reported what it should.
    std::optional<std::string> act(const Event& e)
    {
        FormWindow* w = session_->window(e.form);
        if (!w || !w->isVisible())
            return form_name(e.form) + " has no window on screen to act on";
        XGesture x;
        // The window the model knows to be in front needs no raising. Keys
        // wait until the window has the keyboard; a click needs only the
        // window on top, which activation waits for.
        if (model_.active() != e.form) {
            x.activate(w);
            const bool keys_first = e.kind == EventKind::Key ||
                                    (e.kind == EventKind::Close && e.way == CloseWay::AltF4) ||
                                    (e.kind == EventKind::Type && model_.instance(e.form).focus == e.control);
            if (keys_first) {
                if (auto d = send(
                        x, [w] { return testing::has_the_keyboard(w); }, e))
                    return d;
            }
        }
        model_.activated(e.form);
        const Instance& in = model_.instance(e.form);
        switch (e.kind) {
        case EventKind::Click: {
            x.click(centre_of(w->control(e.control)));
            clicks_.emplace_back(e.form, e.control);
            model_.click(e.form, e.control);
            return send(
                x, [this] { return session_->tap.clicks.size() >= clicks_.size(); }, e);
        }
        case EventKind::Close:
            if (e.way == CloseWay::CloseBox)
                x.click(close_box_of(w));
            else
                x.key("alt+F4");
            closes_.push_back(e.form);
            model_.close(e.form);
            return send(
                x, [this] { return session_->tap.closes.size() >= closes_.size(); }, e);
        case EventKind::Type: {
            auto* field = static_cast<QLineEdit*>(w->control(e.control));
            // Into a field without the focus: click near its end first. The
            // window manager holds a click back while it focuses the window
            // but lets keys through, so the typing waits until the field has
            // the keyboard; End then puts the caret after what is there.
            if (in.focus != e.control) {
                x.click(field->mapToGlobal(QPoint(field->width() - 4, field->height() / 2)));
                if (auto d = send(
                        x, [w, field] { return testing::has_the_keyboard(w, field); }, e))
                    return d;
                x.key("End");
            }
            x.type(QString::fromStdString(e.text));
            model_.type(e.form, e.control, e.text);
            const QString expected = QString::fromStdString(model_.instance(e.form).text(e.control));
            return send(
                x, [field, expected] { return field->text() == expected; }, e);
        }
        case EventKind::Toggle: {
            auto* box = static_cast<QCheckBox*>(w->control(e.control));
            x.click(centre_of(box));
            model_.toggle(e.form, e.control);
            const bool expected = model_.instance(e.form).checked(e.control);
            return send(
                x, [box, expected] { return box->isChecked() == expected; }, e);
        }
        case EventKind::Key: return press(x, w, e);
        case EventKind::Move: return drag(x, w, e);
        case EventKind::Restart: break;
        }
        return std::nullopt;
    }

    std::optional<std::string> press(XGesture& x, FormWindow* w, const Event& e)
    {
        const KeyEffect k = model_.key_effect(e.form, e.key);
        x.key(QString::fromStdString(key_name(e.key)));
        model_.key(e.form, e.key);
        QWidget* target = k.control == kNoControl ? nullptr : w->control(k.control);
        switch (k.kind) {
        case KeyEffect::Kind::Click:
            clicks_.emplace_back(e.form, k.control);
            return send(
                x, [this] { return session_->tap.clicks.size() >= clicks_.size(); }, e);
        case KeyEffect::Kind::Toggle: {
            const bool expected = model_.instance(e.form).checked(k.control);
            return send(
                x, [target, expected] { return static_cast<QCheckBox*>(target)->isChecked() == expected; }, e);
        }
        case KeyEffect::Kind::TypeSpace: {
            const QString expected = QString::fromStdString(model_.instance(e.form).text(k.control));
            return send(
                x, [target, expected] { return static_cast<QLineEdit*>(target)->text() == expected; }, e);
        }
        case KeyEffect::Kind::Focus:
            return send(
                x, [w, target] { return w->focusWidget() == target; }, e);
        case KeyEffect::Kind::Nothing:
            // Nothing to wait for; anything it did wrongly shows in the checks.
            return send(
                x, [] { return true; }, e);
        }
        return std::nullopt;
    }

    // Drags the window by its title bar, kept on the screen. The window
    // manager may hold it back at an edge, so where it lands is where it
    // was left.
    std::optional<std::string> drag(XGesture& x, FormWindow* w, const Event& e)
    {
        const QRect frame = w->frameGeometry();
        const QRect screen = w->screen()->geometry();
        auto within = [](int want, int low, int high) { return low <= high ? std::clamp(want, low, high) : 0; };
        const QPoint delta(within(e.delta.x, screen.left() - frame.left(), screen.right() - frame.right()),
                           within(e.delta.y, screen.top() - frame.top(), screen.bottom() - frame.bottom()));
        const QPoint before = w->geometry().topLeft();
        x.drag(title_bar_of(w), title_bar_of(w) + delta);
        if (!x.send())
            return "the input could not be made to " + describe(e);
        if (!delta.isNull())
            wait_for([w, before] { return w->geometry().topLeft() != before; }, 500);
        // The manager may move it in more than one step; its last one comes
        // within a moment of the first.
        wait_for([] { return false; }, 30);
        model_.set_position(e.form, {w->geometry().left(), w->geometry().top()});
        return std::nullopt;
    }

    template <class Done>
    std::optional<std::string> send(XGesture& x, Done done, const Event& e, int timeout_ms = 3000)
    {
        if (!x.send())
            return "the input could not be made to " + describe(e);
        if (!wait_for(done, timeout_ms)) {
            const std::optional<std::string> seen = compare();
            return "the host showed no sign of: " + describe(e) + (seen ? " (" + *seen + ")" : "");
        }
        return std::nullopt;
    }

    // The wrong-password box: checked, then a click on the login's Cancel
    // (which must not get through), then one click on OK, which must close
    // it. Runs inside the box's own loop, inside the login's click.
    void answer_message_box()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        if (box == answered_) {
            if (box_clock_.elapsed() > 5000) {
                fail("the message box did not close on a click on its OK");
                box->reject();
            }
            return;
        }
        // Answered once it is on screen where the toolkit believes it is (it
        // centres itself on its parent as it appears), or after five seconds.
        if (box != seen_) {
            seen_ = box;
            box_clock_.start();
        }
        if (qt::client_origin(*box) != box->geometry().topLeft() && box_clock_.elapsed() < 5000)
            return;
        answered_ = box;
        box_clock_.start();
        ++boxes_;
        ++figures_.rejected;
        if (box->text() != "Invalid Password, try again!" || box->windowTitle() != "Login" ||
            box->icon() != QMessageBox::NoIcon || box->buttons().size() != 1)
            fail("an unexpected message box: " + box->text().toStdString());
        if (FormWindow* login = session_ ? session_->window(FormId::frmLogin) : nullptr; login && login->isVisible()) {
            // Delivered before OK is clicked: a manager that holds a click
            // to focus the window under it may pass it on late.
            if (!testing::x_click_delivered(centre_of(login->control(find_control(login->description(), "cmdCancel"))),
                                            login->winId()))
                fail("the click on the login's Cancel under the message box did not arrive");
            // At a hand's pace: two clicks within the double-click time are
            // one double click to the toolkit, and the box's button then
            // misses the second.
            QTest::qWait(QApplication::doubleClickInterval());
        }
        click_ok(box);
    }

    void click_ok(QMessageBox* box)
    {
        if (box->buttons().isEmpty()) {
            box->reject();
            return;
        }
        XGesture x;
        if (!x.click(centre_of(box->buttons().first())).send())
            fail("the click on the message box's OK could not be made");
    }

    // Waits for the host to agree with the model. Qt, the X server and the
    // window manager all saying that no window of ours has the keyboard is
    // a failure of its own: keys the operator types would go nowhere.
    std::optional<std::string> settle()
    {
        std::optional<std::string> d = settle_and_compare();
        if (d && no_window_has_the_keyboard())
            return "the keyboard reaches no window of ours (" + testing::who_has_the_keyboard().toStdString() +
                   "): " + *d;
        return d;
    }

    std::optional<std::string> settle_and_compare()
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            pump();
            std::optional<std::string> d = compare();
            if (!d)
                return d;
            if (t.elapsed() > 2000)
                return *d + " (" + testing::who_has_the_keyboard().toStdString() + ")";
            QThread::msleep(2);
        }
    }

    std::optional<std::string> compare()
    {
        const FormRegistry& registry = session_->registry;
        const testing::EventTap& tap = session_->tap;
        if (failure_)
            return failure_->what;
        if (tap.clicks != clicks_) {
            std::string what =
                std::to_string(tap.clicks.size()) + " clicks reported, " + std::to_string(clicks_.size()) + " made";
            if (!tap.clicks.empty())
                what += "; the last reported on " + control_name(tap.clicks.back().first, tap.clicks.back().second);
            return what;
        }
        if (tap.closes != closes_)
            return std::to_string(tap.closes.size()) + " close requests reported, " + std::to_string(closes_.size()) +
                   " made";
        if (boxes_ != model_.rejected_logins())
            return std::to_string(boxes_) + " message boxes, the model expects " +
                   std::to_string(model_.rejected_logins());
        if (registry.ended() != model_.ended())
            return model_.ended() ? "the application should have ended" : "the application ended too soon";
        if (registry.loaded_count() != model_.loaded_count())
            return "loaded count " + std::to_string(registry.loaded_count()) + ", the model " +
                   std::to_string(model_.loaded_count());

        std::set<const QWidget*> loaded_windows;
        for (std::size_t i = 0; i < kFormCount; ++i) {
            const auto f = static_cast<FormId>(i);
            if (mirror(registry.state(f)) != model_.state(f))
                return form_name(f) + " differs between the registry and the model";
            if (model_.state(f) == State::NotLoaded)
                continue;
            FormWindow* w = session_->window(f);
            if (!w)
                return form_name(f) + " is loaded but has no window";
            loaded_windows.insert(w);
            if (auto d = compare_window(f, *w))
                return d;
        }
        if (form_windows_alive() != loaded_windows)
            return std::to_string(form_windows_alive().size()) + " form windows alive for " +
                   std::to_string(loaded_windows.size()) + " loaded forms";

        if (const auto active = model_.active()) {
            FormWindow* w = session_->window(*active);
            if (QApplication::activeWindow() != w)
                return form_name(*active) + " should be the active window, not " +
                       widget_name(QApplication::activeWindow());
            // Qt may call a window active before the X server sends it keys,
            // and the window manager may learn of it later still.
            if (const WId x_focus = x_input_focus(); x_focus != w->winId())
                return form_name(*active) + " should have the X input focus, which is on " + window_named(x_focus);
            if (const WId wm_active = x_active_window(); wm_active != w->winId())
                return form_name(*active) + " should be the window manager's active window, not " +
                       window_named(wm_active);
            const ControlIndex focus = model_.instance(*active).focus;
            if (focus != kNoControl && QApplication::focusWidget() != w->control(focus))
                return "the keyboard focus is on " + widget_name(QApplication::focusWidget()) + ", not " +
                       control_name(*active, focus);
        }
        return std::nullopt;
    }

    std::optional<std::string> compare_window(FormId f, FormWindow& w)
    {
        const bool visible = model_.visible(f);
        if (w.isVisible() != visible)
            return form_name(f) + (visible ? " should be on screen" : " should be hidden");
        const Instance& in = model_.instance(f);
        const FormDescription& d = w.description();
        for (ControlIndex c = 0; c < d.Controls.size(); ++c) {
            if (d.Controls[c].Kind == ControlKind::TextBox) {
                auto* field = static_cast<QLineEdit*>(w.control(c));
                if (field->text().toStdString() != in.text(c))
                    return control_name(f, c) + " holds \"" + field->text().toStdString() + "\", the model \"" +
                           in.text(c) + "\"";
                if (c == in.focus && field->selectedText().toStdString() != (in.selected ? in.text(c) : ""))
                    return control_name(f, c) + " has \"" + field->selectedText().toStdString() +
                           "\" selected against the model";
            } else if (d.Controls[c].Kind == ControlKind::CheckBox) {
                if (static_cast<QCheckBox*>(w.control(c))->isChecked() != in.checked(c))
                    return control_name(f, c) + " is ticked against the model";
            }
        }
        const QWidget* expected_focus = in.focus == kNoControl ? nullptr : w.control(in.focus);
        if (w.focusWidget() != expected_focus)
            return form_name(f) + ": focus on " + widget_name(w.focusWidget()) + ", the model has it on " +
                   widget_name(expected_focus);
        return visible ? compare_position(f, w) : std::nullopt;
    }

    // Where the window was left; on its first display after a load, where
    // its description puts it.
    std::optional<std::string> compare_position(FormId f, FormWindow& w)
    {
        const QPoint at = w.geometry().topLeft();
        if (const auto& left = model_.instance(f).position) {
            if (at != QPoint(left->x, left->y))
                return form_name(f) + " is at " + point(at) + ", it was left at " + point({left->x, left->y});
            return std::nullopt;
        }
        const FormDescription& d = w.description();
        if (d.StartUpPosition == StartUpPlacement::Manual) {
            if (at != qt::px(d.ClientLeft, d.ClientTop))
                return form_name(f) + " is at " + point(at) + " on its first display, not where described";
        } else {
            const QPoint off = w.frameGeometry().center() - w.screen()->geometry().center();
            if (off.manhattanLength() > 2)
                return form_name(f) + " is not centred on its first display";
        }
        model_.set_position(f, {at.x(), at.y()});
        return std::nullopt;
    }

    bool no_window_has_the_keyboard() const
    {
        return model_.active() && !QApplication::activeWindow() && !QApplication::activeModalWidget() &&
               !is_ours(x_input_focus()) && !is_ours(x_active_window());
    }

    bool is_ours(WId id) const
    {
        const QWidgetList all = QApplication::topLevelWidgets();
        return id && std::ranges::any_of(all, [id](const QWidget* w) { return w->internalWinId() == id; });
    }

    std::string window_named(WId id) const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->internalWinId() == id)
                return widget_name(w);
        if (id == 0)
            return "no window";
        return "window 0x" + QString::number(id, 16).toStdString() + ", not of this application";
    }

    // After the end nothing more may reach the registry, and no window may
    // be left.
    std::optional<std::string> after_the_end()
    {
        wait_for([] { return false; }, 50);
        if (session_->tap.clicks != clicks_ || session_->tap.closes != closes_)
            return "an event was delivered after the end";
        if (!form_windows_alive().empty())
            return "windows are left over after the end";
        return std::nullopt;
    }

    EventSource& source_;
    Figures& figures_;
    std::function<void(const Event&)> after_each_;
    std::unique_ptr<testing::GuiSession> session_;
    LifecycleModel model_{kQtTraits};
    std::vector<std::pair<FormId, ControlIndex>> clicks_; // made, in order
    std::vector<FormId> closes_;
    int boxes_ = 0;
    std::optional<Failure> failure_;
    bool source_done_ = false;
    QTimer box_watch_;
    QPointer<QMessageBox> answered_;
    QPointer<QMessageBox> seen_;
    QElapsedTimer box_clock_;
};

} // namespace

std::optional<Failure> play_on_qt_host(EventSource& source, Figures& figures,
                                       std::function<void(const Event&)> after_each)
{
    return QtRun(source, figures, std::move(after_each)).play();
}

} // namespace tarn::model
