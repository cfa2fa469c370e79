// Scrollbars that fit a short control on GTK.
//
// The stock GTK theme gives a vertical scrollbar's slider a minimum length of
// 40 pixels; with its borders the scrollbar cannot be shorter than about 48.
// A scrolled control laid out shorter than that (the camera tree and the log
// window of a main window kept at its smallest size, 200 x 150) makes the
// toolkit print a Gtk-CRITICAL warning at every layout. Controls marked here
// accept sliders of a quarter of that length.
#pragma once

class wxWindow;

namespace kvremote {

// Lets the scrollbars of `window` (a scrolled control) shrink with it.
void allowShortScrollbars(wxWindow *window);

}  // namespace kvremote
