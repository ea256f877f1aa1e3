// A push button that paints itself, so that its face and caption can take any colour: a flat
// face, a shaded edge of a chosen width, the centred caption, the focus rectangle, a sunken
// look while pressed, and its own caption colour while disabled.
#pragma once

#include <string>

#include "ui/button.h"
#include "ui/geometry.h"

namespace ui {
class Dialog;
}

class CColorButton : public ui::Button {
  public:
    CColorButton() : ui::Button(ui::ControlKind::OwnerDrawButton) {}

    // Attaches the button to control `id` of `parent` with these colours; false when the
    // parent has no such control (nothing changes then).
    bool SubclassWithColors(int id, ui::Dialog& parent, ui::Color face, ui::Color text,
                            ui::Color disabled, int edge);
    bool SetFaceAndTextColors(ui::Color face, ui::Color text);
    bool RestoreDefaultColors();

    void DrawItem(const ui::DrawItemRequest& request) override;

    ui::Color FaceColor() const { return m_clrFace; }
    ui::Color TextColor() const { return m_clrText; }
    ui::Color DisabledColor() const { return m_clrDisabled; }
    int EdgeWidth() const { return m_nEdge; }

    // The owner sets these before it attaches the button.
    ui::Color m_clrDefFace = 0;
    ui::Color m_clrDefText = 0;
    ui::Color m_clrDefDisabled = 0;
    int m_nDefEdge = 0;

  private:
    void FillFace(ui::DrawContext& dc, const ui::Rect& rect, ui::Color color);
    // Rings of 1-pixel lines from the outside in: raised for a positive width, sunken for a
    // negative one.
    void DrawEdges(ui::DrawContext& dc, ui::Rect rect, int width);
    void DrawEdgeLine(ui::DrawContext& dc, int x1, int y1, int x2, int y2, ui::Color color);
    void DrawCaption(ui::DrawContext& dc, const ui::Rect& rect, const std::string& text,
                     ui::Color color);

    ui::Color m_clrText = 0;
    ui::Color m_clrFace = 0;
    ui::Color m_clrDisabled = 0;
    int m_nEdge = 0;
};
