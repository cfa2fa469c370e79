#include "short_scrollbars.h"

#include <wx/window.h>

#include <gtk/gtk.h>

namespace kvremote {

namespace {

constexpr const char *kWidgetName = "kv-short-scrollbars";

// One style sheet for the whole screen, installed once; it reaches only the
// scrollbars inside widgets carrying the name above.
void installStyle() {
    static bool installed = false;
    if (installed) return;
    GdkScreen *screen = gdk_screen_get_default();
    if (screen == nullptr) return;
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "#kv-short-scrollbars scrollbar.vertical slider { min-height: 10px; }\n"
                                    "#kv-short-scrollbars scrollbar.horizontal slider { min-width: 10px; }\n",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    installed = true;
}

}  // namespace

void allowShortScrollbars(wxWindow *window) {
    if (window == nullptr || window->GetHandle() == nullptr) return;
    installStyle();
    gtk_widget_set_name(window->GetHandle(), kWidgetName);
}

}  // namespace kvremote
