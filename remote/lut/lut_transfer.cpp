/*
 * Does the LUT editor's non-widget work: geometry from the "LUTFlags" property, the target list
 * and its library codes, control enabling, Send and Receive through the camera library, and LUT
 * hex files. A TransferScope lives for the length of each transfer. It opens the progress dialog,
 * points the file-level globals and the library's feedback callback at it, and restores the
 * previous ones when destroyed, so nested scopes unwind correctly.
 */
#include "lut_transfer.h"

#include "camera_commands.h"
#include "log.h"
#include "lut_file.h"

#include <algorithm>
#include <cstdio>

namespace kvremote {

namespace {

// The library's progress callback carries no context: the transfer in
// progress is found here. Transfers run one at a time on the GUI thread.
TransferProgress *currentProgress = nullptr;
// The dialog's maximum, used to clamp what the library reports.
int currentMaximum = 0;

// With no transfer in progress it returns 0; otherwise it returns the dialog's answer, which is
// non-zero when the operator asked to stop.
int transferFeedback(int value) {
    if (currentProgress == nullptr) return 0;
    // With a maximum of 4096, a reported 5000 shows as 4096 and -3 shows as 0.
    return currentProgress->update(std::clamp(value, 0, currentMaximum));
}

// Progress dialog and library feedback for the length of one transfer.
class TransferScope {
public:
    // The previous globals are saved before they are overwritten so the destructor can put them
    // back.
    TransferScope(KVCam &cam, TransferProgress &progress, const std::string &title, int maximum)
        : cam_(cam), progress_(progress), previousProgress_(currentProgress), previousMaximum_(currentMaximum) {
        progress_.begin(title, "Please be patient", maximum);
        currentProgress = &progress_;
        currentMaximum = maximum;
        // If the library has no setFeedback, previous_ stays null and the destructor skips the
        // restore as well.
        if (cam_.api().setFeedback != nullptr) previous_ = cam_.api().setFeedback(cam_.handle(), transferFeedback);
    }
    ~TransferScope() {
        if (cam_.api().setFeedback != nullptr) cam_.api().setFeedback(cam_.handle(), previous_);
        currentProgress = previousProgress_;
        currentMaximum = previousMaximum_;
        progress_.end();
    }
    // Copying is deleted so the restore and end() run only once per transfer.
    TransferScope(const TransferScope &) = delete;
    TransferScope &operator=(const TransferScope &) = delete;

private:
    KVCam &cam_;
    TransferProgress &progress_;
    kvFeedbackFn previous_ = nullptr;
    TransferProgress *previousProgress_;
    int previousMaximum_;
};

}  // namespace

kvlut::LUTGeometry readLUTGeometry(KVCam &cam) {
    auto flags = cam.intProperty("LUTFlags");
    // A missing property gives a default geometry.
    return flags ? kvlut::geometryFromFlags(static_cast<unsigned>(*flags)) : kvlut::LUTGeometry{};
}

std::string depthText(const kvlut::LUTGeometry &g) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Depth: %d (%d bytes)", g.depth, static_cast<int>(g.entries()));
    return buf;
}

std::vector<std::string> targetChoices(int slots) {
    std::vector<std::string> items{"RAM"};
    for (int k = 0; k < slots; ++k) items.push_back("EEPROM " + std::to_string(k));
    return items;
}

std::optional<int> targetCode(int selection) {
    if (selection < 0) return std::nullopt;
    // Selection 0 gives 0x80 (the live LUT), 1 gives slot 0 and 3 gives slot 2.
    return selection == 0 ? kLiveLUTTarget : selection - 1;
}

EditorControls editorControls(kvlut::CurveType type, bool hasLUT) {
    const bool free = type == kvlut::CurveType::Free;
    // The values follow the field order: send, receive, target, load, save, remove, sets.
    return EditorControls{hasLUT, hasLUT, hasLUT, hasLUT && free, hasLUT, hasLUT && !free, hasLUT && !free};
}

int sendLUT(KVCam &cam, kvlut::LUTModel &model, int selection, TransferProgress &progress, Shell &shell,
            const std::function<void()> &selectLUTMode) {
    if (!model.hasBuffers()) return KV_ERR_UNSUPPORTED;
    const CamctlApi &api = cam.api();
    // The scope is created before the selection is checked, so the progress dialog opens and
    // closes even when nothing is sent.
    TransferScope scope(cam, progress, "Transferring LUT to camera...", static_cast<int>(model.lut().size()));
    auto code = targetCode(selection);
    if (!code) return 0;
    if (*code == kLiveLUTTarget) {
        if (selectLUTMode) selectLUTMode();
        int r = api.setBitMode(cam.handle(), kLUTBitMode);
        // A failed bit-mode change is reported, but the status line and the LUT write still go
        // ahead.
        if (r < 0) reportError(r, shell, api);
        logStatus("Autoenabling LUT mode");
    }
    // Sampling right before the write makes the sent bytes match the curve.
    model.FillLUTFromSpline();
    int r = api.writeLUT(cam.handle(), *code, model.lut().data());
    if (r < 0) reportError(r, shell, api);
    return r;
}

int receiveLUT(KVCam &cam, kvlut::LUTModel &model, int selection, TransferProgress &progress, Shell &shell) {
    if (!model.hasBuffers()) return KV_ERR_UNSUPPORTED;
    int r = 0;
    {
        TransferScope scope(cam, progress, "Receiving LUT from camera...", static_cast<int>(model.lut().size()));
        if (auto code = targetCode(selection)) {
            // Reading into a separate buffer means a failed read leaves the model's bytes
            // untouched.
            std::vector<uint8_t> received(model.lut().size());
            r = cam.api().readLUT(cam.handle(), *code, received.data());
            if (r < 0)
                reportError(r, shell, cam.api());
            else
                std::copy(received.begin(), received.end(), model.lut().begin());
        }
    }
    // This runs even with no selection or after a failed read.
    model.setCurveType(kvlut::CurveType::Free);
    return r;
}

int loadLUTFile(kvlut::LUTModel &model, const std::string &path, Prompt &prompt) {
    std::vector<uint8_t> lut;
    std::string sizeProblem;
    // The callback logs each size message and keeps the last one for the dialog.
    int r = kvhex::ReadLUTHexFile(path, model.lut().size(), lut, [&](const std::string &text) {
        logError(text);
        sizeProblem = text;
    });
    if (r < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Invalid LUT hex file, Error %d\n", r);
        std::string message = text;
        // The size details are appended only for a size mismatch.
        if (r == kvhex::kErrLutSize) message += sizeProblem;
        prompt.message(message, "Error", Icon::Error);
        return r;
    }
    std::copy(lut.begin(), lut.end(), model.lut().begin());
    model.setCurveType(kvlut::CurveType::Free);
    return 0;
}

int saveLUTFile(kvlut::LUTModel &model, const std::string &path, Prompt &prompt) {
    // The bytes are sampled first so the file matches the current curve.
    model.FillLUTFromSpline();
    int r = kvhex::WriteLUTHexFile(path, model.lut().data(), model.lut().size());
    if (r < 0)
        prompt.message("Could not write LUT file\nPossibly you're trying to overwrite\nan existing file.", "Error",
                       Icon::Error);
    return r;
}

}  // namespace kvremote
