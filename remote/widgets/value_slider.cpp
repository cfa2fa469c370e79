#include "value_slider.h"

#include "accessible_name.h"
#include "kvmain.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace kvremote {

namespace {

// Messages go through the program's prompt when there is a main frame (so a
// scripted run sees them), else straight to a message box.
void showInfo(wxWindow *parent, const std::string &text, const std::string &title) {
    if (KVMain *frame = mainFrame()) {
        frame->prompt().message(text, title, Icon::Information);
        return;
    }
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(title), wxOK | wxICON_INFORMATION, parent);
}

}  // namespace

ValueSlider::ValueSlider(wxWindow *parent, wxWindowID id, const std::string &label, float minimum, float maximum,
                         float step, SliderMap map)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
    scale_.step = step;
    scale_.map = map != nullptr ? map : identityMap;
    scale_.parameter = 1.0f;

    const wxString text = wxString::FromUTF8(label);
    label_ = new wxStaticText(this, ID_LABEL, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    slider_ = new wxSlider(this, ID_SLIDER, 0, 0, 1, wxDefaultPosition, wxSize(160, -1), wxSL_HORIZONTAL);
    field_ = new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
    setAccessibleName(slider_, label);
    setAccessibleName(field_, label);

    auto *row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(slider_, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(field_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    SetSizerAndFit(row);

    // Tracking moves only the text; a finished move (line, page, thumb
    // release: the toolkit sends "changed" after each) tells the parent.
    slider_->Bind(wxEVT_SCROLL_THUMBTRACK, &ValueSlider::onScrollTrack, this);
    slider_->Bind(wxEVT_SCROLL_CHANGED, &ValueSlider::onScrollDone, this);
    field_->Bind(wxEVT_TEXT_ENTER, &ValueSlider::onEnter, this);
    Bind(wxEVT_BUTTON, &ValueSlider::onEnter, this, ID_SLIDER);

    setRange(minimum, maximum);
    setValue(minimum);
}

void ValueSlider::setRange(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    slider_->SetRange(sliderPosition(scale_, minimum), sliderPosition(scale_, maximum));
}

void ValueSlider::setValue(float v) {
    value_ = v;
    field_->ChangeValue(wxString::FromUTF8(formatSliderValue(v)));
    slider_->SetValue(sliderPosition(scale_, v));
}

bool ValueSlider::Enable(bool enable) {
    slider_->Enable(enable);
    field_->Enable(enable);
    return wxPanel::Enable(enable);
}

void ValueSlider::takePosition() {
    value_ = valueAtPosition(scale_, slider_->GetValue());
    field_->ChangeValue(wxString::FromUTF8(formatSliderValue(value_)));
}

void ValueSlider::onScrollTrack(wxScrollEvent &) { takePosition(); }

void ValueSlider::onScrollDone(wxScrollEvent &) {
    takePosition();
    notify();
}

void ValueSlider::onEnter(wxCommandEvent &) {
    const auto typed = parseSliderValue(field_->GetValue().utf8_string());
    if (!typed) {
        field_->ChangeValue(wxString::FromUTF8(formatSliderValue(value_)));
        showInfo(this, "You didn't enter a float value", "Value error");
        return;
    }
    // A value beyond the limits would leave slider and field disagreeing
    // and reach the camera unchecked; it stops at the limit instead.
    setValue(clampSliderValue(*typed, minimum_, maximum_));
    notify();
}

void ValueSlider::notify() {
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    wxWindow *parent = GetParent();
    if (parent == nullptr || !parent->GetEventHandler()->ProcessEvent(event))
        showInfo(this, "Couldn't find event handler", "Info");
}

}  // namespace kvremote
