// A simulated USB2 board for tests: the FPGA status register, the configuration
// requests (recording every bitstream chunk), registers 8 and 10 to 14, and
// register 15 as the serial data path to a simulated camera device.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "board.h"
#include "device.h"

namespace clser::sim {

// One vendor request as the board saw it.
struct Request {
    SetupPacket setup;
    std::vector<uint8_t> data;  // data stage sent (out) or returned (in)
    uint16_t length;            // length of the data stage in the setup packet
};

class SimBoard final : public Board {
public:
    // `camera` receives every byte written to register 15; what it answers
    // lands in the receive buffer. Without a camera written bytes are dropped.
    explicit SimBoard(kvsim::Device *camera = nullptr);

    int transfer(const SetupPacket &setup, std::span<uint8_t> data) override;
    int64_t portStatus() override;

    // --- what the test sets up
    // Top three bits of the status register; 0xA0 reads as configured. A load
    // that ends with done status 0 sets 0xA0.
    void setStatusTop(uint8_t bits);
    void setBoardNumber(uint8_t number);
    void setReadyStatus(uint16_t status);  // answer of request 0x50
    void setDoneStatus(uint16_t status);   // answer of request 0x52
    void setPortStatusWord(int64_t word);  // a negative value is a failed read
    // From now on every transfer fails as for a board that was unplugged.
    void unplug();
    // Every later request with this number fails with `error`.
    void failRequest(uint8_t request, int error);
    // Bytes as if the camera had sent them.
    void pushReceived(std::span<const uint8_t> bytes);

    // --- what the test inspects
    std::vector<Request> requests() const;
    void clearRequests();
    std::vector<std::vector<uint8_t>> chunks() const;  // data of every 0x51
    uint16_t reg(uint16_t index) const;                 // last value written
    size_t receivePending() const;
    bool configured() const;

private:
    class ReceiveBuffer final : public kvsim::Output {
    public:
        explicit ReceiveBuffer(SimBoard &board) : board_(board) {}
        void send(std::span<const uint8_t> bytes) override { board_.pushReceived(bytes); }

    private:
        SimBoard &board_;
    };

    int transferLocked(const SetupPacket &setup, std::span<uint8_t> data, std::optional<uint8_t> &serialOut);
    uint8_t statusLocked() const;

    kvsim::Device *camera_;
    ReceiveBuffer receiveBuffer_{*this};
    mutable std::mutex mutex_;
    uint8_t statusTop_ = 0;
    uint8_t boardNumber_ = 0;
    uint16_t readyStatus_ = 0;
    uint16_t doneStatus_ = 0;
    int64_t portStatusWord_ = 1;
    bool unplugged_ = false;
    bool configuring_ = false;
    std::map<uint8_t, int> failing_;
    std::deque<uint8_t> received_;
    std::map<uint16_t, uint16_t> regs_;
    std::vector<Request> requests_;
};

// An opener handing out `board` (shared, so the test keeps inspecting it after
// clSerialInit took the reference). A wanted number other than the board's
// finds nothing; a null board means no board is attached.
BoardOpener simOpener(std::shared_ptr<SimBoard> board);

}  // namespace clser::sim
