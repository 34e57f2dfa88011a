// Every reaction's steps reach the screen in their order. For each control
// with a reaction, from a state with the windows it hides on the screen,
// the maps and unmaps the X server reports (to a client of the test's own)
// must come in the order of the visibility changes the recording host
// records for the same click from the same state. Run under every window
// manager of scripts/window-managers.sh.

#include "common/x_map_watch.hpp"
#include "gui_session.hpp"
#include "window_manager.hpp"
#include "x_input.hpp"

#include "forms/forms.hpp"
#include "runtime/recording_host.hpp"

#include <QApplication>
#include <QLineEdit>

#include <map>

using namespace tarn;
using namespace tarn::testing;

namespace {

struct Change {
    FormId form;
    bool mapped;
    friend bool operator==(const Change&, const Change&) = default;
};

QString describe(const std::vector<Change>& changes)
{
    QStringList out;
    for (const Change& c : changes)
        out << QStringLiteral("%1 %2").arg(c.mapped ? "map" : "unmap", QString::fromUtf8(name_of(c.form).data()));
    return out.isEmpty() ? QStringLiteral("nothing") : out.join(", ");
}

bool is_login_check(const ControlDescription& c) { return c.Click.size() == 1 && c.Click[0].op == Operation::Builtin; }

// The windows on the screen before the click: every one the reaction hides
// or unloads, then the clicked window itself, which the operator has just
// brought to the front.
std::vector<FormId> before_the_click(FormId owner, Reaction steps)
{
    std::vector<FormId> forms;
    for (const EventAction& step : steps)
        if ((step.op == Operation::Hide || step.op == Operation::Unload) && step.form != owner &&
            std::find(forms.begin(), forms.end(), step.form) == forms.end())
            forms.push_back(step.form);
    forms.push_back(owner);
    return forms;
}

// What the recording host records for the click: a show of a hidden
// window maps it, a hide or destroy of a shown one unmaps it.
std::vector<Change> recorded_changes(FormId owner, ControlIndex control)
{
    RecordingHost host;
    HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
    FormRegistry registry{host, passwords, forms::registry_config()};
    const ControlDescription& c = forms::description(owner).Controls[control];
    for (FormId f : before_the_click(owner, c.Click))
        registry.show(f);
    if (is_login_check(c))
        host.type(owner, "txtPassword", "quill");
    std::map<FormId, bool> shown;
    for (std::size_t i = 0; i < kFormCount; ++i) {
        const auto f = static_cast<FormId>(i);
        shown[f] = host.window(f) && host.window(f)->visible;
    }
    host.clear_calls();
    host.click(owner, control);
    std::vector<Change> changes;
    for (const RecordingHost::Call& call : host.calls()) {
        const bool map = call.kind == RecordingHost::CallKind::Show;
        const bool unmap = call.kind == RecordingHost::CallKind::Hide || call.kind == RecordingHost::CallKind::Destroy;
        if ((map && !shown[call.form]) || (unmap && shown[call.form])) {
            shown[call.form] = map;
            changes.push_back({call.form, map});
        }
    }
    return changes;
}

// The Qt host, with each window put under the watch as it is created, before
// anything can map it.
class WatchedHost final : public WindowHost, public HostEvents {
public:
    qt::QtWindowHost qt;
    XMapWatch watch;
    std::map<WId, FormId> forms;
    int clicks = 0;

    void set_event_sink(HostEvents* sink) override
    {
        sink_ = sink;
        qt.set_event_sink(sink ? this : nullptr);
    }
    WindowHandle realise(FormId form, const FormDescription& description) override
    {
        const WindowHandle h = qt.realise(form, description);
        const WId id = qt.window(h)->winId();
        forms[id] = form;
        if (!watch.watch(id))
            qWarning("the X server refused to watch %s", name_of(form).data());
        return h;
    }
    void show(WindowHandle w) override { qt.show(w); }
    void hide(WindowHandle w) override { qt.hide(w); }
    void raise_and_activate(WindowHandle w) override { qt.raise_and_activate(w); }
    void destroy(WindowHandle w) override { qt.destroy(w); }
    void set_focus(WindowHandle w, ControlIndex c) override { qt.set_focus(w, c); }
    void select_all(WindowHandle w, ControlIndex c) override { qt.select_all(w, c); }
    std::string text(WindowHandle w, ControlIndex c) override { return qt.text(w, c); }
    void clear_text(WindowHandle w, ControlIndex c) override { qt.clear_text(w, c); }
    void message_box(std::string_view text, std::string_view title) override { qt.message_box(text, title); }
    void run_event_loop() override { qt.run_event_loop(); }
    void quit() override { qt.quit(); }

    void clicked(FormId f, ControlIndex c) override
    {
        ++clicks;
        sink_->clicked(f, c);
    }
    void close_requested(FormId f) override { sink_->close_requested(f); }

    // The X server's changes so far, for our windows, in its order.
    std::vector<Change> changes()
    {
        for (const XMapWatch::Change& c : watch.take())
            if (auto it = forms.find(c.window); it != forms.end())
                seen_.push_back({it->second, c.mapped});
        return seen_;
    }
    void forget_changes()
    {
        (void)changes();
        seen_.clear();
    }

private:
    HostEvents* sink_ = nullptr;
    std::vector<Change> seen_;
};

} // namespace

class StepOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qt::install_look();
        x_switch_off_key_repeat();
        QVERIFY2(XMapWatch().connected(), "no X server to watch");
    }

    void stepsReachTheScreenInTheirOrder_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("control");
        for (std::size_t f = 0; f < kFormCount; ++f) {
            const auto form = static_cast<FormId>(f);
            const FormDescription& d = forms::description(form);
            for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
                const ControlDescription& c = d.Controls[i];
                if (c.Click.empty())
                    continue;
                const std::string_view form_name = name_of(form);
                QString row =
                    QStringLiteral("%1.%2").arg(QString::fromUtf8(form_name.data(), qsizetype(form_name.size())),
                                                QString::fromUtf8(c.Name.data(), qsizetype(c.Name.size())));
                if (c.Index != kNoIndex)
                    row += QStringLiteral("(%1)").arg(c.Index);
                QTest::newRow(qPrintable(row)) << int(f) << int(i);
            }
        }
    }

    void stepsReachTheScreenInTheirOrder()
    {
        QFETCH(int, form);
        QFETCH(int, control);
        const auto owner = static_cast<FormId>(form);
        const auto index = static_cast<ControlIndex>(control);
        const ControlDescription& c = forms::description(owner).Controls[index];
        const std::vector<Change> expected = recorded_changes(owner, index);

        WatchedHost host;
        HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
        FormRegistry registry{host, passwords, forms::registry_config()};
        for (FormId f : before_the_click(owner, c.Click)) {
            registry.show(f);
            QVERIFY2(QTest::qWaitForWindowExposed(host.qt.window(registry.handle(f))), name_of(f).data());
        }
        qt::FormWindow* window = host.qt.window(registry.handle(owner));
        QVERIFY2(QTest::qWaitFor([window] { return has_the_keyboard(window); }, 5000),
                 qPrintable(who_has_the_keyboard()));
        if (is_login_check(c)) {
            auto* field =
                static_cast<QLineEdit*>(host.qt.control(registry.handle(owner), control_index(owner, "txtPassword")));
            field->setFocus(Qt::TabFocusReason);
            QVERIFY(x_type("quill"));
            QTRY_COMPARE(field->text(), QStringLiteral("quill"));
        }
        host.forget_changes();

        QWidget* target = host.qt.control(registry.handle(owner), index);
        const QPoint at = x_client_origin(window) + target->mapTo(window, target->rect().center());
        const QString where = QStringLiteral("the click on %1 at (%2, %3) never reached it; the window is at (%4, %5) "
                                             "on the server, (%6, %7) for the toolkit")
                                  .arg(target->objectName())
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(x_client_origin(window).x())
                                  .arg(x_client_origin(window).y())
                                  .arg(window->geometry().x())
                                  .arg(window->geometry().y());
        // A centred notice's OK is pressed with Space, which has it from the
        // first display: in Plasma's Wayland session a click made on the
        // notice as soon as it has the keyboard reaches the program without
        // clicking the button (KI-1 in docs/known-issues.md).
        if (forms::description(owner).StartUpPosition == StartUpPlacement::CenterScreen &&
            QApplication::focusWidget() == target) {
            QVERIFY(x_key("space"));
            QVERIFY2(QTest::qWaitFor([&host] { return host.clicks > 0; }, 5000), qPrintable(who_has_the_keyboard()));
        } else {
            QVERIFY2(again_until_seen([target] { return x_click(target); }, [&host] { return host.clicks > 0; },
                                      DroppedInput::FirstClickOnANewWindow),
                     qPrintable(where));
        }
        // Every change the recording host made must reach the server, and
        // the host must have nothing left to do.
        const bool all_seen = QTest::qWaitFor(
            [&] { return host.changes().size() >= expected.size() && !host.qt.steps_waiting(); }, 10000);
        const std::vector<Change> seen = host.changes();
        QVERIFY2(
            all_seen && seen == expected,
            qPrintable(
                QStringLiteral("the X server saw: %1\nthe steps' order: %2").arg(describe(seen), describe(expected))));
    }
};

QTEST_MAIN(StepOrder)
#include "step_order_test.moc"
