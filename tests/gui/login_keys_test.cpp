// The login window's keys, masking and message box, and focus coming back
// where it was, through real X input.

#include "focus_log.hpp"
#include "gui_session.hpp"
#include "modal_box.hpp"
#include "window_manager.hpp"
#include "x_input.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QWindow>

using namespace tarn;
using namespace tarn::testing;

namespace {

QString focused_name() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

} // namespace

class LoginKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiSession> s_;

    qt::FormWindow* open_login()
    {
        s_ = std::make_unique<GuiSession>();
        qt::FormWindow* w = s_->open(FormId::frmLogin);
        if (w && !QTest::qWaitForWindowActive(w))
            return nullptr;
        // Keys go where the X server's focus is: wait until it has settled on
        // the window and the first field, also on a loaded machine.
        if (!QTest::qWaitFor(
                [&] { return x_input_focus() == w->winId() && focused_name() == QLatin1String("txtUserName"); }))
            return nullptr;
        return w;
    }
    QLineEdit* field(std::string_view name) { return static_cast<QLineEdit*>(s_->control(FormId::frmLogin, name)); }

private slots:
    void initTestCase() { qt::install_look(); }
    void cleanup() { s_.reset(); }

    void focusStartsInTheUserNameAndTabWrapsBothWays()
    {
        QVERIFY(open_login());
        QTRY_COMPARE(focused_name(), QString("txtUserName"));
        const QStringList forward{"txtPassword", "cmdOK", "cmdCancel", "txtUserName"};
        for (const QString& next : forward) {
            QVERIFY(x_key("Tab"));
            QTRY_COMPARE(focused_name(), next);
        }
        const QStringList backward{"cmdCancel", "cmdOK", "txtPassword", "txtUserName"};
        for (const QString& next : backward) {
            QVERIFY(x_key("shift+Tab"));
            QTRY_COMPARE(focused_name(), next);
        }
    }

    void accessKeysJumpToTheirFields()
    {
        QVERIFY(open_login());
        QVERIFY(x_key("alt+p"));
        QTRY_COMPARE(focused_name(), QString("txtPassword"));
        QVERIFY(x_key("alt+u"));
        QTRY_COMPARE(focused_name(), QString("txtUserName"));
    }

    void thePasswordShowsOnlyMaskCharacters()
    {
        QVERIFY(open_login());
        QVERIFY(x_key("alt+p"));
        QVERIFY(x_type("quill"));
        QTRY_COMPARE(field("txtPassword")->displayText(), QString("*****"));
        QCOMPARE(s_->host.text(s_->registry.handle(FormId::frmLogin), control_index(FormId::frmLogin, "txtPassword")),
                 std::string("quill"));
    }

    void enterInTheUserNameChecksThePassword()
    {
        QVERIFY(open_login());
        QVERIFY(x_type("operator"));
        QVERIFY(x_key("alt+p"));
        QVERIFY(x_type("quill"));
        QVERIFY(x_key("alt+u"));
        QVERIFY(x_key("Return"));
        QTRY_VERIFY(s_->registry.state(FormId::AlertSystem) == FormState::Visible);
        QVERIFY(s_->registry.state(FormId::frmLogin) == FormState::Hidden);
    }

    void enterOnTheFocusedCancelAndEscapeEndTheApplication_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("escape") << QStringList{"Escape"};
        QTest::newRow("enter on cancel") << QStringList{"shift+Tab", "Return"};
        QTest::newRow("space on cancel") << QStringList{"shift+Tab", "space"};
    }

    void enterOnTheFocusedCancelAndEscapeEndTheApplication()
    {
        QFETCH(QStringList, keys);
        QVERIFY(open_login());
        for (const QString& k : keys)
            QVERIFY(x_key(k));
        QTRY_VERIFY(s_->registry.ended());
        QVERIFY(s_->registry.state(FormId::frmLogin) == FormState::NotLoaded);
    }

    void aWrongPasswordShowsTheBoxThenSelectsTheField_data()
    {
        QTest::addColumn<QString>("dismiss");
        QTest::newRow("enter") << "Return";
        QTest::newRow("escape") << "Escape";
        QTest::newRow("space") << "space";
        QTest::newRow("close box") << "close box";
    }

    void aWrongPasswordShowsTheBoxThenSelectsTheField()
    {
        QFETCH(QString, dismiss);
        const bool close_box = dismiss == QLatin1String("close box");
        QVERIFY(open_login());
        QVERIFY(x_type("ops"));
        QVERIFY(x_key("alt+p"));
        QVERIFY(x_type("Quill"));
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::Warning;
        qsizetype buttons = 0;
        bool login_blocked = false;
        bool cancel_clicked = false;
        ModalBoxWatch watch([&](QMessageBox& box) {
            text = box.text();
            title = box.windowTitle();
            icon = box.icon();
            buttons = box.buttons().size();
            login_blocked = !s_->window(FormId::frmLogin)->isEnabled() ||
                            QApplication::activeModalWidget() != s_->window(FormId::frmLogin);
            // A click on the login's Cancel must not get through; some
            // managers hand the keyboard to the login for it.
            QWidget* cancel = s_->control(FormId::frmLogin, "cmdCancel");
            const QPoint on_cancel = cancel->mapToGlobal(cancel->rect().center());
            if (window_manager().passes_clicks_behind_a_modal_box) {
                cancel_clicked = x_click_delivered(on_cancel, cancel->window()->winId());
                if (!cancel_clicked)
                    return;
            } else {
                cancel_clicked = x_click(on_cancel);
            }
            // The dismissal follows at a hand's pace: a click a manager held
            // behind the box and a dismissal within the same moment can
            // still reach the login after the box (an open fault).
            QTest::qWait(QApplication::doubleClickInterval());
            const QPointer<QMessageBox> up(&box);
            const auto dismissed = [&] { return !up || !up->isVisible(); };
            // Keys go to the box once the X server has its keyboard on it;
            // the manager acts on its close box once it names it active.
            if (!close_box && !x_keyboard_on(up))
                return;
            if (close_box && !QTest::qWaitFor([&] { return up && x_active_window() == up->winId(); }))
                return;
            // Return and Escape close the box on their press, and a hand
            // lets go of the key only after that; Space clicks OK on its
            // release.
            const bool on_press = dismiss == QLatin1String("Return") || dismiss == QLatin1String("Escape");
            const auto input = [&] {
                return close_box ? x_click_close_box(up) : on_press ? x_key_down(dismiss) : x_key(dismiss);
            };
            (void)again_until_seen(input, dismissed,
                                   close_box ? DroppedInput::FirstCloseOfANewWindow : DroppedInput::None);
            if (on_press)
                x_key_up(dismiss);
        });
        QVERIFY(x_key("Return"));
        QTRY_VERIFY(watch.seen());
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
        QVERIFY2(!watch.forced(), "the box did not close");
        // A key the X server still held down would swallow its next press.
        QTRY_VERIFY2(x_keys_held().empty(), "the X server holds a key down after the box");
        QCOMPARE(text, QString("Invalid Password, try again!"));
        QCOMPARE(title, QString("Login"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
        QVERIFY(login_blocked);
        QVERIFY2(cancel_clicked,
                 window_manager().passes_clicks_behind_a_modal_box
                     ? "the click on Cancel behind the box did not reach the program while the box was up"
                     : "the click on Cancel behind the box could not be made");
        // Only the OK that Enter gave: the click on Cancel did not get through.
        QCOMPARE(s_->tap.clicks.size(), 1u);
        QCOMPARE(s_->tap.clicks[0].second, control_index(FormId::frmLogin, "cmdOK"));
        QVERIFY(s_->registry.state(FormId::frmLogin) == FormState::Visible);
        QCOMPARE(field("txtUserName")->text(), QString("ops"));
        QTRY_COMPARE(focused_name(), QString("txtPassword"));
        QCOMPARE(field("txtPassword")->selectedText(), QString("Quill"));
        QVERIFY(x_type("quill"));
        QTRY_COMPARE(field("txtPassword")->text(), QString("quill"));
    }

    void focusComesBackWhereItWasAfterHideAndShow()
    {
        s_ = std::make_unique<GuiSession>();
        // Rare under fluxbox: after the show the console had the keyboard
        // again, as the toolkit, the X server and the manager all said.
        FocusLog log;
        const auto print_on_failure = qScopeGuard([&log] {
            if (QTest::currentTestFailed())
                log.print("the focus as the toolkit moved it:");
        });
        QVERIFY(s_->open(FormId::AlertSystem));
        qt::FormWindow* w = s_->open(FormId::frmProbes);
        QVERIFY(w && QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(focused_name(), QString("Text1"));
        QVERIFY(x_key("Tab"));
        QTRY_COMPARE(focused_name(), QString("Text2"));
        log.mark("hide");
        s_->registry.hide(FormId::frmProbes);
        // Hidden as far as the window manager is concerned too, and the
        // keyboard handed on to another window of ours, as it is when an
        // operator's click or key there asks for the show. Managers hand it
        // on a moment later, which would otherwise come after the show
        // below and take the keyboard from it (icewm; kwin once, on a loaded
        // machine); fluxbox, on a loaded machine, has taken five seconds to
        // let go.
        QTRY_VERIFY_WITH_TIMEOUT(
            !w->isVisible() && x_active_window() != w->winId() && QWidget::find(x_input_focus()) != nullptr, 15000);
        log.mark("show");
        s_->registry.show(FormId::frmProbes);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_VERIFY2(focused_name() == QString("Text2"), qPrintable(who_has_the_keyboard()));
    }

    // A focus-out the toolkit reads while the X server keeps the keyboard on
    // the window (seen under fluxbox on a loaded machine after a hide and a
    // show) leaves the toolkit naming no window active, with no caret and
    // nothing focused for assistive tools, until the program gives it the
    // focus event it missed.
    void aStrayFocusOutDoesNotLeaveTheWindowInactive()
    {
        s_ = std::make_unique<GuiSession>();
        QVERIFY(s_->open(FormId::AlertSystem));
        qt::FormWindow* w = s_->open(FormId::frmProbes);
        QVERIFY(w && QTest::qWaitForWindowActive(w) && x_keyboard_on(w));
        QVERIFY(x_key("Tab"));
        QTRY_COMPARE(focused_name(), QString("Text2"));
        bool left = false;
        const QMetaObject::Connection watch = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                                      [&left](QWindow* now) { left = left || now == nullptr; });
        QVERIFY(x_say_the_keyboard_left(w->winId()));
        QTRY_VERIFY2(left, "the toolkit still names a window active");
        disconnect(watch);
        QTRY_VERIFY2(w->isActiveWindow() && focused_name() == QString("Text2"), qPrintable(who_has_the_keyboard()));
        QCOMPARE(x_input_focus(), w->winId());
        auto* text2 = static_cast<QLineEdit*>(s_->control(FormId::frmProbes, "Text2"));
        QVERIFY(x_type("7"));
        QTRY_VERIFY2(text2->text().contains('7'), qPrintable(text2->text()));
    }

    // The toolkit takes its own request to activate a window, when it comes
    // back to it, for the keyboard itself. A manager that leaves the
    // keyboard where it was (fluxbox, at times) leaves the toolkit believing
    // the window has it; once the window is hidden and shown, and the
    // manager now gives it the keyboard, its widgets must know it too.
    void aWindowShownAgainHasTheKeyboardAfterAnActivationLeftUndone()
    {
        s_ = std::make_unique<GuiSession>();
        qt::FormWindow* alert = s_->open(FormId::AlertSystem);
        qt::FormWindow* w = s_->open(FormId::frmProbes);
        QVERIFY(alert && w && QTest::qWaitForWindowActive(w) && x_keyboard_on(w));
        QTRY_VERIFY(x_active_window() == w->winId());
        {
            // Held still until the hide, the manager can neither move the
            // keyboard back nor act on the program's own requests, as
            // fluxbox did not.
            const ManagerStopped manager;
            if (!manager.stopped())
                QSKIP("the window manager cannot be held still in this session");
            QVERIFY(x_give_the_keyboard_to(alert->winId()));
            QTRY_VERIFY(alert->isActiveWindow());
            QVERIFY(x_offer_the_keyboard_late(w->winId(), LateOffer::ActivationRequest));
            QTRY_VERIFY(w->isActiveWindow());
            QCOMPARE(x_input_focus(), alert->winId());
            s_->registry.hide(FormId::frmProbes);
            QTRY_VERIFY(!w->isVisible());
        }
        // Shown again once the manager has let it go, as a reaction does.
        QTRY_VERIFY(!x_property(w, "WM_STATE").contains(QLatin1String("Normal")));
        s_->registry.show(FormId::frmProbes);
        QVERIFY(x_keyboard_on(w));
        QTRY_VERIFY2(w->isActiveWindow() && focused_name() == QString("Text1"), qPrintable(who_has_the_keyboard()));
    }

    void enterClicksTheFocusedButtonElseTheDefault()
    {
        s_ = std::make_unique<GuiSession>();
        QVERIFY(s_->open(FormId::AlertSystem));
        qt::FormWindow* q = s_->open(FormId::frmExitQues);
        QVERIFY(q && QTest::qWaitForWindowActive(q));
        QTRY_COMPARE(focused_name(), QString("Command1"));
        QVERIFY(x_key("Tab"));
        QTRY_COMPARE(focused_name(), QString("frmExitQues"));
        QVERIFY(x_key("Escape")); // no Cancel button: nothing happens
        QVERIFY(x_key("Return")); // "No"
        QTRY_VERIFY(s_->registry.state(FormId::frmExitQues) == FormState::NotLoaded);
        // Return's click is the only one: Escape gave none.
        QCOMPARE(s_->tap.clicks.size(), 1u);
        QCOMPARE(s_->tap.clicks[0].second, control_index(FormId::frmExitQues, "frmExitQues"));
        QVERIFY(!s_->registry.ended());
    }
};

QTEST_MAIN(LoginKeys)
#include "login_keys_test.moc"
