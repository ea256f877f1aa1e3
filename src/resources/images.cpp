// The program's icon (155) and logo (140), drawn for this program.
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/images.h"

namespace {
// XPM data: the first string says 32 wide, 32 high, 5 colours, 1 character per pixel. The array is
// therefore 1 + 5 + 32 = 38 strings, and a change to the size or the palette has to change that
// first string too. The blank is itself a palette entry, None, which leaves a pixel transparent. A
// full row of the drawing is 7 blanks, 18 drawn pixels and 7 blanks, 32 in all, so the blanks at
// the end of a row are pixels and must not be trimmed.
static const char* const kIconXpm[] = {
    "32 32 5 1",
    "  c None",
    "k c #202020",
    "g c #7a8a7a",
    "w c #d8f0d0",
    "b c #102080",
    "                                ",
    "                                ",
    "       kkkkkkkkkkkkkkkkkk       ",
    "       kggggggggggggggggk       ",
    "       kggggggggggggggggk       ",
    "       kggwwwwwwwwwwwwggk       ",
    "       kggwwwwwwwwwwwwggk       ",
    "       kggwwwwwwbbwwwwggk       ",
    "       kggwwwwwwbwbwwwggk       ",
    "       kggwwwwwwbwwbwwggk       ",
    "       kggwwwwwwbwwbwwggk       ",
    "       kggwwwwwwbwwwwwggk       ",
    "       kggwwwwwwbwwwwwggk       ",
    "       kggwwwwwwbwwwwwggk       ",
    "       kggwwwwwwbwwwwwggk       ",
    "       kggwwwbbbbwwwwwggk       ",
    "       kggwwbbbbbwwwwwggk       ",
    "       kggwwwbbbwwwwwwggk       ",
    "       kggwwwwwwwwwwwwggk       ",
    "       kggwwwwwwwwwwwwggk       ",
    "       kggggggggggggggggk       ",
    "       kggggggggggggggggk       ",
    "       kggkkggkkggkkggggk       ",
    "       kggkkggkkggkkggggk       ",
    "       kggkkggkkggkkggggk       ",
    "       kggkkggkkggkkggggk       ",
    "       kggkkggkkggkkggggk       ",
    "       kggggggggggggggggk       ",
    "       kggggggggggggggggk       ",
    "       kkkkkkkkkkkkkkkkkk       ",
    "                                ",
    "                                "
};

// Same layout as the icon but with 4 colours: 1 + 4 + 32 = 37 strings, each pixel row 126
// characters long. No colour is None, so the logo is opaque and paints its whole rectangle, frame
// included. Counting rows from 0, the five staff lines (l) are rows 8, 12, 16, 20 and 24; the
// notes (n) are drawn over them. The main window gives the picture 84 by 20 dialog units. Where a
// unit is 6/4 pixels across and 13/8 down, that makes 126 by 32.5 pixels, so keep the two sizes in
// step.
static const char* const kLogoXpm[] = {
    "126 32 4 1",
    "d c #1c3a78",
    "e c #0c1a38",
    "l c #8fa8d8",
    "n c #ffffff",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeneeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee",
    "eddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddnddddddddddddddddddddddddddddddddddddde",
    "eddddddddddddddddddddddddddddddddddddddddddddddddddddddndddddddddddddddddddddddddddddddnddddddddddddddddddddddddddddddddddddde",
    "eddddddddddddddddddddddddddddddddddddddddddddddddddddddndddddddddddddddddddddddddddddddnddddddddddddddddddddddddddddddddddddde",
    "eddddddddddddddddddddddddddddddddddddddddddddddddddddddndddddddddddddddndddddddddddddddnddddddddddddddddddddddddddddddddddddde",
    "eddddddddddddddddddddddddddddddddddddddddddddddddddddddndddddddddddddddndddddddddddddddnddddddddddddddddddddddddddddddddddddde",
    "eddddddddddddddddddddddddddddddddddddddndddddddddddddddndddddddddddddddndddddddddddddddndddddddddddddddnddddddddddddddddddddde",
    "eddddddddddddddddddddddddddddddddddddddndddddddddddddddndddddddddddddddndddddddddddddddndddddddddddddddnddddddddddddddddddddde",
    "edddddlllllllllllllllllllllllllllllllllnlllllllllllllllnlllllllllllllllnlllllllllllllllnlllllllllllllllnllllllllllllllllddddde",
    "eddddddddddddddddddddddddddddddddddddddndddddddddddddddndddddddddddddddndddddddddddddddndddddddddddddddnddddddddddddddddddddde",
    "eddddddddddddddddddddddndddddddddddddddndddddddddddddddndddddddddddddddndddddddddddnnndndddddddddddddddnddddddddddddddddddddde",
    "eddddddddddddddddddddddndddddddddddddddndddddddddddddddndddddddddddddddndddddddddnnnnnnndddddddddddddddnddddddddddddddddddddde",
    "edddddlllllllllllllllllnlllllllllllllllnlllllllllllnnnlnlllllllllllllllnlllllllllnnnnnnnlllllllllllllllnllllllllllllllllddddde",
    "eddddddddddddddddddddddndddddddddddddddndddddddddnnnnnnndddddddddddddddndddddddddnnnnnnndddddddddddddddnddddddddddddddddddddde",
    "eddddddddddddddddddddddndddddddddddddddndddddddddnnnnnnndddddddddddnnndndddddddddddnnndddddddddddddddddnddddddddddddddddddddde",
    "eddddddddddddddddddddddndddddddddddddddndddddddddnnnnnnndddddddddnnnnnnndddddddddddddddddddddddddddddddnddddddddddddddddddddde",
    "edddddlllllllllllllllllnlllllllllllnnnlnlllllllllllnnnlllllllllllnnnnnnnlllllllllllllllllllllllllllnnnlnllllllllllllllllddddde",
    "eddddddddddddddddddddddndddddddddnnnnnnndddddddddddddddddddddddddnnnnnnndddddddddddddddddddddddddnnnnnnnddddddddddddddddddddde",
    "eddddddddddddddddddddddndddddddddnnnnnnndddddddddddddddddddddddddddnnndddddddddddddddddddddddddddnnnnnnnddddddddddddddddddddde",
    "eddddddddddddddddddddddndddddddddnnnnnnndddddddddddddddddddddddddddddddddddddddddddddddddddddddddnnnnnnnddddddddddddddddddddde",
    "edddddlllllllllllllnnnlnlllllllllllnnnlllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllnnnllllllllllllllllllddddde",
    "eddddddddddddddddnnnnnnnddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "eddddddddddddddddnnnnnnnddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "eddddddddddddddddnnnnnnnddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "edddddlllllllllllllnnnllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllddddde",
    "edddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "edddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "edddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "edddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "edddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "edddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddde",
    "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"
};
}  // namespace

// Templates name a picture only by number, in the last field of a Picture control; here each
// number is tied to its pixels. A new image needs a constant in resource.h, an array above and a
// call here. The arrays have static storage, so pointers to them stay valid until the program
// ends.
void RegisterImages() {
    // The About box's Picture control asks for this number. It is an image number, not a control
    // id: that control's own id is -1.
    ui::RegisterXpmImage(IDR_MAINFRAME, kIconXpm);
    // Registered under the image number IDB_LOGO; the control that shows it is IDC_LOGO, which
    // happens to have the same value, 140.
    ui::RegisterXpmImage(IDB_LOGO, kLogoXpm);
}
