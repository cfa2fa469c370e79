#include "trigger_diagram.h"

#include "trigger_rules.h"

#include <wx/dcbuffer.h>

namespace kvremote {

namespace {

constexpr int kLabelWidth = 80;
constexpr int kRowHeight = 34;
constexpr int kPulseHeight = 18;

// One signal row: low line with pulses between the given x pairs. With
// `highActive` false the line rests high and the pulses go low.
void drawSignal(wxDC &dc, int row, const char *label, bool highActive, std::initializer_list<std::pair<int, int>> pulses,
                int right) {
    const int base = 10 + row * kRowHeight + kPulseHeight;
    const int top = base - kPulseHeight;
    const int rest = highActive ? base : top;
    const int active = highActive ? top : base;
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(label, 4, top + 1);
    dc.SetPen(wxPen(*wxBLACK, 2));
    int x = kLabelWidth;
    for (const auto &[from, to] : pulses) {
        dc.DrawLine(x, rest, from, rest);
        dc.DrawLine(from, rest, from, active);
        dc.DrawLine(from, active, to, active);
        dc.DrawLine(to, active, to, rest);
        x = to;
    }
    dc.DrawLine(x, rest, right, rest);
}

}  // namespace

TriggerDiagram::TriggerDiagram(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(420, 3 * kRowHeight + 14), wxBORDER_SUNKEN) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &TriggerDiagram::onPaint, this);
}

void TriggerDiagram::setWord(uint32_t word) {
    word_ = word;
    Refresh();
}

void TriggerDiagram::onPaint(wxPaintEvent &) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const int right = GetClientSize().x - 8;
    const int span = right - kLabelWidth;
    const bool highActive = (word_ & kTriggerSyncHighActive) != 0;
    const uint32_t source = word_ & kTriggerSourceMask;

    // Trigger at a quarter of the width; in the start/stop mode a sync pulse
    // at three quarters ends the exposure, in the combined mode the trigger
    // pulse itself lasts as long as the exposure.
    const int trigger = kLabelWidth + span / 5;
    const int stop = kLabelWidth + span * 3 / 4;
    const int pulse = 12;
    int exposureFrom = trigger + 1;  // one pixel clock after the edge
    int exposureTo = trigger + span / 3;
    if (source == 2) {
        drawSignal(dc, 0, "Trigger", highActive, {{trigger, trigger + pulse}}, right);
        drawSignal(dc, 1, "Sync", highActive, {{stop, stop + pulse}}, right);
        exposureTo = stop + 1;
    } else if (source == 3) {
        drawSignal(dc, 0, "Trigger", highActive, {{trigger, stop}}, right);
        drawSignal(dc, 1, "Sync", highActive, {}, right);
        exposureTo = stop + 1;
    } else {
        drawSignal(dc, 0, "Trigger", highActive, {{trigger, trigger + pulse}}, right);
        drawSignal(dc, 1, "Sync", highActive, {}, right);
    }
    const int barTop = 10 + 2 * kRowHeight + 2;
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("Exposure", 4, barTop);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(40, 90, 220)));
    dc.DrawRectangle(exposureFrom, barTop, exposureTo - exposureFrom, kPulseHeight - 4);
    if ((word_ & kTriggerSlaveMode) != 0) {
        dc.SetTextForeground(wxColour(90, 90, 90));
        dc.DrawText("external master clock", right - 150, barTop);
    }
}

}  // namespace kvremote
