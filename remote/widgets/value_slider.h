// ValueSlider: a label, a slider and a text field for one floating-point
// parameter, dragged or typed. A change is reported to the parent as a
// button-click command event carrying the widget's own window id, so the
// parent's event table treats each slider like a button and then reads
// value().
#pragma once

#include "value_slider_math.h"

#include <wx/panel.h>

#include <string>

class wxSlider;
class wxStaticText;
class wxTextCtrl;
class wxScrollEvent;

namespace kvremote {

class ValueSlider : public wxPanel {
public:
    enum : int { ID_LABEL = 10007, ID_SLIDER = 10008, ID_TEXT = 10009 };

    ValueSlider(wxWindow *parent, wxWindowID id, const std::string &label, float minimum, float maximum,
                float step, SliderMap map = identityMap);

    // Slider range from the mapped limits; the limits are kept for clamping.
    void setRange(float minimum, float maximum);
    // Shows `v` in the field and on the slider; no notification.
    void setValue(float v);
    float value() const { return value_; }
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    // Panel, slider and field together.
    bool Enable(bool enable = true) override;

    wxSlider *slider() const { return slider_; }
    wxTextCtrl *field() const { return field_; }

private:
    void onScrollTrack(wxScrollEvent &event);
    void onScrollDone(wxScrollEvent &event);
    void onEnter(wxCommandEvent &event);
    void takePosition();
    void notify();

    wxStaticText *label_ = nullptr;
    wxSlider *slider_ = nullptr;
    wxTextCtrl *field_ = nullptr;
    SliderScale scale_;
    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 0;
};

}  // namespace kvremote
