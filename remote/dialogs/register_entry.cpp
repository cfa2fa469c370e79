/*
 * Builds one register row, made of a hex address field, two step buttons, a hex value field and a
 * Change button, and sends every user action through run(). run() copies both texts into a
 * RegisterFields, passes them to a row action from register_row.h together with the current
 * camera, the main frame's prompt and the frame, then puts the possibly rewritten texts back into
 * the fields. The Change action also hands any non-empty status text to the callback set with
 * onWritten().
 */
#include "register_entry.h"

#include "accessible_name.h"
#include "kvmain.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace kvremote {

// Enter in the address field reads the register, and the three buttons step or write. The Enter
// entry only fires because the address field is created with wxTE_PROCESS_ENTER.
wxBEGIN_EVENT_TABLE(RegisterEntry, wxPanel)
    EVT_TEXT_ENTER(ID_REG_ADDRESS, RegisterEntry::onAddressEnter)
    EVT_BUTTON(ID_REG_INCREMENT, RegisterEntry::onIncrement)
    EVT_BUTTON(ID_REG_DECREMENT, RegisterEntry::onDecrement)
    EVT_BUTTON(ID_REG_CHANGE, RegisterEntry::onChange)
wxEND_EVENT_TABLE()

RegisterEntry::RegisterEntry(wxWindow *parent, wxWindowID id, int row) : wxPanel(parent, id) {
    const std::string addressLabel = "Register Address [Hex]";
    const std::string valueLabel = "Register Value [Hex]";
    // Without wxTE_PROCESS_ENTER no EVT_TEXT_ENTER would be generated, and Enter would not read
    // the register.
    address_ = new wxTextCtrl(this, ID_REG_ADDRESS, "00", wxDefaultPosition, wxSize(90, -1), wxTE_PROCESS_ENTER);
    value_ = new wxTextCtrl(this, ID_REG_VALUE, wxEmptyString, wxDefaultPosition, wxSize(60, -1));
    auto *up = new wxButton(this, ID_REG_INCREMENT, "+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto *down = new wxButton(this, ID_REG_DECREMENT, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto *change = new wxButton(this, ID_REG_CHANGE, "Change");
    // Gives, for example for row 1, "Register Address [Hex] 1", so screen readers can tell the
    // rows apart.
    const std::string n = " " + std::to_string(row);
    setAccessibleName(address_, addressLabel + n);
    setAccessibleName(value_, valueLabel + n);
    setAccessibleName(up, "Next register" + n);
    setAccessibleName(down, "Previous register" + n);
    setAccessibleName(change, "Change" + n);
    // The tooltips carry no row number because each one is shown next to its own button.
    up->SetToolTip("Next register");
    down->SetToolTip("Previous register");

    auto *sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, addressLabel), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    sizer->Add(address_, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(up, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    sizer->Add(down, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    sizer->Add(new wxStaticText(this, wxID_ANY, valueLabel), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
    sizer->Add(value_, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(change, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    SetSizerAndFit(sizer);
}

void RegisterEntry::run(const std::function<void(RegisterFields &, const RegisterEnv &)> &action) {
    KVMain *frame = mainFrame();
    // Without a main frame nothing runs and both fields keep their text.
    if (frame == nullptr) return;
    RegisterFields fields{address_->GetValue().utf8_string(), value_->GetValue().utf8_string()};
    action(fields, RegisterEnv{activeCamera(), frame->prompt(), *frame});
    // ChangeValue writes the text without sending a wxEVT_TEXT event, so putting the result back
    // does not count as an edit.
    address_->ChangeValue(wxString::FromUTF8(fields.address));
    value_->ChangeValue(wxString::FromUTF8(fields.value));
}

void RegisterEntry::onAddressEnter(wxCommandEvent &) { run(readRegisterRow); }

void RegisterEntry::onIncrement(wxCommandEvent &) {
    run([](RegisterFields &f, const RegisterEnv &e) { stepRegisterRow(f, +1, e); });
}

void RegisterEntry::onDecrement(wxCommandEvent &) {
    run([](RegisterFields &f, const RegisterEnv &e) { stepRegisterRow(f, -1, e); });
}

void RegisterEntry::onChange(wxCommandEvent &) {
    run([this](RegisterFields &f, const RegisterEnv &e) {
        std::string text = writeRegisterRow(f, e);
        // An unset std::function would throw if called, and an empty text means there is nothing
        // to report.
        if (!text.empty() && written_) written_(text);
    });
}

}  // namespace kvremote
