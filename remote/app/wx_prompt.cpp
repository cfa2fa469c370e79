/*
 * Implements the prompt interface with modal wxWidgets dialogs parented on the given window. Each
 * method builds its dialog on the stack, runs ShowModal and turns the result into a plain value:
 * nothing, a yes flag, or a UTF-8 path that is empty when the operator cancels.
 */
#include "wx_prompt.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace kvremote {

namespace {
long iconStyle(Icon icon) {
    switch (icon) {
    case Icon::Error: return wxICON_ERROR;
    case Icon::Warning: return wxICON_WARNING;
    case Icon::Question: return wxICON_QUESTION;
    // Information falls out of the switch to the information icon, which also covers any value the
    // switch does not list.
    case Icon::Information: break;
    }
    return wxICON_INFORMATION;
}
}  // namespace

void WxPrompt::message(const std::string &text, const std::string &title, Icon icon) {
    wxMessageDialog dlg(parent_, wxString::FromUTF8(text), wxString::FromUTF8(title), wxOK | iconStyle(icon));
    dlg.ShowModal();
}

bool WxPrompt::askYesNo(const std::string &text, const std::string &title, Icon icon) {
    wxMessageDialog dlg(parent_, wxString::FromUTF8(text), wxString::FromUTF8(title), wxYES_NO | iconStyle(icon));
    // Any result other than Yes returns false.
    return dlg.ShowModal() == wxID_YES;
}

std::string WxPrompt::saveFileName(const std::string &title, const std::string &defaultName,
                                   const std::string &wildcard) {
    wxFileDialog dlg(parent_, wxString::FromUTF8(title), wxEmptyString, wxString::FromUTF8(defaultName),
                     wxString::FromUTF8(wildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK) return {};
    return dlg.GetPath().utf8_string();
}

std::string WxPrompt::openFileName(const std::string &title, const std::string &wildcard) {
    wxFileDialog dlg(parent_, wxString::FromUTF8(title), wxEmptyString, wxEmptyString, wxString::FromUTF8(wildcard),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() != wxID_OK) return {};
    return dlg.GetPath().utf8_string();
}

}  // namespace kvremote
