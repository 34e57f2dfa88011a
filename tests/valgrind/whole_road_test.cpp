// The whole road in one process, inside the application's own event loop:
// a wrong password and its message box, the login, every window opened by
// clicking what opens it, typed into, ticked, closed by its close box, then
// "Exit" and "Yes". A plain test in the suite; scripts/test.d/40-valgrind.sh
// runs it under memcheck as well.

#include "gui_session.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <set>

using namespace tarn;
using namespace tarn::testing;

namespace {

struct Opener {
    FormId form;
    ControlIndex control;
};

// The control whose click shows `target`, on another form.
std::optional<Opener> opener_of(FormId target)
{
    for (std::size_t i = 0; i < kFormCount; ++i) {
        const auto form = static_cast<FormId>(i);
        const auto& controls = forms::description(form).Controls;
        for (ControlIndex c = 0; c < controls.size(); ++c)
            for (const EventAction& step : controls[c].Click)
                if (form != target && step.op == Operation::Show && step.form == target)
                    return Opener{form, c};
    }
    return std::nullopt;
}

// Answers the next message box with its OK button once it is up.
void answer_next_message_box()
{
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
}

} // namespace

class Road : public QObject {
    Q_OBJECT

    GuiSession* session_ = nullptr;
    std::set<FormId> opened_;

    bool visible(FormId f) const { return session_->registry.state(f) == FormState::Visible; }

    void click(FormId form, ControlIndex control)
    {
        QWidget* w = session_->host.control(session_->registry.handle(form), control);
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    // Opens a form as the operator would: by clicking what shows it,
    // opening that first if need be.
    void open(FormId target)
    {
        if (visible(target))
            return;
        const auto by = opener_of(target);
        QVERIFY2(by, "every window can be opened by a click");
        open(by->form);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(visible(by->form));
        click(by->form, by->control);
        QTRY_VERIFY(visible(target));
        QVERIFY(QTest::qWaitForWindowExposed(session_->window(target)));
        opened_.insert(target);
    }

    void type_into_every_field(FormId form)
    {
        const auto& controls = forms::description(form).Controls;
        for (ControlIndex c = 0; c < controls.size(); ++c) {
            QWidget* w = session_->host.control(session_->registry.handle(form), c);
            if (auto* field = qobject_cast<QLineEdit*>(w)) {
                QTest::keyClicks(field, QStringLiteral("road 17 \u00c5\u00f8"));
                QCOMPARE(QString::fromStdString(session_->host.text(session_->registry.handle(form), c)),
                         field->text());
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                QVERIFY(box->isChecked());
            }
        }
    }

    void walk()
    {
        const FormId login = FormId::frmLogin;
        QVERIFY(QTest::qWaitForWindowExposed(session_->window(login)));
        auto* user = static_cast<QLineEdit*>(session_->control(login, "txtUserName"));
        auto* password = static_cast<QLineEdit*>(session_->control(login, "txtPassword"));
        QTest::keyClicks(user, QStringLiteral("operator"));
        QTest::keyClicks(password, QStringLiteral("Quill"));
        answer_next_message_box();
        click(login, control_index(login, "cmdOK"));
        QVERIFY(visible(login));
        QVERIFY(!QApplication::activeModalWidget());
        QTest::keyClicks(password, QStringLiteral("quill")); // replaces the selected wrong one
        click(login, control_index(login, "cmdOK"));
        QTRY_VERIFY(visible(FormId::AlertSystem));
        opened_ = {login, FormId::AlertSystem};

        for (std::size_t i = 0; i < kFormCount; ++i) {
            const auto form = static_cast<FormId>(i);
            if (form == login || form == FormId::AlertSystem || form == FormId::frmExitQues)
                continue;
            open(form);
            if (QTest::currentTestFailed())
                return;
            type_into_every_field(form);
            if (QTest::currentTestFailed())
                return;
            session_->window(form)->close(); // as the close box does
            QTRY_VERIFY(!visible(form));
        }

        const FormId question = FormId::frmExitQues;
        click(FormId::AlertSystem, control_index(FormId::AlertSystem, "Command1"));
        QTRY_VERIFY(visible(question));
        opened_.insert(question);
        click(question, control_index(question, "Command1")); // "Yes"
    }

private slots:
    void initTestCase() { qt::install_look(); }

    void loginEveryWindowExitYes()
    {
        GuiSession session;
        session_ = &session;
        bool walked = false;
        // The road runs inside the application's own event loop, which the
        // registry leaves when "Yes" has unloaded the last window.
        QTimer::singleShot(0, [&] {
            walk();
            walked = !QTest::currentTestFailed();
            if (!session.registry.ended())
                QCoreApplication::exit(1); // a failed road must not leave the loop running
        });
        session.registry.run();
        session_ = nullptr;
        QVERIFY2(walked, "the road stopped early");
        QVERIFY(session.registry.ended());
        QCOMPARE(session.registry.loaded_count(), 0);
        QCOMPARE(opened_.size(), kFormCount);
        qInfo("road: %zu windows opened, typed into and closed; %zu clicks reached the registry", opened_.size(),
              session.tap.clicks.size());
    }
};

QTEST_MAIN(Road)
#include "whole_road_test.moc"
