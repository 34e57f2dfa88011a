// The login window, the console's links and the exit question.

#include "recording/session.hpp"

#include <array>
#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarn::testing {
namespace {

using K = RecordingHost::CallKind;
using enum FormId;

// Both inputs are std::string, not const char*, so that a case can carry an embedded NUL. An empty
// user means that the field is left untouched, not that an empty text is typed.
struct PasswordCase {
    const char* name;
    std::string user;
    std::string password;
    bool accepted;
};

void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

class LoginPassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(LoginPassword, OnlyTheExactPasswordOpensTheConsole)
{
    const PasswordCase c = GetParam();
    Session s;
    s.registry.run();
    if (!c.user.empty()) {
        ASSERT_TRUE(s.host.type(frmLogin, "txtUserName", c.user));
    }
    ASSERT_TRUE(s.host.type(frmLogin, "txtPassword", c.password));
    ASSERT_TRUE(s.press(frmLogin, "Login"));

    // The boxes decide the outcome: none means accepted, exactly one means refused. This test does
    // not clear the record, so a box raised at an earlier step would count too.
    const auto boxes = s.host.calls_of(K::MessageBox);
    if (c.accepted) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(s.state(frmLogin), FormState::Hidden) << "the login stays loaded for the rest of the run";
        EXPECT_TRUE(s.visible(AlertSystem));
        // The accepted password leaves its field before the window hides;
        // the user name is not a secret and stays.
        EXPECT_EQ(s.host.text_of(frmLogin, "txtPassword"), "");
        EXPECT_EQ(s.host.text_of(frmLogin, "txtUserName"), c.user);
        EXPECT_EQ(s.host.calls_of(K::ClearText).size(), 1u);
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(s.host.calls_of(K::ClearText).empty()) << "a refused password stays in its field";
    EXPECT_EQ(s.host.text_of(frmLogin, "txtPassword"), c.password);
    EXPECT_EQ(boxes[0].text, "Invalid Password, try again!");
    EXPECT_EQ(boxes[0].title, "Login");
    EXPECT_TRUE(s.visible(frmLogin));
    EXPECT_EQ(s.state(AlertSystem), FormState::NotLoaded);
    EXPECT_EQ(s.host.text_of(frmLogin, "txtUserName"), c.user) << "the user name is kept";
    // Focus and selection come after the box, so typing replaces the password.
    const auto& calls = s.host.calls();
    // The size is unsigned, so with fewer than two calls the index size() - 2 would wrap round to
    // a huge number.
    ASSERT_GE(calls.size(), 2u);
    const ControlIndex password = control(FormId::frmLogin, "txtPassword");
    // The two calls must be the last of all, focus first and selection second. Whole records are
    // compared, so fields not named in the initialisers must hold their defaults.
    EXPECT_EQ(calls[calls.size() - 2],
              (RecordingHost::Call{.kind = K::SetFocus, .form = frmLogin, .control = password}));
    EXPECT_EQ(calls.back(), (RecordingHost::Call{.kind = K::SelectAll, .form = frmLogin, .control = password}));
    ASSERT_TRUE(s.host.type(frmLogin, "txtPassword", "quill"));
    EXPECT_EQ(s.host.text_of(frmLogin, "txtPassword"), "quill");
}

// Two rows are accepted and ten refused. The row with the NUL gives its length, 6, because a
// std::string built from the bare literal would stop at the NUL and hold the right password. The
// names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LoginPassword,
                         ::testing::Values(PasswordCase{"right_no_user", "", "quill", true},
                                           PasswordCase{"right_any_user", "anyone at all", "quill", true},
                                           PasswordCase{"upper_case", "ops", "QUILL", false},
                                           PasswordCase{"capitalised", "ops", "Quill", false},
                                           PasswordCase{"space_before", "ops", " quill", false},
                                           PasswordCase{"space_after", "ops", "quill ", false},
                                           PasswordCase{"empty", "ops", "", false},
                                           PasswordCase{"prefix", "ops", "quil", false},
                                           PasswordCase{"longer", "ops", "quills", false},
                                           PasswordCase{"trailing_nul", "ops", std::string("quill\0", 6), false},
                                           PasswordCase{"zero_width_space", "ops", "qu\u200Bill", false},
                                           PasswordCase{"full_width", "ops", "\uFF51\uFF55\uFF49\uFF4C\uFF4C", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Login, OnlyThePasswordFieldIsRead)
{
    Session s;
    s.registry.run();
    s.host.type(frmLogin, "txtUserName", "someone");
    s.host.type(frmLogin, "txtPassword", "quill");
    s.press(frmLogin, "Login");
    // Counted over the whole login, so a read of the user name would raise the count to two even
    // if its result were ignored.
    const auto reads = s.host.calls_of(K::Text);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].control, control(FormId::frmLogin, "txtPassword"));
}

TEST(Login, CancelEndsTheApplication)
{
    Session s;
    s.registry.run();
    ASSERT_TRUE(s.press(frmLogin, "Cancel"));
    EXPECT_TRUE(s.registry.ended());
    EXPECT_EQ(s.host.window_count(), 0u);
}

TEST(Login, NoOtherWindowTakesAClickWhileTheMessageBoxIsUp)
{
    Session s;
    s.registry.run();
    // Starts as true so that the test also fails if the hook below never runs.
    bool delivered = true;
    // The hook runs inside the press of Login further down, while the box is still up, so this is
    // a click nested in another click. The captured locals must outlive that press.
    s.host.while_message_box = [&] { delivered = static_cast<bool>(s.press(frmLogin, "Cancel")); };
    s.host.type(frmLogin, "txtPassword", "wrong");
    s.press(frmLogin, "Login");
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(s.visible(frmLogin));
}

TEST(Login, DamagedStoredHashRefusesEveryPasswordAndSaysWhere)
{
    // Built by hand because the verifier needs its own stored hash and path. The registry is
    // declared last and so destroyed first, before the verifier and the host it was given.
    RecordingHost host;
    HashedPasswordVerifier passwords{"$argon2id$v=19$m=not-a-number", "/home/op/.config/tarn/tarn.ini"};
    FormRegistry registry{host, passwords, forms::registry_config()};
    registry.run();
    host.type(frmLogin, "txtPassword", "quill");
    press(host, frmLogin, "Login");
    const auto boxes = host.calls_of(K::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("/home/op/.config/tarn/tarn.ini"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(registry.state(AlertSystem), FormState::NotLoaded);
}

// The console's links and its "Exit" button, by what they say.
struct LinkCase {
    const char* caption;
    FormId opens;
};

// GoogleTest allows only letters, digits and underscores in a parameter name, so spaces are
// dropped: "Spam Wall Acks" becomes SpamWallAcks. Captions that differ only in the dropped
// characters would give the same name, which GoogleTest rejects.
std::string test_name(std::string_view caption)
{
    std::string out;
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (const char ch : caption)
        if (std::isalnum(static_cast<unsigned char>(ch)))
            out += ch;
    return out;
}

// Used twice: as the parameters of ConsoleLink and as the console's part of the Captions test. A
// console control that gains a reaction needs a row here, or the Captions test fails.
const std::vector<LinkCase> kConsoleCases = {
    {"Alert Deamon", frmDeamon},        {"Spam Wall Acks", frmAcks},
    {"Review Pending Rules", frmRules}, {"Escalation Protocol", frmEscalation},
    {"Alert Window", frmAlert},         {"Traceroute", frmTraceroute},
    {"Probe Statistics", frmProbes},    {"Exit", frmExitQues},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << '"' << c.caption << '"'; }

class ConsoleLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ConsoleLink, OpensItsWindowOnceAndRaisesItOnTheSecondClick)
{
    Session s;
    s.log_in();
    const LinkCase c = GetParam();
    // One slot of this snapshot is changed to give the expected result, so the comparison covers
    // every form: a second window opening, or the console hiding, fails as well.
    const States before = s.states();
    ASSERT_TRUE(s.press(AlertSystem, c.caption));
    States expected = before;
    expected[slot(c.opens)] = FormState::Visible;
    EXPECT_EQ(s.states(), expected) << "only " << name_of(c.opens) << " opens";
    EXPECT_EQ(s.host.active(), c.opens);
    const std::size_t windows = s.host.window_count();
    s.host.clear_calls();
    ASSERT_TRUE(s.press(AlertSystem, c.caption));
    EXPECT_EQ(s.host.window_count(), windows);
    ASSERT_EQ(s.host.calls().size(), 1u);
    EXPECT_EQ(s.host.calls()[0].kind, K::RaiseAndActivate);
    EXPECT_EQ(s.host.calls()[0].form, c.opens);
}

INSTANTIATE_TEST_SUITE_P(AllSevenAndExit, ConsoleLink, ::testing::ValuesIn(kConsoleCases),
                         [](const auto& info) { return test_name(info.param.caption); });

// Every control of these three windows that reacts is pressed by what it
// says somewhere in this file: the console's in the cases above, the login's
// and the exit question's in their own tests.
TEST(Captions, EveryReactingControlOfTheLoginConsoleAndExitIsPressed)
{
    // The sets are compared for equality, which works both ways: a reacting control without a
    // press fails, and so does a listed control that does not react.
    ControlSet pressed;
    for (const LinkCase& c : kConsoleCases)
        pressed.emplace(AlertSystem, control_reading(AlertSystem, c.caption));
    // Kept by hand to match the LoginPassword, Login and ExitQuestion tests. Nothing ties the list
    // to them, so removing a press there means removing its pair here.
    for (const auto& [form, caption] : {std::pair{frmLogin, "Login"}, std::pair{frmLogin, "Cancel"},
                                        std::pair{frmExitQues, "Yes"}, std::pair{frmExitQues, "No"}})
        pressed.emplace(form, control_reading(form, caption));
    EXPECT_EQ(pressed, reacting_controls(std::array{frmLogin, AlertSystem, frmExitQues}));
}

TEST(Console, HeadingPictureAndFrameDoNothing)
{
    Session s;
    s.log_in();
    s.host.clear_calls();
    for (const char* name : {"heading", "Image1", "Line1", "Line2", "Line3", "Line4"})
        ASSERT_TRUE(s.host.click(AlertSystem, name)) << name;
    EXPECT_TRUE(s.host.calls().empty());
}

TEST(Console, ClosingItEndsTheRunInTheExitOrder)
{
    Session s;
    s.log_in();
    ASSERT_TRUE(s.press(AlertSystem, "Alert Deamon"));
    ASSERT_TRUE(s.press(AlertSystem, "Probe Statistics"));
    s.host.clear_calls();
    ASSERT_TRUE(s.host.close(AlertSystem));
    EXPECT_TRUE(s.registry.ended());
    std::vector<FormId> destroyed;
    // Collected in the order of the calls, because the order is what is tested. The login was
    // loaded before the other three, yet it goes third, since the expected order goes by name;
    // being hidden does not spare it.
    for (const auto& c : s.host.calls_of(K::Destroy))
        destroyed.push_back(c.form);
    EXPECT_EQ(destroyed, (std::vector<FormId>{AlertSystem, frmDeamon, frmLogin, frmProbes}));
}

// The order itself (every form once, the question first, then by name) is
// checked when the forms are built, in forms/catalogue.hpp.
TEST(ExitQuestion, YesUnloadsEveryFormInOrderAndEnds)
{
    Session s;
    s.log_in();
    // Open, hidden and never-opened windows together.
    ASSERT_TRUE(s.press(AlertSystem, "Review Pending Rules"));
    // Nothing here opened frmMessage2. Hiding it loads it without showing it, which is why it
    // appears among the destroyed windows below.
    s.registry.hide(FormId::frmMessage2);
    ASSERT_TRUE(s.press(AlertSystem, "Spam Wall Acks"));
    ASSERT_TRUE(s.press(AlertSystem, "Alert Window"));
    ASSERT_TRUE(s.press(AlertSystem, "Exit"));
    s.host.clear_calls();
    ASSERT_TRUE(s.press(frmExitQues, "Yes"));

    std::vector<FormId> destroyed;
    for (const auto& c : s.host.calls_of(K::Destroy))
        destroyed.push_back(c.form);
    // frmRules was opened before frmAcks and frmAlert but goes last, and the question, opened
    // last, goes first. Forms that were not loaded, such as frmDeamon, give no Destroy.
    EXPECT_EQ(destroyed,
              (std::vector<FormId>{frmExitQues, AlertSystem, frmAcks, frmAlert, frmLogin, frmMessage2, frmRules}));
    EXPECT_EQ(s.registry.loaded_count(), 0);
    EXPECT_EQ(s.host.window_count(), 0u);
    EXPECT_TRUE(s.registry.ended());
    EXPECT_EQ(s.host.calls().back().kind, K::Quit);
}

TEST(ExitQuestion, YesWithOnlyTheLoginLoadedEnds)
{
    Session s;
    s.log_in();
    ASSERT_TRUE(s.press(AlertSystem, "Exit"));
    ASSERT_TRUE(s.press(frmExitQues, "Yes"));
    EXPECT_TRUE(s.registry.ended());
}

TEST(ExitQuestion, NoAndTheCloseBoxLeaveEverythingElseAsItWas)
{
    for (const bool by_close_box : {false, true}) {
        Session s;
        s.log_in();
        ASSERT_TRUE(s.press(AlertSystem, "Alert Window"));
        ASSERT_TRUE(s.press(AlertSystem, "Exit"));
        ASSERT_TRUE(s.press(AlertSystem, "Exit")); // a second "Exit" only raises the question
        // Login, console, alert window and question make four; a second question window would make
        // five.
        EXPECT_EQ(s.host.calls_of(K::Realise).size(), 4u);
        s.host.clear_calls();
        ASSERT_TRUE(by_close_box ? s.host.close(frmExitQues) : static_cast<bool>(s.press(frmExitQues, "No")));
        // A single call, the Destroy of the question: raising or focusing another window
        // afterwards would fail.
        ASSERT_EQ(s.host.calls().size(), 1u);
        EXPECT_EQ(s.host.calls()[0].kind, K::Destroy);
        EXPECT_EQ(s.state(frmExitQues), FormState::NotLoaded);
        EXPECT_TRUE(s.visible(AlertSystem));
        EXPECT_TRUE(s.visible(frmAlert));
        EXPECT_FALSE(s.registry.ended());
    }
}

TEST(ExitQuestion, FocusStartsOnYes)
{
    Session s;
    s.log_in();
    ASSERT_TRUE(s.press(AlertSystem, "Exit"));
    EXPECT_EQ(s.host.window(frmExitQues)->focus, control(FormId::frmExitQues, "Command1"));
}

} // namespace
} // namespace tarn::testing
