// Where a window goes, and how a window manager's reading of a requested
// position is learnt from what it did with the last map: each row is one
// manager's behaviour as measured on a 1024 x 768 Xvfb.

#include "forms/forms.hpp"
#include "host/placement.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

using namespace tarn;
using qt::Placement;

namespace {

const QRect kScreen(0, 0, 1024, 768);

// One map: the client area asked for at `asked`, landed at `landed`.
struct Map {
    FormBorderStyle kind = FormBorderStyle::Sizable;
    QPoint asked;
    QPoint landed;
    // Decides whether the right edge fits: in the fluxbox row 610 + 416 + 1 px of frame is 1027, 3
    // px past the screen, hence the landing at 607.
    QSize size{416, 145};
    // Left, top, right, bottom, as QMargins takes them; zero on all sides unless a row sets it.
    QMargins frame;
};

struct Row {
    const char* name;
    // Played in order into one Placement, so a later map can replace or keep what an earlier one
    // taught.
    std::vector<Map> maps;
    // Then a window of this kind is to land here...
    FormBorderStyle kind = FormBorderStyle::Sizable;
    QPoint wanted;
    // ...and this is asked for.
    QPoint asked;
};

// Lets a failing test print the row's name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }

const QMargins kOpenbox(1, 20, 1, 1), kFvwm(7, 30, 7, 7), kWmaker(1, 24, 1, 9), kMutter(0, 37, 0, 0),
    kXfwm4(5, 29, 5, 5);

// A reading is landed minus asked, and a request is wanted minus that reading: fvwm turns 27 into
// 39, a shift of 12, so landing at 40 means asking for 28. Rows where the manager pulled a window
// back onto the screen have the frame flush with a screen edge, such as mutter's client top 37
// less its 37 px title bar, which is 0. Such a landing must leave the reading as it was: none, or
// the one learnt before.
const Row kRows[] = {
    {"nothing measured yet: the place itself", {}, FormBorderStyle::Sizable, {573, 28}, {573, 28}},
    {"openbox takes a position as the client's",
     {{.asked = {395, 324}, .landed = {395, 324}, .frame = kOpenbox}},
     FormBorderStyle::Sizable,
     {573, 28},
     {573, 28}},
    {"fvwm puts the client 12 px lower: asked 12 px higher",
     {{.asked = {8, 27}, .landed = {8, 39}, .frame = kFvwm}},
     FormBorderStyle::Sizable,
     {573, 40},
     {573, 28}},
    {"Window Maker puts its frame's corner where the client asked to be",
     {{.asked = {573, 28}, .landed = {574, 52}, .frame = kWmaker}},
     FormBorderStyle::Sizable,
     {574, 52},
     {573, 28}},
    {"fvwm, shown again: measured against what was asked, not against the place",
     {{.asked = {8, 27}, .landed = {8, 39}, .frame = kFvwm}, {.asked = {573, 16}, .landed = {573, 28}, .frame = kFvwm}},
     FormBorderStyle::Sizable,
     {573, 28},
     {573, 16}},
    {"mutter keeping a title bar on the screen is no reading of positions",
     {{.asked = {573, 28}, .landed = {573, 37}, .frame = kMutter}},
     FormBorderStyle::Sizable,
     {573, 300},
     {573, 300}},
    {"xfwm4 keeping a title bar on the screen, 1 px",
     {{.asked = {573, 28}, .landed = {573, 29}, .frame = kXfwm4}},
     FormBorderStyle::Sizable,
     {573, 300},
     {573, 300}},
    {"xfwm4 pulling a window back onto the screen at the left",
     {{.asked = {-3, 300}, .landed = {5, 300}, .frame = kXfwm4}},
     FormBorderStyle::Sizable,
     {573, 300},
     {573, 300}},
    {"fluxbox pulling a window back onto the screen at the right",
     {{.asked = {610, 300}, .landed = {607, 300}, .frame = kOpenbox}},
     FormBorderStyle::Sizable,
     {573, 300},
     {573, 300}},
    {"a move larger than the frame is something else (a window placed later)",
     {{.asked = {573, 300}, .landed = {300, 200}, .frame = kOpenbox}},
     FormBorderStyle::Sizable,
     {573, 300},
     {573, 300}},
    {"a policy's landing keeps the reading learnt before",
     {{.asked = {8, 300}, .landed = {8, 312}, .frame = kFvwm},
      {.asked = {-20, 300}, .landed = {7, 312}, .frame = kFvwm}},
     FormBorderStyle::Sizable,
     {573, 40},
     {573, 28}},
    {"a reading measured again replaces the old",
     {{.asked = {8, 300}, .landed = {8, 312}, .frame = kFvwm}, {.asked = {8, 300}, .landed = {8, 300}, .frame = kFvwm}},
     FormBorderStyle::Sizable,
     {573, 40},
     {573, 40}},
    {"each kind of frame has its own reading",
     {{.asked = {8, 300}, .landed = {8, 312}, .frame = kFvwm}},
     FormBorderStyle::FixedDialog,
     {395, 324},
     {395, 324}},
    {"a forged frame (any client may write one) teaches nothing",
     {{.asked = {8, 300}, .landed = {8, 312}, .frame = QMargins(7, 2000, 7, 7)}},
     FormBorderStyle::Sizable,
     {573, 40},
     {573, 40}},
};

class LearntReading : public ::testing::TestWithParam<Row> {};

TEST_P(LearntReading, AsksForWhatLandsTheWindowWhereWanted)
{
    const Row& row = GetParam();
    // New for each row, so no reading carries over from one manager to the next.
    Placement placement;
    for (const Map& m : row.maps)
        placement.mapped(m.kind, m.asked, m.landed, m.size, m.frame, kScreen);
    // Asks by the row's own kind, which in the FixedDialog row differs from the kind that was
    // mapped: the 12 px learnt for Sizable must not show up there.
    EXPECT_EQ(placement.request_for(row.kind, row.wanted), row.asked);
}

INSTANTIATE_TEST_SUITE_P(Managers, LearntReading, ::testing::ValuesIn(kRows));

// The notice is the one centred window; the rules list has a described
// corner.
TEST(FirstPlace, ADescribedCornerIsTheClientAreasWhateverTheFrame)
{
    Placement placement;
    placement.mapped(FormBorderStyle::Sizable, {8, 300}, {8, 312}, {416, 145}, kFvwm, kScreen);
    // The expected corner contains neither the 12 px shift just learnt nor the 7 and 30 px margins
    // of the frame passed in.
    EXPECT_EQ(placement.first_place(forms::description(FormId::frmRules), kScreen, kFvwm), QPoint(573, 28));
}

// The frame passed in comes first, then the one measured at an earlier map, then no margins at
// all. The three expectations go through these from the last to the first, so their order around
// the mapped() call matters.
TEST(FirstPlace, ACentredWindowIsCentredByTheBestFrameKnown)
{
    const FormDescription& notice = forms::description(FormId::frmStore);
    // Has to agree with the client size that first_place works out from the notice's description,
    // or the expected corners are wrong.
    const QSize client(234, 75);
    Placement placement;
    EXPECT_EQ(placement.first_place(notice, kScreen, std::nullopt),
              qt::centred_client(kScreen, client, QMargins()).topLeft());
    // Asked and landed are equal, so this map teaches no shift; what it adds is the measured
    // frame.
    placement.mapped(FormBorderStyle::Sizable, {8, 300}, {8, 300}, {416, 145}, kMutter, kScreen);
    // With mutter's 37 px title bar the outer height is 75 + 37 = 112, so the frame starts at (768
    // - 112) / 2 = 328 and the client at 365. Across, (1024 - 234) / 2 gives 395.
    EXPECT_EQ(placement.first_place(notice, kScreen, std::nullopt),
              qt::centred_client(kScreen, client, kMutter).topLeft());
    // Mutter's frame is still remembered here, so this shows that a frame passed in wins over a
    // measured one.
    EXPECT_EQ(placement.first_place(notice, kScreen, kWmaker), qt::centred_client(kScreen, client, kWmaker).topLeft());
    // Centred by the whole frame: the title bar counts.
    EXPECT_EQ(qt::centred_client(kScreen, client, kMutter), QRect(395, 365, 234, 75));
}

} // namespace
