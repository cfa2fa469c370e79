#include "usb_board.h"

#include <libusb-1.0/libusb.h>

#include <array>
#include <vector>

#include "board_choice.h"
#include "board_registers.h"
#include "trace.h"

namespace clser {

namespace {

// Control transfers that the board does not answer within this give up.
constexpr unsigned kTransferTimeoutMs = 1000;
// The interface claimed so that no other process talks to the board meanwhile.
constexpr int kInterface = 0;

int boardError(int libusbResult) {
    return libusbResult == LIBUSB_ERROR_NO_DEVICE ? kBoardGone : kBoardFailed;
}

struct ContextDeleter {
    void operator()(libusb_context *ctx) const { libusb_exit(ctx); }
};
using Context = std::unique_ptr<libusb_context, ContextDeleter>;

struct DeviceListDeleter {
    void operator()(libusb_device **list) const { libusb_free_device_list(list, 1); }
};

struct HandleDeleter {
    void operator()(libusb_device_handle *h) const { libusb_close(h); }
};
using Handle = std::unique_ptr<libusb_device_handle, HandleDeleter>;

class UsbBoard final : public Board {
public:
    UsbBoard(Context ctx, Handle handle) : ctx_(std::move(ctx)), handle_(std::move(handle)) {}
    ~UsbBoard() override {
        libusb_release_interface(handle_.get(), kInterface);
        handle_.reset();  // before the context goes
    }

    int transfer(const SetupPacket &setup, std::span<uint8_t> data) override {
        return controlTransfer(handle_.get(), setup, data);
    }

    // A standard GET_STATUS to the device stands in for the port status word:
    // answered means connected and enabled. A device that is gone reports
    // kBoardGone like every other request to it.
    int64_t portStatus() override {
        uint8_t status[2] = {};
        int n = libusb_control_transfer(handle_.get(), LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_STATUS, 0, 0,
                                        status, sizeof status, kTransferTimeoutMs);
        if (n < 0) return boardError(n);
        return 0x3;  // enabled | connected
    }

    static int controlTransfer(libusb_device_handle *h, const SetupPacket &setup, std::span<uint8_t> data) {
        int n = libusb_control_transfer(h, setup.requestType, setup.request, setup.value, setup.index,
                                        data.empty() ? nullptr : data.data(),
                                        static_cast<uint16_t>(data.size()), kTransferTimeoutMs);
        return n < 0 ? boardError(n) : n;
    }

private:
    Context ctx_;
    Handle handle_;
};

// The board number of a device with the board's ids, or 255 when it cannot be
// opened or does not answer (such a board is only chosen when any will do).
uint8_t probeBoardNumber(libusb_device *dev) {
    libusb_device_handle *raw = nullptr;
    if (libusb_open(dev, &raw) != 0) return kAnyBoard;
    Handle h(raw);
    std::array<uint8_t, 1> number{};
    int n = UsbBoard::controlTransfer(h.get(), {kRequestIn, static_cast<uint8_t>(BoardRequest::BoardNumber), 0, 0},
                                      number);
    return n == 1 ? number[0] : kAnyBoard;
}

}  // namespace

std::unique_ptr<Board> openUsbBoard(uint8_t wanted, int &error) {
    error = kBoardFailed;
    libusb_context *rawCtx = nullptr;
    if (int rc = libusb_init(&rawCtx); rc != 0) {
        trace("libusb_init failed: %s\r\n", libusb_error_name(rc));
        return nullptr;
    }
    Context ctx(rawCtx);

    libusb_device **rawList = nullptr;
    ssize_t count = libusb_get_device_list(ctx.get(), &rawList);
    if (count < 0) return nullptr;
    std::unique_ptr<libusb_device *, DeviceListDeleter> list(rawList);

    std::vector<BoardCandidate> candidates(static_cast<size_t>(count));
    for (size_t i = 0; i < candidates.size(); ++i) {
        libusb_device_descriptor desc{};
        BoardCandidate &c = candidates[i];
        c.descriptorRead = libusb_get_device_descriptor(list.get()[i], &desc) == 0;
        c.vendorId = desc.idVendor;
        c.productId = desc.idProduct;
        bool isBoard = c.descriptorRead && c.vendorId == kBoardVendorId && c.productId == kBoardProductId;
        if (isBoard && wanted != kAnyBoard) c.boardNumber = probeBoardNumber(list.get()[i]);
    }
    std::optional<size_t> chosen = chooseBoard(candidates, wanted);
    if (!chosen) return nullptr;

    error = kBoardGone;
    libusb_device_handle *raw = nullptr;
    if (int rc = libusb_open(list.get()[*chosen], &raw); rc != 0) {
        trace("libusb_open failed: %s\r\n", libusb_error_name(rc));
        return nullptr;
    }
    Handle handle(raw);
    libusb_set_auto_detach_kernel_driver(handle.get(), 1);
    if (int rc = libusb_claim_interface(handle.get(), kInterface); rc != 0) {
        trace("libusb_claim_interface failed: %s\r\n", libusb_error_name(rc));
        return nullptr;
    }
    list.reset();
    error = 0;
    return std::make_unique<UsbBoard>(std::move(ctx), std::move(handle));
}

}  // namespace clser
