/*
 * Mirrors the main window's camera browser in a port tree of its own and keeps the two selections
 * in step. Choosing a port here selects the browser child at the same position. A browser
 * selection, or reactivating this dialog, rebuilds the list. The info field shows the current
 * camera, followed by every register write that the four rows report through their onWritten
 * callbacks. The constructor binds to the browser and the destructor unbinds while the main frame
 * exists.
 */
#include "register_dialog.h"

#include "accessible_name.h"
#include "camera_browser.h"
#include "kvcam.h"
#include "kvmain.h"
#include "register_entry.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace kvremote {

namespace {

// The name and port of the current camera as the main browser shows them.
std::string currentCameraText() {
    // With no current camera or no main frame, the "none" text is returned and the browser is not
    // touched.
    KVCam *cam = activeCamera();
    KVMain *frame = mainFrame();
    if (cam == nullptr || frame == nullptr) return "Current camera: none (choose a port with an open camera)";
    CameraBrowser &tree = *frame->browser();
    wxTreeItemIdValue cookie;
    for (auto c = tree.GetFirstChild(tree.GetRootItem(), cookie); c.IsOk();
         c = tree.GetNextChild(tree.GetRootItem(), cookie)) {
        // The browser item is matched by pointer identity of the camera it holds, not by model
        // name.
        if (ItemData *d = tree.itemData(c); d != nullptr && d->camera.get() == cam)
            return "Current camera: " + cam->modelName() + " on " + d->port;
    }
    // No top-level browser item holds this camera, so the port is left out.
    return "Current camera: " + cam->modelName();
}

}  // namespace

wxBEGIN_EVENT_TABLE(RegisterDialog, wxDialog)
    EVT_TREE_SEL_CHANGED(ID_REGDLG_PORTS, RegisterDialog::onPortChosen)
    EVT_BUTTON(ID_REGDLG_REREAD, RegisterDialog::onReread)
    EVT_ACTIVATE(RegisterDialog::onActivate)
    EVT_CLOSE(RegisterDialog::onClose)
wxEND_EVENT_TABLE()

RegisterDialog::RegisterDialog(wxWindow *parent)
    : wxDialog(parent, wxID_ANY, "Registers", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    ports_ = new wxTreeCtrl(this, ID_REGDLG_PORTS, wxDefaultPosition, wxSize(-1, 90),
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
    setAccessibleName(ports_, "Cameras");
    info_ = new wxTextCtrl(this, ID_REGDLG_INFO, wxEmptyString, wxDefaultPosition, wxSize(-1, 70),
                           wxTE_MULTILINE | wxTE_READONLY);
    setAccessibleName(info_, "Register log");
    sizer->Add(ports_, 0, wxEXPAND | wxALL, 5);
    sizer->Add(info_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    // Row i gets window id ID_REGDLG_ROW1 + i and the number i + 1; for example, i = 2 gives id
    // 10061 and row 3.
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i] = new RegisterEntry(this, ID_REGDLG_ROW1 + static_cast<int>(i), static_cast<int>(i) + 1);
        // Writes accumulate for the dialog's whole lifetime, and the log text is rebuilt from all
        // of them on each update.
        rows_[i]->onWritten([this](const std::string &text) {
            writes_.push_back(text);
            updateInfo();
        });
        sizer->Add(rows_[i], 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    }
    auto *bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(this, ID_REGDLG_REREAD, "Reread all"), 0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(new wxStaticText(this, wxID_ANY, kRegisterNote), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    sizer->Add(bottom, 0, wxALL, 5);
    SetSizerAndFit(sizer);

    // Selections made in the main window change the current camera too.
    if (KVMain *frame = mainFrame())
        frame->browser()->Bind(wxEVT_TREE_SEL_CHANGED, &RegisterDialog::onBrowserSelection, this);
    // Runs after the Bind, so the initial list reflects the browser's current selection.
    syncPorts();
}

RegisterDialog::~RegisterDialog() {
    if (KVMain *frame = mainFrame())
        frame->browser()->Unbind(wxEVT_TREE_SEL_CHANGED, &RegisterDialog::onBrowserSelection, this);
}

void RegisterDialog::syncPorts() {
    KVMain *frame = mainFrame();
    if (frame == nullptr) return;
    CameraBrowser &tree = *frame->browser();
    // DeleteAllItems, AddRoot and SelectItem can raise selection events. onPortChosen ignores them
    // while this flag is set, so rebuilding the copy does not push a selection back into the
    // browser.
    syncing_ = true;
    ports_->DeleteAllItems();
    wxTreeItemId root = ports_->AddRoot(tree.GetItemText(tree.GetRootItem()));
    wxTreeItemIdValue cookie;
    for (auto c = tree.GetFirstChild(tree.GetRootItem(), cookie); c.IsOk();
         c = tree.GetNextChild(tree.GetRootItem(), cookie)) {
        wxTreeItemId item = ports_->AppendItem(root, tree.GetItemText(c));
        // A port is bold when its browser item carries item data.
        ports_->SetItemBold(item, tree.itemData(c) != nullptr);
        if (c == tree.GetSelection()) ports_->SelectItem(item);
    }
    ports_->Expand(root);
    syncing_ = false;
    updateInfo();
}

void RegisterDialog::updateInfo() {
    wxString text = wxString::FromUTF8(currentCameraText());
    for (const auto &w : writes_) text += "\n" + wxString::FromUTF8(w);
    info_->ChangeValue(text);
    // Scrolls so that the newest write stays visible.
    info_->ShowPosition(info_->GetLastPosition());
}

void RegisterDialog::rereadAll() {
    for (RegisterEntry *r : rows_) {
        // This is the same Enter event the address field sends, so the row's own handler performs
        // the read.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_REG_ADDRESS);
        enter.SetEventObject(r->addressField());
        r->GetEventHandler()->ProcessEvent(enter);
    }
}

void RegisterDialog::onPortChosen(wxTreeEvent &event) {
    KVMain *frame = mainFrame();
    if (syncing_ || frame == nullptr) return;
    // The same position in the main browser: it sets the current camera and
    // the menus as a selection there would.
    CameraBrowser &tree = *frame->browser();
    if (event.GetItem() == ports_->GetRootItem()) {
        tree.SelectItem(tree.GetRootItem());  // no port: no current camera
        updateInfo();
        return;
    }
    // The two trees are paired by child position. The walk ends when either runs out, so a clicked
    // item beyond the browser's last child selects nothing.
    wxTreeItemIdValue mine, theirs;
    auto c = tree.GetFirstChild(tree.GetRootItem(), theirs);
    for (auto m = ports_->GetFirstChild(ports_->GetRootItem(), mine); m.IsOk() && c.IsOk();
         m = ports_->GetNextChild(ports_->GetRootItem(), mine), c = tree.GetNextChild(tree.GetRootItem(), theirs)) {
        if (m == event.GetItem()) {
            tree.SelectItem(c);
            break;
        }
    }
    updateInfo();
}

void RegisterDialog::onBrowserSelection(wxTreeEvent &event) {
    // Skip lets the browser's own handler still run.
    event.Skip();  // the browser's own handler sets the current camera
    // Deferred until the browser's handler has finished updating the selection and the current
    // camera, which syncPorts then copies.
    CallAfter([this] { syncPorts(); });
}

void RegisterDialog::onReread(wxCommandEvent &) { rereadAll(); }

void RegisterDialog::onActivate(wxActivateEvent &event) {
    // Cameras may have been opened or closed in the main window meanwhile.
    if (event.GetActive()) syncPorts();
    // Skip keeps the default activation processing.
    event.Skip();
}

// As a modeless dialog it is destroyed rather than hidden, which also runs the destructor's
// Unbind.
void RegisterDialog::onClose(wxCloseEvent &) { Destroy(); }

}  // namespace kvremote
