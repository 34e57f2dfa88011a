// Whatever lands in a text field (nothing, the most it takes, far more,
// control characters, bytes that are not UTF-8, right-to-left text, piles of
// combining marks, emoji) is pasted through the real clipboard and X keys
// into every field of every window: nothing crashes or hangs, the field
// keeps to its length, what the host reads back is the field's own text as
// valid UTF-8, and the login still answers. The password check compares
// bytes exactly: near misses of "quill" are refused.

#include "app/settings.hpp"
#include "forms/forms.hpp"
#include "host/form_window.hpp"
#include "host/look.hpp"
#include "host/qt_window_host.hpp"
#include "x_input.hpp"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

using namespace tarn;
using namespace tarn::testing;

namespace {

struct Field {
    FormId form;
    std::string_view name;
};

// Every text field there is.
constexpr Field kFields[] = {
    {FormId::frmLogin, "txtUserName"}, {FormId::frmLogin, "txtPassword"}, {FormId::frmDetail0, "Text1"},
    {FormId::frmDetail1, "Text1"},     {FormId::frmDetail2, "Text1"},     {FormId::frmProbes, "Text1"},
    {FormId::frmProbes, "Text2"},      {FormId::frmProbes, "Text3"},      {FormId::frmTraceroute, "Text1"},
};

bool valid_utf8(const std::string& s)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    return !decoder.hasError();
}

// The production verifier over an empty settings folder: the built-in
// default hash of "quill".
struct Session {
    qt::QtWindowHost host;
    SettingsPasswordVerifier passwords;
    FormRegistry registry{host, passwords, forms::registry_config()};

    ControlIndex index(const Field& f) const { return find_control(forms::description(f.form), f.name); }
    QLineEdit* field(const Field& f) const
    {
        return qobject_cast<QLineEdit*>(host.control(registry.handle(f.form), index(f)));
    }
    std::string text(const Field& f) { return host.text(registry.handle(f.form), index(f)); }

    // Shows the form, active, with the focus in the field and the X
    // server's keyboard on the window, where keys go.
    QLineEdit* open(const Field& f)
    {
        registry.show(f.form);
        QWidget* window = host.window(registry.handle(f.form));
        if (!window || !QTest::qWaitForWindowActive(window))
            return nullptr;
        QLineEdit* line = field(f);
        host.set_focus(registry.handle(f.form), index(f));
        return QTest::qWaitFor(
                   [&] { return QApplication::focusWidget() == line && x_input_focus() == window->winId(); })
                   ? line
                   : nullptr;
    }
};

// Puts bytes on the clipboard as plain text, as another program would.
void clipboard_bytes(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

void clipboard_text(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// Counts the paste keys that reach a field. A paste is done while its key
// is delivered, so once a count is seen, that many pastes have happened,
// however little they changed.
struct PasteKeys : QObject {
    const QWidget* field;
    int seen = 0;
    explicit PasteKeys(const QWidget* f) : field(f) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* to, QEvent* e) override
    {
        if (to == field && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste))
            ++seen;
        return false;
    }
};

// Pastes into the field `times` times through X; every paste key must
// arrive, once.
bool paste(const QWidget* field, int times)
{
    PasteKeys pastes(field);
    for (int n = 1; n <= times; ++n)
        if (!x_key("ctrl+v") || !QTest::qWaitFor([&] { return pastes.seen >= n; }))
            return false;
    return pastes.seen == times;
}

QString repeated(const QString& unit, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Answers the login with Return through X and returns the message box's
// text, or "(accepted)" when the console opened instead. The box runs its
// own event loop, so it is answered from a timer inside that loop.
QString submit_login(Session& s)
{
    QString shown;
    QTimer answer;
    bool pressed = false;
    answer.setInterval(20);
    // Return goes to the box once the X server has the keyboard on it, and
    // once only: a second Return would reach the login behind the box.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->text();
        if (!pressed && QApplication::activeWindow() == box && x_input_focus() == box->winId()) {
            pressed = true;
            x_key("Return");
        }
    });
    answer.start();
    if (!x_key("Return"))
        return "(the key could not be made)";
    const bool answered = QTest::qWaitFor([&] {
        return (!shown.isEmpty() && !QApplication::activeModalWidget()) ||
               s.registry.state(FormId::AlertSystem) == FormState::Visible;
    });
    answer.stop();
    if (!answered)
        return "(no answer)";
    return shown.isEmpty() ? QStringLiteral("(accepted)") : shown;
}

// Each half of a UTF-16 pair without its other half becomes U+FFFD.
QString with_halves_replaced(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

class BadInput : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

private slots:
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        qt::install_look();
    }

    void everyFieldSurvivesEveryText_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");     // put on the clipboard as text
        QTest::addColumn<QByteArray>("bytes"); // or, when not empty, as raw bytes
        QTest::addColumn<QString>("expected"); // what the field then holds; "*" for no fixed answer
        const int longest = QLineEdit().maxLength();
        const QString most(longest, u'x');
        const QString nul = QStringLiteral("quill") + QChar(0) + QStringLiteral("x");
        // Hebrew, Arabic and a right-to-left override round an ASCII word.
        const QString right_to_left =
            QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 \u202eevil\u202c 42");
        const QString combining = QStringLiteral("e\u0301a") + repeated(QStringLiteral("\u0301\u0317"), 300);
        // A family joined by zero-width joiners, a flag, a thumb with a skin tone.
        const QString emoji =
            QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467 \U0001F1F3\U0001F1F4 \U0001F44D\U0001F3FD");
        struct Case {
            const char* name;
            QString text;
            QByteArray bytes;
            QString expected;
        };
        const Case cases[] = {
            {"empty", QString(), {}, QString()},
            {"longest", most, {}, most},
            {"beyond the longest", most + repeated(QStringLiteral("yz"), 500), {}, most},
            {"emoji beyond the longest", repeated(QStringLiteral("\U0001F642"), longest), {}, "*"},
            {"nul", nul, {}, "*"},
            {"control characters",
             QStringLiteral("a\tb\x01"
                            "c\x1b"
                            "d\x7f"
                            "e\u0085"
                            "f\u2028g\rh\ni"),
             {},
             "*"},
            {"lone surrogate", QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd"), {}, "*"},
            {"invalid utf-8", {}, QByteArray("ok\xff\xfe\xc3\x28 \xed\xa0\x80 \xf8\x88\x80\x80\x80!"), "*"},
            {"right to left", right_to_left, {}, right_to_left},
            {"combining marks", combining, {}, combining},
            {"emoji", emoji, {}, emoji},
        };
        for (int f = 0; f < static_cast<int>(std::size(kFields)); ++f)
            for (const Case& c : cases)
                QTest::addRow("%s.%s %s", std::string(name_of(kFields[f].form)).c_str(),
                              std::string(kFields[f].name).c_str(), c.name)
                    << f << c.text << c.bytes << c.expected;
    }

    void everyFieldSurvivesEveryText()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const Field& f = kFields[field];
        Session s;
        QLineEdit* line = s.open(f);
        QVERIFY(line);

        if (bytes.isEmpty())
            clipboard_text(text);
        else
            clipboard_bytes(bytes);
        QVERIFY(paste(line, 2)); // a second paste appends, up to the length limit

        QVERIFY(line->text().size() <= line->maxLength());
        if (expected != "*" && !text.isEmpty()) {
            const QString twice = expected + expected;
            QCOMPARE(line->text(), twice.left(line->maxLength()));
        }
        const std::string read = s.text(f);
        QVERIFY2(valid_utf8(read), "the host hands the registry valid UTF-8");
        // Half of a UTF-16 pair has no UTF-8 form: it reads back as U+FFFD,
        // never as a '?' that a real one would also give.
        QCOMPARE(QString::fromStdString(read), with_halves_replaced(line->text()));
        QVERIFY(!line->window()->grab().isNull()); // draws whatever it holds
        QCOMPARE(QApplication::focusWidget(), line);

        if (f.name == "txtPassword") {
            QCOMPARE(submit_login(s), QStringLiteral("Invalid Password, try again!"));
            QTRY_COMPARE(QApplication::focusWidget(), line);
            QCOMPARE(line->selectedText(), line->text());
        }
    }

    void thePasswordCheckIsExact_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("quill") << QStringLiteral("quill") << true;
        QTest::newRow("trailing nul") << QStringLiteral("quill") + QChar(0) << false;
        QTest::newRow("full-width letters") << QStringLiteral("\uff51\uff55\uff49\uff4c\uff4c") << false;
        QTest::newRow("trailing zero-width space") << QStringLiteral("quill\u200b") << false;
        QTest::newRow("leading zero-width space") << QStringLiteral("\u200bquill") << false;
        QTest::newRow("zero-width joiner inside") << QStringLiteral("qu\u200dill") << false;
        QTest::newRow("soft hyphen") << QStringLiteral("quil\u00adl") << false;
        QTest::newRow("cyrillic i") << QStringLiteral("qu\u0456ll") << false;
        QTest::newRow("upper case") << QStringLiteral("QUILL") << false;
        QTest::newRow("trailing tab") << QStringLiteral("quill\t") << false;
        QTest::newRow("combining mark") << QStringLiteral("quill\u0301") << false;
    }

    // Pasted through X into the password field, read back by the host and
    // checked by the verifier the console uses.
    void thePasswordCheckIsExact()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const Field f{FormId::frmLogin, "txtPassword"};
        Session s;
        QLineEdit* line = s.open(f);
        QVERIFY(line);
        clipboard_text(password);
        QVERIFY(paste(line, 1));
        QVERIFY(!line->text().isEmpty());
        const QString answer = submit_login(s);
        if (accepted) {
            QCOMPARE(answer, QStringLiteral("(accepted)"));
            return;
        }
        QCOMPARE(answer, QStringLiteral("Invalid Password, try again!"));
        // Whatever the field kept of it, the host read that exactly.
        QCOMPARE(QString::fromStdString(s.text(f)), line->text());
    }
};

QTEST_MAIN(BadInput)
#include "bad_input_test.moc"
