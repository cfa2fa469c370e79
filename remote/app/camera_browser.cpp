/*
 * Implements the port tree. fill lists the ports, and open or openForRecovery attach an owning
 * ItemData to a port item; showCamera then relabels that item with the model or a recovery tag.
 * The active camera, set through setActiveCamera, is the one that configure, reset, info and close
 * act on, and selection changes update it. Closing removes the ItemData again through restoreItem,
 * which puts back the port name. failedPorts_ and undetected_ keep the outcome of the last open
 * for each port name, and buildPopupMenu passes them to popupEntries.
 */
#include "camera_browser.h"

#include "browser_rules.h"
#include "cam_info_box.h"
#include "camera_commands.h"
#include "kvcam.h"
#include "kvmain.h"
#include "log.h"
#include "model_table.h"
#include "family_library.h"
#include "family_probe.h"
#include "open_flow.h"
#include "parameter_dialog.h"

#include "comio.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <cstring>

namespace kvremote {

namespace {
// "Configure..." entries are offered (the parameter dialog exists).
constexpr bool kConfigureBuilt = true;
}  // namespace

// The ItemData takes the camera over; once it is set on an item, the tree control deletes it with
// that item.
ItemData::ItemData(std::unique_ptr<KVCam> cam, const std::string &name) : port(name), camera(std::move(cam)) {}

ItemData::~ItemData() = default;

// Every popup id from kPopupOpen through kPopupOpenAs640 goes to onPopup; an id outside that range
// reaches no handler in this table.
wxBEGIN_EVENT_TABLE(CameraBrowser, wxTreeCtrl)
    EVT_TREE_ITEM_ACTIVATED(wxID_ANY, CameraBrowser::onActivated)
    EVT_TREE_ITEM_RIGHT_CLICK(wxID_ANY, CameraBrowser::onRightClick)
    EVT_TREE_SEL_CHANGED(wxID_ANY, CameraBrowser::onSelChanged)
    EVT_MENU_RANGE(kPopupOpen, kPopupOpenAs640, CameraBrowser::onPopup)
wxEND_EVENT_TABLE()

CameraBrowser::CameraBrowser(wxWindow *parent, wxWindowID id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxSize(-1, 40), wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT) {}

void CameraBrowser::fill() {
    wxTreeItemId root = AddRoot("Ports");
    wxTreeItemId first;
    // A null list leaves only the root, and nothing is selected.
    if (char **ports = ComPortList(); ports != nullptr) {
        for (char **p = ports; *p != nullptr; ++p) {
            wxTreeItemId item = AppendItem(root, wxString::FromUTF8(*p));
            if (!first.IsOk()) first = item;
        }
    }
    Expand(root);
    if (first.IsOk()) SelectItem(first);
}

wxTreeItemId CameraBrowser::findPort(const std::string &port) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie)) {
        ItemData *d = itemData(c);
        // An item with a camera shows the model name as its text, so the stored port name is
        // compared instead; an unopened item's text is the port name.
        std::string name = d != nullptr ? d->port : GetItemText(c).utf8_string();
        if (name == port) return c;
    }
    return {};
}

ItemData *CameraBrowser::itemData(const wxTreeItemId &item) const {
    if (!item.IsOk()) return nullptr;
    return static_cast<ItemData *>(GetItemData(item));
}

KVCam *CameraBrowser::open(const wxTreeItemId &item, std::optional<kvfamily::Family> family) {
    KVMain *frame = mainFrame();
    // The root and invalid items have no port. An item that already holds a camera returns that
    // camera without opening it again.
    if (!item.IsOk() || item == GetRootItem() || frame == nullptr) return nullptr;
    if (ItemData *d = itemData(item)) return d->camera.get();
    std::string port = GetItemText(item).utf8_string();
    frame->setBusy(true);
    logVerbose("Opening camera on port " + port);

    // openFamilyCamera sets noFamily when no family answered. The flag is recorded for the port
    // whether or not the open succeeded, for undetected().
    bool noFamily = false;
    std::unique_ptr<KVCam> cam = openFamilyCamera(port, family, frame->prompt(), *frame, frame->expert(), &noFamily);
    if (noFamily)
        undetected_.insert(port);
    else
        undetected_.erase(port);
    // A failed open leaves the item without data and remembers the port so the popup can offer the
    // recovery open. Busy is cleared on this path too.
    if (!cam) {
        logError("Failed to open camera port " + port);
        failedPorts_.insert(port);
        frame->setStatus(kStatusError);
        frame->setBusy(false);
        return nullptr;
    }
    failedPorts_.erase(port);
    KVCam *camera = cam.get();
    // The tree takes ownership of the new ItemData; the raw camera pointer stays valid as long as
    // the item keeps it.
    SetItemData(item, new ItemData(std::move(cam), port));
    showCamera(item, camera);
    frame->setBusy(false);
    return camera;
}

KVCam *CameraBrowser::openForRecovery(const wxTreeItemId &item) {
    KVMain *frame = mainFrame();
    if (!item.IsOk() || item == GetRootItem() || frame == nullptr) return nullptr;
    if (ItemData *d = itemData(item)) return d->camera.get();
    std::string port = GetItemText(item).utf8_string();
    // The raw open needs the family's library too; the probe reads no header.
    kvfamily::ProbeResult probe = kvfamily::probeFamily(port);
    // Unlike open, this path needs the probe to find a family and shows the probe's message
    // otherwise. It does not change the busy state, failedPorts_ or undetected_.
    if (probe.outcome != kvfamily::ProbeOutcome::Found) {
        frame->prompt().message("Could not open port " + port + ":\n" + probe.message, "Error", Icon::Error);
        return nullptr;
    }
    const CamctlApi &api = kvfamily::familyLibrary(probe.family).api;
    int code = 0;
    // openRaw fills code on failure, and the family library's own getErrorString turns that code
    // into text.
    std::unique_ptr<KVCam> cam = KVCam::openRaw(port, code, api, probe.family);
    if (!cam) {
        frame->prompt().message("Could not open port " + port + ":\n" + api.getErrorString(code), "Error",
                                Icon::Error);
        return nullptr;
    }
    logWarning("Port " + port + " opened for EEPROM recovery only: the camera's header is not read.");
    KVCam *camera = cam.get();
    SetItemData(item, new ItemData(std::move(cam), port));
    showCamera(item, camera);
    return camera;
}

void CameraBrowser::showCamera(const wxTreeItemId &item, KVCam *camera) {
    KVMain *frame = mainFrame();
    ItemData *d = itemData(item);
    if (d == nullptr) return;
    // The shown camera becomes the active one.
    setActiveCamera(camera);
    std::string label;
    if (camera->hasFlag(kCamRaw)) {
        label = d->port + " (EEPROM recovery)";
    } else {
        auto type = camera->intProperty("TypeCode");
        // A camera that gives no TypeCode is looked up as model 0.
        label = kvmodels::lookupModel(static_cast<uint32_t>(type.value_or(0))).name;
    }
    SetItemText(item, wxString::FromUTF8(label));
    camera->setModelName(label);
    SetItemBold(item, true);
    SetItemBackgroundColour(item, *wxWHITE);
    // Serial numbers up to kLastPrototypeSerial mark a prototype. The red is set over the white
    // applied just before, so a non-prototype shown again loses an earlier red.
    if (auto serial = camera->intProperty("Serial"); serial && *serial <= kLastPrototypeSerial) {
        SetItemBackgroundColour(item, *wxRED);
        logWarning("This camera is a prototype!");
    }
    if (frame != nullptr) frame->showMenusFor(camera);
}

void CameraBrowser::refresh(KVCam *cam) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie)) {
        ItemData *d = itemData(c);
        // Every item that holds cam is redrawn; a camera held by no item changes nothing.
        if (d != nullptr && d->camera.get() == cam) showCamera(c, cam);
    }
}

void CameraBrowser::configure() {
    wxTreeItemId item = GetSelection();
    // An unopened selection is opened first, and a failed open ends the call here.
    if (item.IsOk() && itemData(item) == nullptr && open(item) == nullptr) return;
    KVCam *cam = activeCamera();
    // kCamDialogOpen keeps a second dialog off the same camera; the flag is set before the dialog
    // is created.
    if (cam == nullptr || cam->hasFlag(kCamDialogOpen) || !cam->hasFlag(kCamConfigurable)) return;
    item = GetSelection();
    ItemData *d = item.IsOk() ? itemData(item) : nullptr;
    // The selection must hold the active camera itself, because the dialog is tied to that item's
    // port.
    if (d == nullptr || d->camera.get() != cam) return;
    cam->setFlags(kCamDialogOpen);
    auto *dialog = new ParameterDialog(mainFrame(), *cam, d->port);
    dialog->SetTitle(wxString::FromUTF8(cam->modelName() + " @ " + d->port));
    dialog->restorePosition();
    // The dialog is shown modeless, so configure returns while the dialog stays open.
    dialog->Show();
}

void CameraBrowser::restoreItem(const wxTreeItemId &item) {
    ItemData *d = itemData(item);
    if (d == nullptr) return;
    // The port name is read from d before d is deleted, and the item's data is detached first so
    // the tree does not delete it a second time.
    SetItemText(item, wxString::FromUTF8(d->port.c_str()));
    SetItemBackgroundColour(item, *wxWHITE);
    SetItemBold(item, false);
    SetItemData(item, nullptr);
    delete d;
}

void CameraBrowser::close() {
    KVCam *cam = activeCamera();
    KVMain *frame = mainFrame();
    // Only the active camera is closed. Every item holding it is restored, which deletes its
    // ItemData and with it the camera.
    if (cam == nullptr) return;
    cam->closePort();
    logStatus("Camera closed.");
    if (frame != nullptr) frame->setStatus(kStatusOk);
    // The active camera is cleared before the items are restored, because restoreItem destroys the
    // camera that cam points to.
    setActiveCamera(nullptr);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie)) {
        ItemData *d = itemData(c);
        if (d != nullptr && d->camera.get() == cam) restoreItem(c);
    }
    if (frame != nullptr) frame->showMenusFor(nullptr);
}

void CameraBrowser::closeAll() {
    if (!GetRootItem().IsOk()) return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie)) {
        if (ItemData *d = itemData(c)) {
            // Every item with an attached camera is closed and restored. The active camera is
            // cleared first when it is this one, since restoreItem destroys it.
            d->camera->closePort();
            if (activeCamera() == d->camera.get()) setActiveCamera(nullptr);
            restoreItem(c);
        }
    }
}

void CameraBrowser::reset() {
    KVCam *cam = activeCamera();
    // The reset needs both an active camera and the main frame.
    if (cam != nullptr && mainFrame() != nullptr) resetRoutine(*cam, *mainFrame());
}

void CameraBrowser::info() {
    KVMain *frame = mainFrame();
    if (frame == nullptr) return;
    KVCam *cam = activeCamera();
    if (cam == nullptr) {
        frame->prompt().message("There's no camera open yet on this port", "Error", Icon::Information);
    } else if (cam->hasFlag(kCamConfigurable)) {
        CamInfoBox box(frame, *cam);
        box.Centre();
        box.ShowModal();
    } else {
        frame->prompt().message("Camera header is invalid. Please update EEPROM", "Unknown Camera",
                                Icon::Information);
    }
}

// The caller owns the returned menu; onRightClick holds it in a unique_ptr.
wxMenu *CameraBrowser::buildPopupMenu(const wxTreeItemId &item) const {
    ItemData *d = itemData(item);
    auto *menu = new wxMenu;
    // failed and noFamily apply only to unopened items. They are looked up by the item text, which
    // is the port name while no camera is attached.
    bool failed = d == nullptr && failedPorts_.count(GetItemText(item).utf8_string()) != 0;
    bool noFamily = d == nullptr && undetected(GetItemText(item).utf8_string());
    for (const auto &e : popupEntries(d != nullptr, d != nullptr ? d->camera->flags() : 0, true, failed, noFamily)) {
        menu->Append(e.id, wxString::FromUTF8(e.label));
        // Configure stays in the menu, and it is enabled according to kConfigureBuilt.
        if (e.id == kPopupConfigure) menu->Enable(e.id, kConfigureBuilt);
    }
    return menu;
}

void CameraBrowser::updateActive(const wxTreeItemId &item) {
    KVMain *frame = mainFrame();
    ItemData *d = itemData(item);
    // Selecting an unopened item clears the active camera, so close, reset and info then find
    // nothing to act on.
    setActiveCamera(d != nullptr ? d->camera.get() : nullptr);
    if (frame == nullptr) return;
    frame->showMenusFor(d != nullptr ? d->camera.get() : nullptr);
}

void CameraBrowser::onActivated(wxTreeEvent &) { configure(); }

void CameraBrowser::onRightClick(wxTreeEvent &event) {
    wxTreeItemId item = event.GetItem();
    // The root has no popup. The clicked item is selected first because the popup handlers act on
    // the selection.
    if (!item.IsOk() || item == GetRootItem()) return;
    SelectItem(item);
    std::unique_ptr<wxMenu> menu(buildPopupMenu(item));
    menu->SetTitle("Camera");
    PopupMenu(menu.get(), event.GetPoint());
}

void CameraBrowser::onSelChanged(wxTreeEvent &event) { updateActive(event.GetItem()); }

void CameraBrowser::onPopup(wxCommandEvent &event) {
    switch (event.GetId()) {
    // Every entry acts on the current selection, which onRightClick set to the clicked item.
    case kPopupOpen: open(GetSelection()); break;
    case kPopupOpenRaw: openForRecovery(GetSelection()); break;
    case kPopupOpenAs1024: open(GetSelection(), kvfamily::Family::F1024); break;
    case kPopupOpenAs640: open(GetSelection(), kvfamily::Family::F640); break;
    case kPopupConfigure: configure(); break;
    case kPopupInfo: info(); break;
    case kPopupReset: reset(); break;
    case kPopupClose: close(); break;
    default: break;
    }
}

}  // namespace kvremote
