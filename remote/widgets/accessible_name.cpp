#include "accessible_name.h"

#include <wx/window.h>

#include <gtk/gtk.h>

#include <string>

namespace kvremote {

namespace {

void nameWidget(GtkWidget *widget, const char *name) {
    if (widget == nullptr) return;
    if (AtkObject *accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, name);
}

}  // namespace

void setAccessibleName(wxWindow *window, std::string_view label) {
    if (window == nullptr) return;
    const std::string name(label);
    // Some controls are a scrolled window around the widget that holds the
    // text (multi-line fields): name both, so the text itself is found too.
    nameWidget(window->GetHandle(), name.c_str());
    if (window->GetConnectWidget() != window->GetHandle()) nameWidget(window->GetConnectWidget(), name.c_str());
}

}  // namespace kvremote
