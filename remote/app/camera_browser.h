// CameraBrowser: the tree of serial ports. A port item holds an ItemData with
// the camera opened on it; the popup menu opens, resets, closes and inspects.
#pragma once

#include "family.h"

#include <wx/treectrl.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace kvremote {

class KVCam;

class ItemData : public wxTreeItemData {
public:
    ItemData(std::unique_ptr<KVCam> cam, const std::string &port);
    ~ItemData() override;

    uint32_t state = 0;
    // The whole name: stable device names run past any fixed width, and the
    // item must be found and reopened by it after the camera is closed.
    std::string port;
    std::unique_ptr<KVCam> camera;
};

class CameraBrowser : public wxTreeCtrl {
public:
    CameraBrowser(wxWindow *parent, wxWindowID id);

    // Root "Ports" with one child per port of the library's list.
    void fill();
    // The port item named `port`, or an invalid id.
    wxTreeItemId findPort(const std::string &port) const;
    // Opens the camera on `item` with all open-time checks; the camera or null.
    // The camera's family is found by a probe unless `family` names it.
    KVCam *open(const wxTreeItemId &item, std::optional<kvfamily::Family> family = std::nullopt);
    // True when no family answered the last open of `port`.
    bool undetected(const std::string &port) const { return undetected_.count(port) != 0; }
    // Opens the port of `item` alone, without reading the camera's header, for
    // a camera that no longer opens: only its EEPROM and registers are reached.
    KVCam *openForRecovery(const wxTreeItemId &item);
    // Shows `cam` in its item again after it was reopened (model, flags, menus).
    void refresh(KVCam *cam);
    void configure();
    void close();
    void reset();
    void info();
    // Closes every open camera (when the program ends).
    void closeAll();

    ItemData *itemData(const wxTreeItemId &item) const;
    // The popup menu for `item`, as shown on a right click.
    wxMenu *buildPopupMenu(const wxTreeItemId &item) const;

private:
    void onActivated(wxTreeEvent &event);
    void onRightClick(wxTreeEvent &event);
    void onSelChanged(wxTreeEvent &event);
    void onPopup(wxCommandEvent &event);
    void updateActive(const wxTreeItemId &item);
    void restoreItem(const wxTreeItemId &item);
    // Marks `item` with the opened camera's model and enables the menus.
    void showCamera(const wxTreeItemId &item, KVCam *camera);

    // Ports whose last open failed: their popup offers the recovery open.
    std::set<std::string> failedPorts_;

    std::set<std::string> undetected_;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace kvremote
