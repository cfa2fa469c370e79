// LUTCanvas: the LUT editor's drawing area. It owns the curve model and its
// handles, paints them and turns mouse events into the editing rules of
// canvas_rules.h.
#pragma once

#include "canvas_rules.h"
#include "lut_model.h"

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

namespace kvremote {

class LUTCanvas : public wxScrolledWindow {
public:
    LUTCanvas(wxWindow *parent, wxWindowID id);

    // Buffers for `entries` LUT entries, default points, handles on them. False
    // (and no buffers) for fewer than 2 entries.
    bool InitLUT(size_t entries);
    kvlut::LUTModel &model() { return model_; }
    const PointList &handles() const { return handles_; }
    // Puts every handle back on its point, after the points were replaced.
    void placeHandles();
    void setCurveType(kvlut::CurveType type);

    // What the canvas shows, drawn into `dc` (the paint handler and
    // screenshots use it).
    void draw(wxDC &dc);

private:
    void onPaint(wxPaintEvent &event);
    void onMouse(wxMouseEvent &event);
    void onCaptureLost(wxMouseCaptureLostEvent &event);
    void freeMouse(wxMouseEvent &event);
    void splineMouse(wxMouseEvent &event);
    void endDrag();

    kvlut::LUTModel model_;
    PointList handles_;
    wxBitmap marker_;
    bool drawing_ = false;
    bool dragging_ = false;
    int dragged_ = -1;
    bool toldNoBuffers_ = false;

    wxDECLARE_EVENT_TABLE();
};

// The handles' marker: an 8 x 8 red ball with a white highlight and a black
// shadow on a transparent surround.
wxBitmap makeMarkerBitmap();

}  // namespace kvremote
