/*
 * Drawing area of the LUT editor, owning a kvlut::LUTModel and the handle positions derived from
 * it. draw paints one of three things: a message when there are no buffers, the Free curve as a
 * polyline read from the LUT, or the spline. In Spline mode it calls ComputeSpline and
 * FillLUTFromSpline on every paint, so the LUT always follows the points. Mouse events go to
 * freeMouse or splineMouse by curve type: strokes write straight into the LUT, and drags move
 * handles through dragHandle. placeHandles rebuilds the handles from the model after InitLUT or
 * after the points are replaced.
 */
#include "lut_canvas.h"

#include "log.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

namespace kvremote {

wxBEGIN_EVENT_TABLE(LUTCanvas, wxScrolledWindow)
    EVT_PAINT(LUTCanvas::onPaint)
    EVT_MOUSE_EVENTS(LUTCanvas::onMouse)
    EVT_MOUSE_CAPTURE_LOST(LUTCanvas::onCaptureLost)
wxEND_EVENT_TABLE()

wxBitmap makeMarkerBitmap() {
    // 'o' ball, 'r' rim, 'w' highlight, 'k' shadow, '.' transparent.
    static const char *const rows[kMarkerSize] = {
        "..rrrr..",
        ".roooor.",
        "rowooork",
        "rooooork",
        "rooooork",
        "roooookk",
        ".rookkk.",
        "..kkkk..",
    };
    // Each pixel starts as the mask colour, so '.' and any other unlisted character fall through
    // the switch and end up transparent.
    wxImage image(kMarkerSize, kMarkerSize);
    const unsigned char mask[3] = {255, 0, 255};
    for (int y = 0; y < kMarkerSize; ++y)
        for (int x = 0; x < kMarkerSize; ++x) {
            unsigned char r = mask[0], g = mask[1], b = mask[2];
            switch (rows[y][x]) {
            case 'o': r = 0xCC, g = 0x32, b = 0x32; break;
            case 'r': r = 0xA5, g = 0x2A, b = 0x2A; break;
            case 'w': r = g = b = 0xFF; break;
            case 'k': r = g = b = 0x00; break;
            default: break;
            }
            image.SetRGB(x, y, r, g, b);
        }
    // Magenta is none of the four ball colours, so the mask clears only the surround.
    image.SetMaskColour(mask[0], mask[1], mask[2]);
    return wxBitmap(image);
}

LUTCanvas::LUTCanvas(wxWindow *parent, wxWindowID id)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxSize(kCanvasSize, kCanvasSize), wxHSCROLL),
      marker_(makeMarkerBitmap()) {
    // The paint style tells the toolkit not to erase the background, since draw clears it itself
    // inside the buffered paint DC.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(kCanvasSize, kCanvasSize));
}

bool LUTCanvas::InitLUT(size_t entries) {
    if (!model_.InitLUT(entries)) return false;
    placeHandles();
    return true;
}

void LUTCanvas::placeHandles() { handles_ = handlesForPoints(model_); }

void LUTCanvas::setCurveType(kvlut::CurveType type) {
    model_.setCurveType(type);
    // Changing mode ends any free stroke and any handle drag, so a drag index left from one mode
    // cannot act in the other.
    drawing_ = false;
    endDrag();
    Refresh();
}

void LUTCanvas::draw(wxDC &dc) {
    dc.SetBackground(wxBrush(wxColour(255, 255, 240), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(200, 200, 200), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(kPlotLeft, kPlotTop, kPlotSize, kPlotSize);
    if (!model_.hasBuffers()) {
        // A camera without LUT slots: nothing to edit, and the canvas says so.
        if (model_.curveType() == kvlut::CurveType::Spline && !toldNoBuffers_) {
            logError("Buffer not initialized");
            toldNoBuffers_ = true;
        }
        dc.SetTextForeground(wxColour(120, 120, 120));
        dc.DrawLabel("This camera has no LUT", wxRect(kPlotLeft, kPlotTop, kPlotSize, kPlotSize), wxALIGN_CENTRE);
        return;
    }
    if (model_.curveType() == kvlut::CurveType::Free) {
        auto points = freeCurve(model_.lut());
        // Room for kPlotSize points, and DrawLines draws exactly kPlotSize of them. freeCurve must
        // therefore return exactly kPlotSize points.
        wxPoint line[kPlotSize];
        for (size_t c = 0; c < points.size(); ++c) line[c] = wxPoint(points[c].x, points[c].y);
        dc.SetPen(wxPen(wxColour("blue"), 1, wxPENSTYLE_SOLID));
        dc.DrawLines(kPlotSize, line);
        return;
    }
    // Recomputed on every spline paint, so the LUT entries always match the points being shown.
    model_.ComputeSpline();
    model_.FillLUTFromSpline();
    dc.SetPen(wxPen(wxColour("black"), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(wxColour("black"), wxBRUSHSTYLE_SOLID));
    for (const CanvasLine &l : splineCurve(model_)) dc.DrawLine(l.from.x, l.from.y, l.to.x, l.to.y);
    for (const EditPoint &h : handles_)
        dc.DrawBitmap(marker_, static_cast<int>(h.x) - kMarkerSize / 2, static_cast<int>(h.y) - kMarkerSize / 2, true);
}

void LUTCanvas::onPaint(wxPaintEvent &) {
    wxAutoBufferedPaintDC dc(this);
    draw(dc);
}

void LUTCanvas::onMouse(wxMouseEvent &event) {
    // Without buffers there is nothing to edit, so the mouse is ignored.
    if (!model_.hasBuffers()) return;
    if (model_.curveType() == kvlut::CurveType::Free)
        freeMouse(event);
    else
        splineMouse(event);
}

void LUTCanvas::freeMouse(wxMouseEvent &event) {
    if (event.LeftDown()) {
        drawing_ = true;
    } else if (event.LeftUp()) {
        drawing_ = false;
    } else if (drawing_ && event.LeftIsDown()) {
        // Writes only while a stroke started by a LeftDown on this canvas is still held.
        // Refresh(false) repaints without erasing first.
        freeStroke(model_.lut(), event.GetX(), event.GetY());
        Refresh(false);
    }
}

void LUTCanvas::splineMouse(wxMouseEvent &event) {
    if (event.LeftDown()) {
        // hitHandle gives the handle index, or a negative value when no handle is hit, so a miss
        // leaves dragging_ false.
        dragged_ = hitHandle(handles_, event.GetX(), event.GetY());
        dragging_ = dragged_ >= 0;
        // Keeps the drag going when the pointer leaves the canvas.
        if (dragging_ && !HasCapture()) CaptureMouse();
    } else if (event.LeftUp()) {
        endDrag();
        // A move that a neighbour limited shows now.
        Refresh(false);
    } else if (dragging_ && event.Dragging()) {
        // The canvas repaints only when dragHandle returns false; a true result waits for the
        // repaint on LeftUp.
        if (!dragHandle(model_, handles_, static_cast<size_t>(dragged_), event.GetX(), event.GetY())) Refresh(false);
    }
}

void LUTCanvas::endDrag() {
    dragging_ = false;
    dragged_ = -1;
    // The mouse is released only if it is still held, since a drag may have ended without a
    // capture.
    if (HasCapture()) ReleaseMouse();
}

void LUTCanvas::onCaptureLost(wxMouseCaptureLostEvent &) {
    // By the time this event arrives the toolkit has already taken the capture away, so only the
    // drag state is reset and ReleaseMouse is not called.
    dragging_ = false;
    dragged_ = -1;
}

}  // namespace kvremote
