// The colour button's pixels, drawn into the framework's pixel buffer and compared with maps
// drawn by hand. Legend: '.' untouched background, 'F' face, 'x' face inverted by the focus
// rectangle, 'W' white, 'g' grey 127, 'L' grey 223, 'd' grey 85, 's' grey 128, 'k' near black.
#include "app/colorButton.h"

#include <gtest/gtest.h>

#include "support/scripted_host.h"
#include "ui/dialog.h"
#include "ui/pixel_buffer.h"

namespace {

using ui::RGB;

// The background and the face differ from each other and from the edge colours in the legend, so a
// mark in a map stands for just one of them.
constexpr ui::Color kBackground = RGB(9, 9, 9);
constexpr ui::Color kFace = RGB(200, 100, 50);
constexpr ui::Color kText = RGB(10, 20, 30);
constexpr ui::Color kDisabled = RGB(109, 109, 109);

// A colour outside the legend becomes '?', which no expected map contains, so a stray colour fails
// the comparison.
char Legend(ui::Color c) {
    // The 'x' entry is the face with each channel inverted: 255 - 200, 255 - 100 and 255 - 50 give
    // 55, 155 and 205.
    struct {
        ui::Color color;
        char mark;
    } const kLegend[] = {
        {kBackground, '.'},        {kFace, 'F'},
        {RGB(55, 155, 205), 'x'},  {RGB(255, 255, 255), 'W'},
        {RGB(127, 127, 127), 'g'}, {RGB(223, 223, 223), 'L'},
        {RGB(85, 85, 85), 'd'},    {RGB(128, 128, 128), 's'},
        {RGB(1, 1, 1), 'k'},
    };
    for (const auto& l : kLegend) {
        if (l.color == c)
            return l.mark;
    }
    return '?';
}

// Puts a newline before every row, the first included, just as Join does; the two strings can then
// be compared directly, and a failure prints both as pictures with their rows lined up.
std::string MapOf(const ui::PixelBuffer& buffer) {
    std::string out;
    for (int y = 0; y < buffer.Height(); ++y) {
        out += "\n";
        for (int x = 0; x < buffer.Width(); ++x) out += Legend(buffer.At(x, y));
    }
    return out;
}

std::string Join(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& r : rows) out += "\n" + r;
    return out;
}

// The m_clrDef members and m_nDefEdge are only the defaults. RestoreDefaultColors puts them into
// use, so it has to come after the assignments.
void SetUpButton(CColorButton& button, int edge) {
    button.SetText("Install");
    button.m_clrDefFace = kFace;
    button.m_clrDefText = kText;
    button.m_clrDefDisabled = kDisabled;
    button.m_nDefEdge = edge;
    button.RestoreDefaultColors();
}

// One drawing case: the edge and the button's states go in, the expected pixels and caption
// colours are compared with the result. The map also sets the buffer's size, its width taken from
// the first row, so all rows of a map must be equally long.
struct DrawRow {
    const char* name;
    // Positive for a raised edge, negative for a sunken one, 0 for none.
    int edge;
    bool focus, selected, disabled;
    std::vector<std::string> map;  // the button fills it but for a one-pixel border
    // One entry for each time the caption is drawn, in order. A disabled button expects the text
    // colour and then the disabled colour; a pressed one with focus expects the text colour twice.
    std::vector<ui::Color> captionColors;
};
// GoogleTest finds this overload through the argument's namespace and names the row in its
// messages instead of dumping its bytes.
void PrintTo(const DrawRow& row, std::ostream* os) {
    *os << row.name;
}

// 12 by 10 pixels: too small for a focus rectangle 4 pixels in.
const std::vector<std::string> kRaised2Small{
    "............",  //
    ".WWWWWWWWWW.",  // outer ring: white top and left
    ".WLLLLLLLLg.",  // inner ring: grey 223 top and left ...
    ".WLFFFFFFdg.",  // ... over grey 85 bottom and right; outer grey 127
    ".WLFFFFFFdg.",  //
    ".WLFFFFFFdg.",  //
    ".WLFFFFFFdg.",  //
    ".WLdddddddg.",  //
    ".Wggggggggg.",  //
    "............",
};

// 18 by 14 pixels, the focus rectangle at 5..12 across and 5..8 down.
const std::vector<std::string> kRaised2Focus{
    "..................",  //
    ".WWWWWWWWWWWWWWWW.",  //
    ".WLLLLLLLLLLLLLLg.",  //
    ".WLFFFFFFFFFFFFdg.",  //
    ".WLFFFFFFFFFFFFdg.",  //
    ".WLFFxFxFxFxFFFdg.",  // focus rectangle, every other pixel inverted
    ".WLFFFFFFFFFFFFdg.",  //
    ".WLFFxFFFFFFxFFdg.",  //
    ".WLFFxFxFxFxFFFdg.",  //
    ".WLFFFFFFFFFFFFdg.",  //
    ".WLFFFFFFFFFFFFdg.",  //
    ".WLdddddddddddddg.",  //
    ".Wggggggggggggggg.",  //
    "..................",
};

// The rows copy kRaised2Small and kRaised2Focus, so both maps must stay defined above: objects in
// one source file are initialised in the order they appear. Rows with focus use the 18 by 14 size,
// where the focus rectangle has room; the others use 12 by 10.
const DrawRow kDrawRows[] = {
    {"raised_edge_2", 2, false, false, false, kRaised2Small, {kText}},
    {"raised_edge_1",
     1,
     false,
     false,
     false,
     {
         "............",  //
         ".WWWWWWWWWW.",  //
         ".WFFFFFFFFs.",  //
         ".WFFFFFFFFs.",  //
         ".WFFFFFFFFs.",  //
         ".WFFFFFFFFs.",  //
         ".WFFFFFFFFs.",  //
         ".WFFFFFFFFs.",  //
         ".Wsssssssss.",  //
         "............",
     },
     {kText}},
    {"no_edge",
     0,
     false,
     false,
     false,
     {
         "............",  //
         ".FFFFFFFFFF.",  //
         ".FFFFFFFFFF.",  //
         ".FFFFFFFFFF.",  //
         ".FFFFFFFFFF.",  //
         ".FFFFFFFFFF.",  //
         ".FFFFFFFFFF.",  //
         ".FFFFFFFFFF.",  //
         ".FFFFFFFFFF.",  //
         "............",
     },
     {kText}},
    {"sunken_edge_2_closes_in_near_black",
     -2,
     false,
     false,
     false,
     {
         "............",  //
         ".gggggggggg.",  //
         ".gddddddddW.",  //
         ".gdFFFFFFkW.",  //
         ".gdFFFFFFkW.",  //
         ".gdFFFFFFkW.",  //
         ".gdFFFFFFkW.",  //
         ".gdkkkkkkkW.",  //
         ".gWWWWWWWWW.",  //
         "............",
     },
     {kText}},
    {"held_down_without_focus_stays_raised", 2, false, true, false, kRaised2Small, {kText}},
    {"disabled_caption_drawn_over_in_its_colour",
     2,
     false,
     false,
     true,
     kRaised2Small,
     {kText, kDisabled}},
    {"focus", 2, true, false, false, kRaised2Focus, {kText}},
    {"focus_wins_over_disabled", 2, true, false, true, kRaised2Focus, {kText}},
    {"pressed_with_focus_one_sunken_ring",
     2,
     true,
     true,
     false,
     {
         "..................",  //
         ".ssssssssssssssss.",  // grey 128 top and left
         ".sFFFFFFFFFFFFFFW.",  // white bottom and right
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFxFxFxFxFFFFW.",  // the focus rectangle still shows
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFxFFFFFFxFFFW.",  //
         ".sFFFxFxFxFxFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sWWWWWWWWWWWWWWW.",  //
         "..................",
     },
     {kText, kText}},
    {"pressed_with_focus_and_no_edge",
     0,
     true,
     true,
     false,
     {
         "..................",  //
         ".ssssssssssssssss.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFxFxFxFxFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFxFFFFFFxFFFW.",  //
         ".sFFFxFxFxFxFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sFFFFFFFFFFFFFFW.",  //
         ".sWWWWWWWWWWWWWWW.",  //
         "..................",
     },
     {kText, kText}},
};

// Each row runs as a test of its own with a fresh button and buffer, so no state carries over from
// one case to the next.
class DrawItemTest : public ::testing::TestWithParam<DrawRow> {};

TEST_P(DrawItemTest, Pixels) {
    const DrawRow& row = GetParam();
    const int width = static_cast<int>(row.map[0].size());
    const int height = static_cast<int>(row.map.size());
    CColorButton button;
    SetUpButton(button, row.edge);
    ui::PixelBuffer buffer(width, height, kBackground);
    // Unlike any colour the button is given, so finding it again at the end shows that DrawItem
    // restored it.
    const ui::Color before = RGB(7, 7, 7);
    buffer.SetTextColor(before);
    ui::DrawItemRequest request;
    request.dc = &buffer;
    // The border of one pixel left around the button shows any drawing outside it. For an 18 by 14
    // map the rectangle runs from 1,1 up to but not including 17,13; 4 pixels further in, that
    // leaves 5..12 across and 5..8 down for the focus rectangle.
    request.rect = ui::Rect{1, 1, width - 1, height - 1};
    request.focus = row.focus;
    request.selected = row.selected;
    request.disabled = row.disabled;
    button.DrawItem(request);

    EXPECT_EQ(MapOf(buffer), Join(row.map));
    // The maps show no letters; the caption is checked through the text runs the buffer records.
    std::vector<ui::Color> colors;
    for (const auto& run : buffer.Texts()) {
        colors.push_back(run.color);
        EXPECT_EQ(run.text, "Install");
        EXPECT_EQ(run.rect, request.rect);  // centred in the whole button
        EXPECT_TRUE(run.transparent);
    }
    EXPECT_EQ(colors, row.captionColors);
    // SetTextColor returns the colour it replaces, so setting another one here reads the colour
    // DrawItem left behind.
    EXPECT_EQ(buffer.SetTextColor(RGB(0, 0, 0)), before) << "the text colour was not put back";
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, DrawItemTest, ::testing::ValuesIn(kDrawRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorButton, CaptionIsReadUpTo511Characters) {
    CColorButton button;
    SetUpButton(button, 2);
    // A longer caption is cut, not refused: of 600 characters the first 511 are drawn.
    button.SetText(std::string(600, 'a'));
    ui::PixelBuffer buffer(20, 20, kBackground);
    button.DrawItem(ui::DrawItemRequest{&buffer, ui::Rect{0, 0, 20, 20}});
    // ASSERT stops the test here when nothing was drawn, since the next line reads element 0.
    ASSERT_EQ(buffer.Texts().size(), 1u);
    EXPECT_EQ(buffer.Texts()[0].text, std::string(511, 'a'));
}

// Counts the repaints the button asks its widget for.
struct RepaintCounter : ui::ControlPeer {
    int repaints_ = 0;
    void OnModelChange(ui::Control&, const ui::ChangeEvent& change) override {
        if (change.what == ui::Change::Repaint)
            ++repaints_;
    }
};

TEST(ColorButton, ColourChangesRepaintAtOnceAndRestoreBringsBackTheEdge) {
    CColorButton button;
    SetUpButton(button, 2);
    RepaintCounter peer;
    // Attached only after the set-up, so that the RestoreDefaultColors in there is not counted and
    // the first change below gives exactly 1.
    button.SetPeer(&peer);
    EXPECT_TRUE(button.SetFaceAndTextColors(RGB(0, 255, 0), RGB(1, 1, 1)));
    EXPECT_EQ(peer.repaints_, 1);
    EXPECT_EQ(button.FaceColor(), RGB(0, 255, 0));
    EXPECT_EQ(button.TextColor(), RGB(1, 1, 1));
    // Only the face and text colours were passed, so the disabled colour keeps its default.
    EXPECT_EQ(button.DisabledColor(), kDisabled);

    button.m_nDefEdge = 0;  // the defaults are the owner's to change
    button.m_clrDefDisabled = RGB(3, 3, 3);
    EXPECT_TRUE(button.RestoreDefaultColors());
    EXPECT_EQ(peer.repaints_, 2);
    EXPECT_EQ(button.FaceColor(), kFace);
    EXPECT_EQ(button.TextColor(), kText);
    EXPECT_EQ(button.DisabledColor(), RGB(3, 3, 3));
    EXPECT_EQ(button.EdgeWidth(), 0);
    // The peer is declared after the button and so destroyed before it; detaching leaves the
    // button no pointer to a dead object.
    button.SetPeer(nullptr);
}

TEST(ColorButton, SubclassWithColorsAttachesOrChangesNothing) {
    const ui::DialogTemplate tmpl{
        901,
        "Test",
        50,
        50,
        {"MS Sans Serif", 8},
        0,
        {{4, ui::ControlKind::OwnerDrawButton, "Install", 0, 0, 40, 14, 0}}};
    test::ScriptedHost host;
    ui::Dialog dlg(tmpl);
    host.Open(dlg);
    CColorButton button;
    // The template's only control has id 4, so id 5 must fail, and the button must keep its
    // initial zero colours and edge in spite of the values passed.
    EXPECT_FALSE(button.SubclassWithColors(5, dlg, kFace, kText, kDisabled, 2));
    EXPECT_EQ(button.FaceColor(), 0u);
    EXPECT_EQ(button.EdgeWidth(), 0);
    EXPECT_TRUE(button.SubclassWithColors(4, dlg, kFace, kText, kDisabled, 2));
    // After success the dialog returns this very object for id 4, and the button carries the
    // caption from the template.
    EXPECT_EQ(dlg.GetControl(4), &button);
    EXPECT_EQ(button.Text(), "Install");
    EXPECT_EQ(button.FaceColor(), kFace);
    EXPECT_EQ(button.TextColor(), kText);
    EXPECT_EQ(button.DisabledColor(), kDisabled);
    EXPECT_EQ(button.EdgeWidth(), 2);
    // The button is declared last and destroyed first, so the dialog is closed while the button
    // attached to it still exists.
    host.Close(dlg);
}

}  // namespace
