// Accessible names for wx controls on GTK.
//
// wxGTK names buttons, check boxes, radio entries and notebook tabs after
// their labels in the accessibility tree, but leaves text fields, spin
// controls, sliders and choices nameless. A screen reader then says "text"
// and a test driving the program through the accessibility tree cannot find
// the field. Give such a control the visible label in front of it:
//
//     auto *field = new wxTextCtrl(page, kIdExposure);
//     kvremote::setAccessibleName(field, "ExposureTime [ms]");
#pragma once

#include <string_view>

class wxWindow;

namespace kvremote {

// Sets the accessible name of `window`'s native widget to `label` (UTF-8).
// Does nothing for a null window or one without a native widget yet.
void setAccessibleName(wxWindow *window, std::string_view label);

}  // namespace kvremote
