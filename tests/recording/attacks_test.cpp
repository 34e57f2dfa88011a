// The attack review windows: the alert table, the three message windows, the
// three detail windows and the rule-stored notice.

#include "recording/session.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tarn::testing {
namespace {

using K = RecordingHost::CallKind;
using enum FormId;
using enum FormState;

// The sweeps over every control run on this list, so a window left out of it would escape the
// checks for stray reactions and for the look rules.
constexpr std::array<FormId, 8> kAttackForms = {frmAlert,   frmMessage0, frmMessage1, frmMessage2,
                                                frmDetail0, frmDetail1,  frmDetail2,  frmStore};

// Ties together what belongs to one attack. The id and count strings serve both as captions to
// click and as text expected in the titles and labels of the other windows, so they must match the
// form descriptions to the letter.
struct Attack {
    int n;
    FormId message;
    FormId detail;
    const char* id;      // the link to the message in frmAlert
    const char* count;   // the link to the details in frmAlert
    const char* subject; // the subject label in frmAlert
};

// The position in the array equals n, and tests rely on both: some pick kAttacks[2] to get
// frmDetail2, and the table test computes a row's place from n.
constexpr std::array<Attack, 3> kAttacks = {{
    {0, frmMessage0, frmDetail0, "1000000", "1000", "Label6"},
    {1, frmMessage1, frmDetail1, "1000001", "200", "Label7"},
    {2, frmMessage2, frmDetail2, "1000002", "534", "Label8"},
}};

std::string attack_name(int n) { return "attack" + std::to_string(n); }

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the parameter.
void PrintTo(const Attack& a, std::ostream* os) { *os << attack_name(a.n); }

// Throws for a missing control, so a renamed one fails the test with its form, name and index in
// the message; kNoControl never gets used as a subscript.
const ControlDescription& at(FormId form, std::string_view name, int index = kNoIndex)
{
    const ControlIndex i = control(form, name, index);
    if (i == kNoControl)
        throw std::out_of_range(std::string(name_of(form)) + " has no " + std::string(name) + "(" +
                                std::to_string(index) + ")");
    return forms::description(form).Controls[i];
}

std::string caption_of(FormId form, std::string_view name, int index = kNoIndex)
{
    return std::string(at(form, name, index).Caption);
}

// The control that reads `caption`, which must be there.
const ControlDescription& reading(FormId form, std::string_view caption)
{
    // Looks up by visible text where at() looks up by name. That ties a test to what the operator
    // reads, and a caption moved to another button is noticed.
    const ControlIndex i = control_reading(form, caption);
    if (i == kNoControl)
        throw std::out_of_range(std::string(name_of(form)) + ": no single control reads \"" + std::string(caption) +
                                "\"");
    return forms::description(form).Controls[i];
}

// Copied into a vector so that it compares with an expected list, order and length included.
std::vector<EventAction> steps(Reaction r) { return {r.begin(), r.end()}; }

// Compares form by form rather than array by array, so each form that differs is reported under
// its own name.
void expect_states(const States& actual, const States& expected)
{
    for (std::size_t i = 0; i < kFormCount; ++i)
        EXPECT_EQ(actual[i], expected[i]) << name_of(static_cast<FormId>(i));
}

// The operator's way in: console link, then the alert window's links.
void open_alert(Session& s) { ASSERT_TRUE(s.press(AlertSystem, "Alert Window")); }

// The alert window is opened only when it is not on screen, so a test can call this for several
// attacks in a row. An ASSERT returns from this helper alone; the calling test records the failure
// and runs on.
void open_detail(Session& s, const Attack& a)
{
    if (!s.visible(frmAlert))
        open_alert(s);
    ASSERT_TRUE(s.press(frmAlert, a.count));
    ASSERT_TRUE(s.visible(a.detail));
}

// Goes by the id link where open_detail goes by the count link; otherwise the same rules hold.
// Neither helper opens the other window of the pair, which tests of unopened windows depend on.
void open_message(Session& s, const Attack& a)
{
    if (!s.visible(frmAlert))
        open_alert(s);
    ASSERT_TRUE(s.press(frmAlert, a.id));
    ASSERT_TRUE(s.visible(a.message));
}

// ------------------------------------------------------------------ reactions

struct ReactionCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    std::string name;
    FormId form;
    const char* caption; // what the operator clicks
    // What the description must bind to the click, in order; the field below is what those steps
    // must lead to once they have run.
    std::vector<EventAction> steps;
    std::vector<std::pair<FormId, FormState>> changes; // every other form keeps its state
    std::optional<FormId> active{};                    // the window left in front
};

// Two fixed cases and seven for each of the three attacks make 23. The completeness test builds
// its set from this list too, so a new reaction in a form needs a case here or that test fails.
std::vector<ReactionCase> reaction_cases()
{
    std::vector<ReactionCase> out = {
        {"alert_Close", frmAlert, "Close", {Hide(frmAlert)}, {{frmAlert, Hidden}}},
        {"store_OK", frmStore, "OK", {Hide(frmStore)}, {{frmStore, Hidden}}},
    };
    for (const Attack& a : kAttacks) {
        const std::string n = std::to_string(a.n);
        out.push_back({"alert_Message" + n, frmAlert, a.id, {Show(a.message)}, {{a.message, Visible}}, a.message});
        out.push_back({"alert_Detail" + n, frmAlert, a.count, {Show(a.detail)}, {{a.detail, Visible}}, a.detail});
        out.push_back(
            {"message" + n + "_Details", a.message, "Details", {Show(a.detail)}, {{a.detail, Visible}}, a.detail});
        // Cancel differs between the pair: here the message window is only hidden and stays
        // loaded, while the detail window's Cancel below unloads it and its entries go with it.
        out.push_back({"message" + n + "_Cancel", a.message, "Cancel", {Hide(a.message)}, {{a.message, Hidden}}});
        out.push_back({"detail" + n + "_ViewMessage",
                       a.detail,
                       "View Message",
                       {Show(a.message)},
                       {{a.message, Visible}},
                       a.message});
        // The steps run in this order: the notice comes up first, then the detail window goes,
        // then the message is hidden. Hiding a message that was never opened loads it without
        // showing it, which is why its expected state is Hidden and not NotLoaded.
        out.push_back({"detail" + n + "_Store",
                       a.detail,
                       "Store",
                       {Show(frmStore), Unload(a.detail), Hide(a.message)},
                       {{frmStore, Visible}, {a.detail, NotLoaded}, {a.message, Hidden}},
                       frmStore});
        out.push_back({"detail" + n + "_Cancel", a.detail, "Cancel", {Unload(a.detail)}, {{a.detail, NotLoaded}}});
    }
    return out;
}

void PrintTo(const ReactionCase& c, std::ostream* os) { *os << c.name; }

class AttackReaction : public ::testing::TestWithParam<ReactionCase> {};

// Found by what it says, so a caption on the wrong button fails here.
TEST_P(AttackReaction, IsBoundInOrderAndChangesOnlyItsForms)
{
    // First the binding is read from the description, then the same click is played through a
    // session. The first half catches wrong or reordered steps, the second catches steps that do
    // not have the listed effect.
    const ReactionCase& c = GetParam();
    EXPECT_EQ(steps(reading(c.form, c.caption).Click), c.steps);

    Session s;
    s.log_in();
    open_alert(s);
    // Shown directly through the registry, not by the operator's links, so that no other attack
    // window is loaded on the way. For the alert window itself, already open, this is a repeated
    // show.
    s.registry.show(c.form);
    // The snapshot has to be taken after the form is up and before the click. Only the listed
    // changes are written over it, so any side effect on another form shows as a difference.
    States expected = s.states();
    for (const auto& [form, state] : c.changes)
        expected[slot(form)] = state;

    ASSERT_TRUE(s.press(c.form, c.caption));
    expect_states(s.states(), expected);
    // Cases that only hide or unload name no front window, and what is left active is then not
    // checked.
    if (c.active) {
        EXPECT_EQ(s.host.active(), *c.active);
    }
    EXPECT_FALSE(s.registry.ended());
}

INSTANTIATE_TEST_SUITE_P(EveryButtonAndLink, AttackReaction, ::testing::ValuesIn(reaction_cases()),
                         [](const auto& info) { return info.param.name; });

// The table above is the whole of the behaviour: no other control of the
// eight windows has a reaction.
TEST(AttackReactions, OnlyTheListedControlsReact)
{
    // Holds pairs of form and control index. Captions are resolved to indexes here so that the set
    // can be compared with what the descriptions themselves say reacts.
    ControlSet listed;
    for (const ReactionCase& c : reaction_cases())
        listed.emplace(c.form, control_reading(c.form, c.caption));
    for (const FormId f : kAttackForms)
        for (const ControlDescription& c : forms::description(f).Controls)
            if (!c.Click.empty()) {
                // A reacting control must stand alone: one that belonged to an indexed group would
                // carry an index other than kNoIndex.
                EXPECT_EQ(c.Index, kNoIndex) << name_of(f) << " " << c.Name;
            }
    // Equality works both ways: a reaction missing from the table fails, and so does a listed
    // control that has none.
    EXPECT_EQ(reacting_controls(kAttackForms), listed);
}

TEST(AttackReactions, ClickingAnythingElseDoesNothing)
{
    for (const FormId f : kAttackForms) {
        SCOPED_TRACE(name_of(f));
        // A fresh session for each form, so windows opened for one cannot influence the clicks on
        // the next.
        Session s;
        s.log_in();
        s.registry.show(f);
        const FormDescription& d = forms::description(f);
        for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
            if (!d.Controls[i].Click.empty())
                continue;
            const States before = s.states();
            // Must come after the form is shown and right before the click, since showing it makes
            // host calls of its own. An empty list then means the click reached no window at all,
            // a stronger claim than unchanged states.
            s.host.clear_calls();
            ASSERT_TRUE(s.host.click(f, i)) << d.Controls[i].Name;
            EXPECT_TRUE(s.host.calls().empty()) << d.Controls[i].Name;
            expect_states(s.states(), before);
        }
    }
}

// ------------------------------------------------------------------ the road

TEST(AttackRoad, CountOpensDetailsAndStoreLoadsTheUnopenedMessageHidden)
{
    Session s;
    s.log_in();
    ASSERT_TRUE(s.press(AlertSystem, "Alert Window"));
    ASSERT_TRUE(s.visible(frmAlert));
    ASSERT_TRUE(s.press(frmAlert, "534"));
    ASSERT_TRUE(s.visible(frmDetail2));
    // Checked beforehand because the end of the test depends on it: the message must go from
    // NotLoaded to Hidden without ever having been on screen.
    EXPECT_EQ(s.state(frmMessage2), NotLoaded);

    // Entries made only to be lost: the last lines open the window again and expect both the tick
    // and the text to be gone.
    ASSERT_TRUE(s.host.tick(frmDetail2, "Check1", true));
    ASSERT_TRUE(s.host.type(frmDetail2, "Text1", "body contains \"adult\""));
    // Drops the calls made by logging in and opening windows, leaving just those of Store to
    // compare.
    s.host.clear_calls();
    ASSERT_TRUE(s.press(frmDetail2, "Store"));

    const ControlIndex ok = control_reading(frmStore, "OK");
    // The three steps of Store as the host sees them. Showing the notice for the first time takes
    // four calls, from Realise to SetFocus on its OK button; unloading the detail window is the
    // one Destroy; hiding the unopened message is a lone Realise, with no call to hide what was
    // never shown.
    const std::vector<RecordingHost::Call> expected = {
        {.kind = K::Realise, .form = frmStore},          {.kind = K::Show, .form = frmStore},
        {.kind = K::RaiseAndActivate, .form = frmStore}, {.kind = K::SetFocus, .form = frmStore, .control = ok},
        {.kind = K::Destroy, .form = frmDetail2},        {.kind = K::Realise, .form = frmMessage2},
    };
    EXPECT_EQ(s.host.calls(), expected);
    EXPECT_TRUE(s.visible(frmStore));
    EXPECT_EQ(s.state(frmDetail2), NotLoaded);
    EXPECT_EQ(s.state(frmMessage2), Hidden) << "hidden although it was never opened";
    // Hidden means that a window exists but is not shown, so both halves are checked: the host has
    // one, and its visible flag is false.
    ASSERT_NE(s.host.window(frmMessage2), nullptr);
    EXPECT_FALSE(s.host.window(frmMessage2)->visible);
    EXPECT_EQ(s.host.active(), frmStore);

    ASSERT_TRUE(s.press(frmStore, "OK"));
    EXPECT_EQ(s.state(frmStore), Hidden);
    EXPECT_TRUE(s.visible(frmAlert));
    EXPECT_FALSE(s.registry.ended());

    // The same attack again: a fresh window that still has no rule.
    ASSERT_TRUE(s.press(frmAlert, "534"));
    // Reopened after Store destroyed it, so the window is built anew from its description and
    // nothing typed earlier may reappear.
    EXPECT_EQ(s.host.text_of(frmDetail2, "Text1"), "");
    EXPECT_FALSE(s.host.checked(frmDetail2, "Check1"));
}

// ------------------------------------------------------------------ what a detail window keeps

enum class Leave { ViewMessage, Cancel, Store, CloseBox };

struct LeaveCase {
    const char* name;
    Leave how;
    // True only for View Message, which shows another window and leaves this one loaded. The other
    // three ways out unload it.
    bool kept;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

// Every attack is combined with every way out, three times four, giving 12 tests.
class DetailEntries : public ::testing::TestWithParam<std::tuple<Attack, LeaveCase>> {};

TEST_P(DetailEntries, SurviveOnlyWhileTheWindowStaysOpen)
{
    const auto& [a, c] = GetParam();
    Session s;
    s.log_in();
    open_detail(s, a);
    ASSERT_TRUE(s.host.type(a.detail, "Text1", "subject ends with !!!"));
    ASSERT_TRUE(s.host.tick(a.detail, "Check1", true));
    // Check2 is deliberately left clear. With the pattern on, off, on, a mix-up between the boxes
    // or a blanket tick would show in the checks at the end.
    ASSERT_TRUE(s.host.tick(a.detail, "Check3", true));

    switch (c.how) {
    case Leave::ViewMessage: ASSERT_TRUE(s.press(a.detail, "View Message")); break;
    case Leave::Cancel: ASSERT_TRUE(s.press(a.detail, "Cancel")); break;
    case Leave::Store: ASSERT_TRUE(s.press(a.detail, "Store")); break;
    // The close box is not a control with a caption, so it goes through the host and not through
    // press(). It must cost the entries just as Cancel does.
    case Leave::CloseBox: ASSERT_TRUE(s.host.close(a.detail)); break;
    }

    if (c.kept) {
        // Back through the message window's "Details": the same window, raised.
        ASSERT_TRUE(s.press(a.message, "Details"));
        EXPECT_EQ(s.realised(a.detail), 1u);
    } else {
        // The message window may be unopened or hidden here, so the way back is the count link in
        // the alert window, which none of these ways out closes. A second realisation proves that
        // the window was built again.
        EXPECT_EQ(s.state(a.detail), NotLoaded);
        ASSERT_TRUE(s.press(frmAlert, a.count));
        EXPECT_EQ(s.realised(a.detail), 2u);
    }
    ASSERT_TRUE(s.visible(a.detail));
    EXPECT_EQ(s.host.text_of(a.detail, "Text1"), c.kept ? "subject ends with !!!" : "");
    EXPECT_EQ(s.host.checked(a.detail, "Check1"), c.kept);
    EXPECT_FALSE(s.host.checked(a.detail, "Check2"));
    EXPECT_EQ(s.host.checked(a.detail, "Check3"), c.kept);
}

INSTANTIATE_TEST_SUITE_P(EachWayOut, DetailEntries,
                         ::testing::Combine(::testing::ValuesIn(kAttacks),
                                            ::testing::Values(LeaveCase{"ViewMessage", Leave::ViewMessage, true},
                                                              LeaveCase{"Cancel", Leave::Cancel, false},
                                                              LeaveCase{"Store", Leave::Store, false},
                                                              LeaveCase{"CloseBox", Leave::CloseBox, false})),
                         [](const auto& info) {
                             // Gives names such as attack0_Cancel.
                             return attack_name(std::get<0>(info.param).n) + "_" + std::get<1>(info.param).name;
                         });

// ------------------------------------------------------------------ the notice

TEST(StoreNotice, StoresFromDifferentAttacksShareOneNotice)
{
    // The second Store meets the notice in two different states: still visible from the first
    // Store, or hidden by OK. In neither may it be loaded again.
    for (const bool ok_between : {false, true}) {
        SCOPED_TRACE(ok_between ? "OK between the two" : "two in a row");
        Session s;
        s.log_in();
        // Only the detail windows are opened. Both messages are untouched, yet each must end up
        // Hidden because Store hides the message of its own attack.
        open_detail(s, kAttacks[0]);
        open_detail(s, kAttacks[2]);
        ASSERT_TRUE(s.press(frmDetail0, "Store"));
        if (ok_between) {
            ASSERT_TRUE(s.press(frmStore, "OK"));
            ASSERT_EQ(s.state(frmStore), Hidden);
        }
        ASSERT_TRUE(s.press(frmDetail2, "Store"));
        // Counts how often the notice was realised over the whole session, so a second window
        // would be seen even if the first had been destroyed in between.
        EXPECT_EQ(s.realised(frmStore), 1u);
        EXPECT_TRUE(s.visible(frmStore));
        EXPECT_EQ(s.host.active(), frmStore);
        EXPECT_EQ(s.state(frmDetail0), NotLoaded);
        EXPECT_EQ(s.state(frmDetail2), NotLoaded);
        EXPECT_EQ(s.state(frmMessage0), Hidden);
        EXPECT_EQ(s.state(frmMessage2), Hidden);
    }
}

class StoreFromOneAttack : public ::testing::TestWithParam<Attack> {};

TEST_P(StoreFromOneAttack, ClosesItsMessageAndLeavesTheOtherAttacksAlone)
{
    const Attack& stored = GetParam();
    Session s;
    s.log_in();
    // Everything is opened and filled before the one Store, so all three attacks have something to
    // lose. The text carries the attack's number: for attack 1 it is "rule 1", and entries landing
    // in another attack's window would be noticed.
    for (const Attack& a : kAttacks) {
        open_message(s, a);
        open_detail(s, a);
        ASSERT_TRUE(s.host.type(a.detail, "Text1", "rule " + std::to_string(a.n)));
        ASSERT_TRUE(s.host.tick(a.detail, "Check2", true));
    }
    ASSERT_TRUE(s.press(stored.detail, "Store"));

    for (const Attack& a : kAttacks) {
        SCOPED_TRACE(attack_name(a.n));
        if (a.n == stored.n) {
            EXPECT_EQ(s.state(a.detail), NotLoaded);
            EXPECT_EQ(s.state(a.message), Hidden) << "an open message window is closed as well";
            // What follows holds only for the two attacks that were not stored.
            continue;
        }
        EXPECT_TRUE(s.visible(a.message));
        EXPECT_TRUE(s.visible(a.detail));
        EXPECT_EQ(s.host.text_of(a.detail, "Text1"), "rule " + std::to_string(a.n));
        EXPECT_TRUE(s.host.checked(a.detail, "Check2"));
        // Still the first realisation, so the text and tick were kept by an untouched window and
        // not put back into a rebuilt one.
        EXPECT_EQ(s.realised(a.detail), 1u);
    }
    EXPECT_TRUE(s.visible(frmAlert));
    EXPECT_TRUE(s.visible(frmStore));
}

INSTANTIATE_TEST_SUITE_P(EachAttack, StoreFromOneAttack, ::testing::ValuesIn(kAttacks),
                         [](const auto& info) { return attack_name(info.param.n); });

// ------------------------------------------------------------------ messages and details together

class AttackPair : public ::testing::TestWithParam<Attack> {};

TEST_P(AttackPair, DetailsOpensTheSameAttacksDetailsAndKeepsTheMessage)
{
    const Attack& a = GetParam();
    Session s;
    s.log_in();
    open_message(s, a);
    ASSERT_TRUE(s.press(a.message, "Details"));
    EXPECT_TRUE(s.visible(a.message));
    EXPECT_TRUE(s.visible(a.detail));
    EXPECT_EQ(s.host.active(), a.detail);
    for (const Attack& other : kAttacks)
        if (other.n != a.n) {
            // Guards against a Details button wired to a neighbouring attack, which would open a
            // window of the same look.
            EXPECT_EQ(s.state(other.detail), NotLoaded) << attack_name(other.n);
        }

    // Again, with the message in front: the detail window is only raised.
    ASSERT_TRUE(s.press(frmAlert, a.id));
    // Clicking the link of a message that is already open brings it to the front. Without that the
    // next click could not show that Details raises the detail window.
    EXPECT_EQ(s.host.active(), a.message);
    s.host.clear_calls();
    ASSERT_TRUE(s.press(a.message, "Details"));
    // The whole list is compared: a single raise, with no Realise, no Show and no SetFocus, so the
    // focus inside the window is not moved by the reaction.
    EXPECT_EQ(s.host.calls(), (std::vector<RecordingHost::Call>{{.kind = K::RaiseAndActivate, .form = a.detail}}));
}

TEST_P(AttackPair, TheMessageFromTheAlertAndFromTheDetailsIsOneWindow)
{
    const Attack& a = GetParam();
    // Each order lets a different link be the one that loads the message, and the other then has
    // to find it loaded.
    for (const bool alert_first : {true, false}) {
        SCOPED_TRACE(alert_first ? "alert first" : "details first");
        Session s;
        s.log_in();
        open_alert(s);
        if (alert_first) {
            ASSERT_TRUE(s.press(frmAlert, a.id));
            open_detail(s, a);
            ASSERT_TRUE(s.press(a.detail, "View Message"));
        } else {
            open_detail(s, a);
            ASSERT_TRUE(s.press(a.detail, "View Message"));
            ASSERT_TRUE(s.press(frmAlert, a.id));
        }
        EXPECT_TRUE(s.visible(a.message));
        EXPECT_TRUE(s.visible(a.detail));
        // Two separate links were pressed, but one realisation means they share the window. In
        // both orders the last click asks for the message, so it must also be the active one.
        EXPECT_EQ(s.realised(a.message), 1u);
        EXPECT_EQ(s.host.active(), a.message);
    }
}

TEST_P(AttackPair, CancelHidesTheMessageAndItComesBackWithoutReloading)
{
    const Attack& a = GetParam();
    Session s;
    s.log_in();
    open_message(s, a);
    ASSERT_TRUE(s.press(a.message, "Cancel"));
    // Hidden and not NotLoaded: the window is kept, so the link brings the same one back and the
    // realised count stays at 1.
    EXPECT_EQ(s.state(a.message), Hidden);
    ASSERT_TRUE(s.press(frmAlert, a.id));
    EXPECT_TRUE(s.visible(a.message));
    EXPECT_EQ(s.realised(a.message), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachAttack, AttackPair, ::testing::ValuesIn(kAttacks),
                         [](const auto& info) { return attack_name(info.param.n); });

// Sets the two ways of closing against each other. The Close button hides the window, so reopening
// leaves the realised count at 1; the close box unloads it, so the next opening makes it 2.
// Windows opened from it survive both.
TEST(AlertWindow, ClosingItLeavesWhatItOpenedAndReopeningRebuildsIt)
{
    Session s;
    s.log_in();
    for (const Attack& a : kAttacks)
        open_message(s, a);
    open_detail(s, kAttacks[1]);

    ASSERT_TRUE(s.press(frmAlert, "Close"));
    EXPECT_EQ(s.state(frmAlert), Hidden);
    for (const Attack& a : kAttacks)
        EXPECT_TRUE(s.visible(a.message)) << attack_name(a.n);
    EXPECT_TRUE(s.visible(frmDetail1));
    ASSERT_TRUE(s.press(AlertSystem, "Alert Window"));
    EXPECT_EQ(s.realised(frmAlert), 1u) << "\"Close\" only hides it";

    ASSERT_TRUE(s.host.close(frmAlert));
    EXPECT_EQ(s.state(frmAlert), NotLoaded);
    EXPECT_TRUE(s.visible(frmDetail1));
    ASSERT_TRUE(s.press(AlertSystem, "Alert Window"));
    EXPECT_EQ(s.realised(frmAlert), 2u);
    // A rebuilt window starts with its focus on the first control again.
    EXPECT_EQ(s.host.window(frmAlert)->focus, control(frmAlert, "AlertClose"));
}

// ------------------------------------------------------------------ focus

struct FocusCase {
    FormId form;
    // A control name, not a caption, because the first stop may be a picture panel that has no
    // text to find it by.
    const char* first; // where the focus lands on the first display
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << name_of(c.form); }

class AttackFocus : public ::testing::TestWithParam<FocusCase> {};

// The form is shown directly, whatever way the operator would take to it, so that this is its
// first display in the session and the focus has not been moved yet.
TEST_P(AttackFocus, StartsOnTheFirstControlOfTheFocusOrder)
{
    const FocusCase& c = GetParam();
    Session s;
    s.log_in();
    s.registry.show(c.form);
    ASSERT_NE(s.host.window(c.form), nullptr);
    EXPECT_EQ(s.host.window(c.form)->focus, control(c.form, c.first));
}

INSTANTIATE_TEST_SUITE_P(EachWindow, AttackFocus,
                         ::testing::Values(FocusCase{frmAlert, "AlertClose"}, FocusCase{frmMessage0, "Picture1"},
                                           FocusCase{frmMessage1, "Command1"}, FocusCase{frmMessage2, "Command1"},
                                           FocusCase{frmDetail0, "Picture1"}, FocusCase{frmDetail1, "Text1"},
                                           FocusCase{frmDetail2, "Picture1"}, FocusCase{frmStore, "Command1"}),
                         [](const auto& info) { return std::string(name_of(info.param.form)); });

// ------------------------------------------------------------------ descriptions

// The look rules that hold across all eight windows, beyond those every
// window's description must pass when it is built (forms/catalogue.hpp).
TEST(AttackLook, PanelsLinesFieldsAndLabelsFollowTheHouseRules)
{
    for (const FormId f : kAttackForms) {
        SCOPED_TRACE(name_of(f));
        for (const ControlDescription& c : forms::description(f).Controls) {
            SCOPED_TRACE(std::string(c.Name) + "(" + std::to_string(c.Index) + ")");
            // A non-empty Container means that the control sits inside a panel; most of the rules
            // below depend on which side of that line it is.
            const bool in_panel = !c.Container.empty();
            if (in_panel) {
                EXPECT_EQ(c.TabIndex, kNoTabIndex) << "what the panel shows takes no focus";
            }
            switch (c.Kind) {
            case ControlKind::Label:
                if (!in_panel) {
                    // Checked only outside the panels; for a label inside one the test says
                    // nothing about the back style.
                    EXPECT_EQ(c.BackStyle, LabelBackStyle::Opaque);
                }
                EXPECT_FALSE(c.BackColor.has_value());
                // Compares two truth values, so it fails both for a link without its own colour
                // and for a plain label that has one.
                EXPECT_EQ(c.ForeColor.has_value(), is_link(c)) << "only links take another colour";
                break;
            case ControlKind::Line:
                EXPECT_TRUE(in_panel);
                // For a line these four fields must keep their zero value.
                EXPECT_EQ(c.Left, Twips{});
                EXPECT_EQ(c.Top, Twips{});
                EXPECT_EQ(c.Width, Twips{});
                EXPECT_EQ(c.Height, Twips{});
                break;
            case ControlKind::PictureBox: EXPECT_FALSE(in_panel); break;
            case ControlKind::TextBox:
                EXPECT_EQ(c.PasswordChar, '\0') << "a rule is not a secret";
                EXPECT_TRUE(c.Caption.empty());
                break;
            // Covers the kinds not named above, such as buttons and check boxes: they stay out of
            // the panels and set no font of their own.
            default:
                EXPECT_FALSE(in_panel);
                EXPECT_FALSE(c.Font.has_value());
                break;
            }
        }
    }
}

TEST(AlertTable, RowsMatchTheAttacksAndTheRuleColumnIsEmpty)
{
    for (const Attack& a : kAttacks) {
        SCOPED_TRACE(attack_name(a.n));
        // The id and the count are found by what they read, the subject by its control name, since
        // its text is not repeated in kAttacks.
        const auto& link = reading(frmAlert, a.id);
        const auto& subject = at(frmAlert, a.subject);
        const auto& count = reading(frmAlert, a.count);
        EXPECT_EQ(forms::description(a.message).Caption, "Attack " + std::string(a.id));
        EXPECT_EQ(forms::description(a.detail).Caption, "Spam Details for Attack " + std::string(a.id));
        // One row each, 360 twips apart.
        EXPECT_EQ(link.Top, Twips{120 + 360 * a.n});
        // For attacks 0, 1 and 2 the common top is 120, 480 and 840. Comparing with the link keeps
        // all three cells of a row level.
        EXPECT_EQ(subject.Top, link.Top);
        EXPECT_EQ(count.Top, link.Top);
        EXPECT_TRUE(is_link(link));
        EXPECT_TRUE(is_link(count));
        EXPECT_FALSE(is_link(subject));
    }
    // No rule exists yet: nothing but the ruling reaches into the last column,
    // which starts 6240 twips into the panel.
    for (const ControlDescription& c : forms::description(frmAlert).Controls)
        if (c.Container == "Picture1" && c.Kind != ControlKind::Line) {
            // Compares the right edge, not the left: a label starting at 5000 may be at most 1240
            // wide. Ending exactly at 6240 is allowed.
            EXPECT_LE((c.Left + c.Width).value, 6240) << c.Name;
        }
}

// ------------------------------------------------------------------ message texts

struct Address {
    std::string mailbox;
    std::string domain;
};

// The part after `prefix`, which must be a plain address under a reserved
// domain.
Address address_after(std::string_view caption, std::string_view prefix)
{
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    // The code below therefore has to cope with a caption that has already failed.
    EXPECT_TRUE(caption.starts_with(prefix)) << caption;
    // The smaller length keeps substr from throwing when the caption is shorter than the prefix;
    // the rest is then empty and the later checks report it.
    const std::string_view rest = caption.substr(std::min(prefix.size(), caption.size()));
    EXPECT_EQ(rest.find(' '), std::string_view::npos) << caption;
    const std::size_t at_sign = rest.find('@');
    EXPECT_NE(at_sign, std::string_view::npos) << caption;
    // The first and last at sign must be the same one, so there is no second.
    EXPECT_EQ(rest.rfind('@'), at_sign) << caption;
    if (at_sign == std::string_view::npos || at_sign == 0)
        return {};
    Address a{std::string(rest.substr(0, at_sign)), std::string(rest.substr(at_sign + 1))};
    EXPECT_TRUE(reserved_domain(a.domain)) << caption;
    return a;
}

// Adds to an attack what differs between the message windows: the subject line is Label7 in one
// and Label8 in the others, and the web line does not open with the same words in each.
struct MessageCase {
    Attack attack;
    const char* subject;    // the subject line's control name
    const char* web_prefix; // before the host name
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << name_of(c.attack.message); }

class MessageText : public ::testing::TestWithParam<MessageCase> {};

// Whether each line fits its label on one line in the face the host uses is
// measured by tests/gui/caption_fit_test.cpp.
TEST_P(MessageText, LinesReadTopToBottomWithTheirPrefixes)
{
    const MessageCase& c = GetParam();
    const FormId f = c.attack.message;

    // Sender, recipient, subject, greeting, pitch, web site, closing: the
    // whole of the panel, at one margin, each line below the one before.
    const std::array<const char*, 7> lines = {"Label1", "Label2", c.subject, "Label3", "Label4", "Label5", "Label6"};
    // Counts everything inside a panel. As seven different names are then each found in Picture1,
    // a total of seven leaves no room for an extra control.
    int in_panel = 0;
    for (const ControlDescription& d : forms::description(f).Controls)
        in_panel += d.Container.empty() ? 0 : 1;
    EXPECT_EQ(in_panel, static_cast<int>(lines.size()));
    const ControlDescription* above = nullptr;
    for (const char* name : lines) {
        const ControlDescription& d = at(f, name);
        EXPECT_EQ(d.Kind, ControlKind::Label) << name;
        EXPECT_EQ(d.Container, "Picture1") << name;
        if (above) {
            EXPECT_EQ(d.Left, above->Left) << name;
            // A line may begin exactly where the one above ends, but may not overlap it: after a
            // top of 300 and a height of 240, the next top is 540 or more.
            EXPECT_GE(d.Top.value, (above->Top + above->Height).value) << name;
        }
        // Points into the form's description and not at a local copy, so it is still valid in the
        // next round.
        above = &d;
    }

    // The alert window's label is the reference here, so the subject has to be changed in both
    // windows together.
    EXPECT_EQ(caption_of(f, c.subject), "Subject:  " + caption_of(frmAlert, c.attack.subject))
        << "the subject as the alert window lists it";
    // The returned parts are not needed; the call is made for the checks inside it.
    address_after(at(f, "Label1").Caption, "From: ");
    address_after(at(f, "Label2").Caption, "To:  ");

    const std::string_view web = at(f, "Label5").Caption;
    // Has to stop the test on failure, because the next line cuts off the prefix by its length
    // alone.
    ASSERT_TRUE(web.starts_with(c.web_prefix)) << web;
    const std::string_view host = web.substr(std::string_view(c.web_prefix).size());
    // No space and no at sign: the rest of the line must be a bare host name, with no words after
    // it and no mail address in its place.
    EXPECT_EQ(host.find(' '), std::string_view::npos) << web;
    EXPECT_EQ(host.find('@'), std::string_view::npos) << web;
    EXPECT_TRUE(reserved_domain(host)) << web;
}

INSTANTIATE_TEST_SUITE_P(EachMessage, MessageText,
                         ::testing::Values(MessageCase{kAttacks[0], "Label7", "visit "},
                                           MessageCase{kAttacks[1], "Label8", "visit "},
                                           MessageCase{kAttacks[2], "Label8", ""}),
                         [](const auto& info) { return std::string(name_of(info.param.attack.message)); });

TEST(MessageText, SendersShareADomainAndSoDoRecipients)
{
    // Runs once for the senders and once for the recipients. Three attacks must give three
    // different mailboxes but a single domain, which the sizes of the two sets express.
    for (const auto& [label, prefix] : {std::pair{"Label1", "From: "}, std::pair{"Label2", "To:  "}}) {
        SCOPED_TRACE(label);
        std::set<std::string> mailboxes;
        std::set<std::string> domains;
        for (const Attack& a : kAttacks) {
            const Address address = address_after(at(a.message, label).Caption, prefix);
            mailboxes.insert(address.mailbox);
            domains.insert(address.domain);
        }
        EXPECT_EQ(mailboxes.size(), 3u);
        EXPECT_EQ(domains.size(), 1u);
    }
}

// ------------------------------------------------------------------ detail windows by role

struct Ref {
    // Names one control. The index is needed only where several controls share a name, as with
    // Label4, whose number 1 is the count and number 0 a category in two of the windows.
    const char* name;
    int index = kNoIndex;
};

// Maps roles to control names, so that one test body can serve all three windows. The categories
// are in the order of the boxes: the first belongs to Check1, the last to Check3.
struct DetailCase {
    Attack attack;
    Ref count, message_id, archive;
    std::array<Ref, 3> categories;
    Ref prompt;
};

void PrintTo(const DetailCase& c, std::ostream* os) { *os << name_of(c.attack.detail); }

// The three windows were laid out separately: the same role has another name
// in each.
const std::array<DetailCase, 3> kDetailCases = {{
    {kAttacks[0], {"Label4"}, {"Label5"}, {"Label6"}, {{{"Label1"}, {"Label2"}, {"Label3"}}}, {"Label7"}},
    {kAttacks[1], {"Label4", 1}, {"Label5"}, {"Label6"}, {{{"Label2"}, {"Label3"}, {"Label4", 0}}}, {"Label1"}},
    {kAttacks[2], {"Label4", 1}, {"Label5"}, {"Label6"}, {{{"Label2"}, {"Label3"}, {"Label4", 0}}}, {"Label1"}},
}};

class DetailRoles : public ::testing::TestWithParam<DetailCase> {};

TEST_P(DetailRoles, EachRoleRelatesToTheRestOfTheWindow)
{
    const DetailCase& c = GetParam();
    const FormId f = c.attack.detail;
    // The return type is spelled out because a plain lambda would return a copy of the
    // description.
    auto get = [&](Ref r) -> const ControlDescription& { return at(f, r.name, r.index); };

    for (const Ref r : {c.count, c.message_id, c.archive}) {
        EXPECT_EQ(get(r).Kind, ControlKind::Label) << r.name;
        EXPECT_EQ(get(r).Container, "Picture1") << r.name;
    }
    // The alert window's link reading this count opens this window (the
    // reaction tests above).
    EXPECT_EQ(get(c.count).Caption, std::string(c.attack.count) + " Messages Sent with the same Body.")
        << "the count as the alert window lists it";
    const std::string_view id = get(c.message_id).Caption;
    ASSERT_TRUE(id.starts_with("Message I.D. is ")) << id;
    // The prefix is 16 characters long, so the whole caption must be 27: exactly 11 are left for
    // the identifier, whatever they are.
    EXPECT_EQ(id.size(), std::string_view("Message I.D. is ").size() + 11) << id;

    // The box shows no caption (tests/gui/caption_fit_test.cpp measures
    // that): the label beside it names the category, on screen and to a
    // screen reader, and the three windows offer the same categories.
    const DetailCase& first = kDetailCases[0];
    for (int k = 0; k < 3; ++k) {
        // The boxes are numbered from 1 and the array from 0, so k = 0 pairs Check1 with the first
        // category.
        const std::string box_name = "Check" + std::to_string(k + 1);
        const ControlDescription& box = at(f, box_name);
        const ControlDescription& name = get(c.categories[k]);
        SCOPED_TRACE(box_name);
        EXPECT_EQ(box.Kind, ControlKind::CheckBox);
        // The caption is just the control's own name. What the box means is carried by
        // AccessibleName, which is compared with the label below.
        EXPECT_EQ(box.Caption, box_name);
        EXPECT_EQ(name.Kind, ControlKind::Label);
        EXPECT_TRUE(name.Container.empty());
        EXPECT_EQ(name.Top, box.Top) << "each name stands beside its box";
        EXPECT_GT(name.Left.value, (box.Left + box.Width).value) << "and after it";
        EXPECT_EQ(name.TabIndex, kNoTabIndex);
        EXPECT_EQ(box.AccessibleName, name.Caption);
        // The first window is the reference for the other two; for that window itself this
        // compares a caption with itself.
        EXPECT_EQ(name.Caption, at(first.attack.detail, first.categories[k].name, first.categories[k].index).Caption);
    }

    // The prompt stands above the field it leads to.
    const ControlDescription& prompt = get(c.prompt);
    const ControlDescription& field = at(f, "Text1");
    EXPECT_TRUE(prompt.Container.empty());
    EXPECT_EQ(field.Kind, ControlKind::TextBox);
    EXPECT_TRUE(field.Container.empty());
    EXPECT_EQ(prompt.Left, field.Left);
    EXPECT_LT(prompt.Top.value, field.Top.value);
    // The field's accessible name is the prompt without its closing colon, so rewording one means
    // rewording the other.
    EXPECT_EQ(std::string(field.AccessibleName) + ":", prompt.Caption);
}

INSTANTIATE_TEST_SUITE_P(EachDetail, DetailRoles, ::testing::ValuesIn(kDetailCases),
                         [](const auto& info) { return std::string(name_of(info.param.attack.detail)); });

TEST(DetailRoles, EachAttackHasItsOwnSampleMessage)
{
    std::set<std::string_view> ids;
    // Label5 holds the message identifier in all three windows, as kDetailCases lists it. Equal
    // captions would merge in the set and leave fewer than three.
    for (const Attack& a : kAttacks)
        ids.insert(at(a.detail, "Label5").Caption);
    EXPECT_EQ(ids.size(), 3u);
}

} // namespace
} // namespace tarn::testing
