/*
 * Paints a push button from four stored values: face, caption and disabled colours, and an edge
 * width. The setters store values, and DrawItem reads them afresh at each paint, layering face,
 * edges, caption and focus rectangle in that order. The drawing helpers put back the pen and text
 * colour they change.
 */
#include "app/colorButton.h"

#include <cstdlib>

#include "platform/text.h"
#include "ui/dialog.h"

bool CColorButton::SubclassWithColors(int id, ui::Dialog& parent, ui::Color face, ui::Color text,
                                      ui::Color disabled, int edge) {
    if (!parent.Subclass(id, *this))
        return false;
    m_clrFace = face;
    m_clrText = text;
    m_clrDisabled = disabled;
    m_nEdge = edge;
    return true;
}

bool CColorButton::SetFaceAndTextColors(ui::Color face, ui::Color text) {
    m_clrFace = face;
    m_clrText = text;
    Invalidate(true);
    return true;
}

bool CColorButton::RestoreDefaultColors() {
    // Unlike SetFaceAndTextColors, this also replaces the disabled colour and the edge width.
    // Defaults the owner has not set are 0, which gives no edge.
    m_clrFace = m_clrDefFace;
    m_clrText = m_clrDefText;
    m_clrDisabled = m_clrDefDisabled;
    m_nEdge = m_nDefEdge;
    Invalidate(true);
    return true;
}

void CColorButton::DrawItem(const ui::DrawItemRequest& request) {
    ui::DrawContext& dc = *request.dc;
    const ui::Rect& r = request.rect;
    ui::Rect focus = r.Deflated(4);
    // The caption is read into a fixed buffer, at most 511 characters.
    std::string caption = platform::Utf8Left(Text(), 511);

    FillFace(dc, r, m_clrFace);
    DrawEdges(dc, r, m_nEdge);
    DrawCaption(dc, r, caption, m_clrText);
    if (request.focus) {
        dc.DrawFocusRect(focus);
        // The pressed look is painted only while the button has the focus. The face is filled
        // again to cover the raised edge and the first focus rectangle, and the sunken edge is one
        // pixel wide whatever m_nEdge is.
        if (request.selected) {
            FillFace(dc, r, m_clrFace);
            DrawEdges(dc, r, -1);
            DrawCaption(dc, r, caption, m_clrText);
            dc.DrawFocusRect(focus);
        }
    } else if (request.disabled) {
        DrawCaption(dc, r, caption, m_clrDisabled);
    }
}

void CColorButton::FillFace(ui::DrawContext& dc, const ui::Rect& rect, ui::Color color) {
    dc.FillRect(rect, color);
}

void CColorButton::DrawEdges(ui::DrawContext& dc, ui::Rect rect, int width) {
    int n = std::abs(width);
    for (int i = 0; i < n; ++i) {
        ui::Color light, dark;
        if (n == 1) {
            light = ui::RGB(255, 255, 255);
            dark = ui::RGB(128, 128, 128);
        } else {
            // The shades change from ring to ring. For width 2 the outer ring uses 255 and 127,
            // the inner one 223 and 85.
            int l = 192 + 63 / (i + 1);
            int d = 255 / (i + 2);
            light = ui::RGB(l, l, l);
            dark = ui::RGB(d, d, d);
        }
        // The sign only swaps the two shades: light at the top left looks raised, dark there looks
        // sunken. Width 0 draws nothing.
        ui::Color topLeft = width > 0 ? light : dark;
        ui::Color bottomRight = width > 0 ? dark : light;
        // The innermost ring of a deep sunken edge closes in near black.
        if (width < 0 && n > 1 && i == n - 1)
            bottomRight = ui::RGB(1, 1, 1);
        DrawEdgeLine(dc, rect.left, rect.top, rect.right, rect.top, topLeft);
        DrawEdgeLine(dc, rect.left, rect.top, rect.left, rect.bottom, topLeft);
        DrawEdgeLine(dc, rect.left + 1, rect.bottom - 1, rect.right, rect.bottom - 1, bottomRight);
        DrawEdgeLine(dc, rect.right - 1, rect.top + 1, rect.right - 1, rect.bottom, bottomRight);
        // The next ring lies one pixel further in. The rectangle is a copy, so the caller's stays
        // as it was.
        rect = rect.Deflated(1);
    }
}

void CColorButton::DrawEdgeLine(ui::DrawContext& dc, int x1, int y1, int x2, int y2,
                                ui::Color color) {
    ui::Pen old = dc.SelectPen(ui::Pen{color, 1});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(old);
}

void CColorButton::DrawCaption(ui::DrawContext& dc, const ui::Rect& rect, const std::string& text,
                               ui::Color color) {
    ui::Color old = dc.SetTextColor(color);
    dc.SetTransparentBackground();
    dc.DrawText(rect, text);
    dc.SetTextColor(old);
}
