/*
 * Simulates the board behind the Board interface. Each transfer runs under one mutex, is
 * dispatched by request number in transferLocked, and is recorded with its setup packet and the
 * bytes it moved. A byte written to register 15 is handed to the camera only after the lock is
 * released, so the camera's answer can re-enter through pushReceived. The test's setters and
 * inspectors share the same mutex, and simOpener wraps the shared board so that clSerialInit can
 * own a reference while the test keeps the board.
 */
#include "sim_board.h"

#include <algorithm>

#include "board_registers.h"

namespace clser::sim {

SimBoard::SimBoard(kvsim::Device *camera) : camera_(camera) {}

int SimBoard::transfer(const SetupPacket &setup, std::span<uint8_t> data) {
    std::optional<uint8_t> serialOut;
    int rc;
    {
        std::lock_guard lock(mutex_);
        rc = transferLocked(setup, data, serialOut);
        Request r{setup, {}, static_cast<uint16_t>(data.size())};
        // Only the first rc bytes of the data stage are kept; a failed or zero-length transfer
        // records no data.
        if (rc > 0) r.data.assign(data.begin(), data.begin() + rc);
        requests_.push_back(std::move(r));
    }
    // The camera answers through the receive buffer, which takes the lock itself.
    if (serialOut && camera_ != nullptr) camera_->receive(*serialOut, receiveBuffer_);
    return rc;
}

uint8_t SimBoard::statusLocked() const {
    // The receive-empty bit follows the buffer and only the top three bits of statusTop_ show:
    // 0xA0 with an empty buffer reads 0xA4.
    return static_cast<uint8_t>((statusTop_ & kConfiguredMask) | (received_.empty() ? kReceiveEmpty : 0));
}

int SimBoard::transferLocked(const SetupPacket &setup, std::span<uint8_t> data,
                             std::optional<uint8_t> &serialOut) {
    // Unplugging and injected failures are checked before any validation, so they also override
    // malformed requests.
    if (unplugged_) return kBoardGone;
    if (auto f = failing_.find(setup.request); f != failing_.end()) return f->second;
    bool in = setup.requestType == kRequestIn;
    if (!in && setup.requestType != kRequestOut) return kBoardFailed;

    auto answer16 = [&](uint16_t v) {
        // Status answers need an IN request with exactly two bytes; 0x1234 is answered as 0x34,
        // 0x12.
        if (!in || data.size() != 2) return kBoardFailed;
        data[0] = static_cast<uint8_t>(v & 0xFF);
        data[1] = static_cast<uint8_t>(v >> 8);
        return 2;
    };

    switch (static_cast<BoardRequest>(setup.request)) {
    case BoardRequest::WriteReg8:
        if (in) return kBoardFailed;
        // Serial bytes bypass regs_, so reg(15) never shows what was sent.
        if (setup.index == reg::SerialData)
            serialOut = static_cast<uint8_t>(setup.value);
        else
            regs_[setup.index] = static_cast<uint8_t>(setup.value);
        return 0;
    case BoardRequest::WriteReg16:
        if (in || data.size() != 2) return kBoardFailed;
        // The full 16 bits are stored; the reply length mirrors the two bytes taken.
        regs_[setup.index] = static_cast<uint16_t>(data[0] | (data[1] << 8));
        return 2;
    case BoardRequest::ReadReg8: {
        if (!in || data.empty()) return kBoardFailed;
        if (setup.index == reg::Status) {
            data[0] = statusLocked();
        } else if (setup.index == reg::SerialData) {
            // An empty receive buffer reads as 0, as a FIFO with nothing in it.
            data[0] = 0;
            if (!received_.empty()) {
                data[0] = received_.front();
                received_.pop_front();
            }
        } else {
            // Only the low byte is returned: after writeReg16 of 5000 to register 8, an 8-bit read
            // gives 0x88.
            data[0] = static_cast<uint8_t>(regs_[setup.index]);
        }
        return 1;
    }
    case BoardRequest::BoardNumber:
        if (!in || data.empty()) return kBoardFailed;
        data[0] = boardNumber_;
        return 1;
    case BoardRequest::ConfigBegin:
        if (in) return kBoardFailed;
        // Beginning a load clears the top status bits, so the FPGA reads unconfigured until a
        // successful done.
        configuring_ = true;
        statusTop_ = 0;
        return 0;
    case BoardRequest::ConfigReady:
        return answer16(readyStatus_);
    case BoardRequest::ConfigChunk:
        // Chunks are accepted only between begin and done, at most 4096 bytes each, and always
        // taken whole.
        if (in || !configuring_ || data.size() > 4096) return kBoardFailed;
        return static_cast<int>(data.size());
    case BoardRequest::ConfigDone: {
        int rc = answer16(doneStatus_);
        // Configured only when the done answer succeeded after a begin with status 0; every done
        // request ends the configuring state.
        if (rc == 2 && configuring_ && doneStatus_ == 0) statusTop_ = kConfiguredValue;
        configuring_ = false;
        return rc;
    }
    }
    // Request numbers outside the enumeration match no case and end here.
    return kBoardFailed;
}

int64_t SimBoard::portStatus() {
    std::lock_guard lock(mutex_);
    if (unplugged_) return kBoardGone;
    // A negative word set by the test comes back unchanged, standing for a failed read.
    return portStatusWord_;
}

void SimBoard::setStatusTop(uint8_t bits) {
    std::lock_guard lock(mutex_);
    statusTop_ = bits;
}

void SimBoard::setBoardNumber(uint8_t number) {
    std::lock_guard lock(mutex_);
    boardNumber_ = number;
}

void SimBoard::setReadyStatus(uint16_t status) {
    std::lock_guard lock(mutex_);
    readyStatus_ = status;
}

void SimBoard::setDoneStatus(uint16_t status) {
    std::lock_guard lock(mutex_);
    doneStatus_ = status;
}

void SimBoard::setPortStatusWord(int64_t word) {
    std::lock_guard lock(mutex_);
    portStatusWord_ = word;
}

void SimBoard::unplug() {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
}

void SimBoard::failRequest(uint8_t request, int error) {
    std::lock_guard lock(mutex_);
    // A later call for the same request replaces the stored error.
    failing_[request] = error;
}

void SimBoard::pushReceived(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    // Appended at the back and read from the front, so bytes come out in the order they were
    // pushed.
    received_.insert(received_.end(), bytes.begin(), bytes.end());
}

std::vector<Request> SimBoard::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void SimBoard::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::vector<std::vector<uint8_t>> SimBoard::chunks() const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> out;
    for (const Request &r : requests_)
        if (r.setup.request == static_cast<uint8_t>(BoardRequest::ConfigChunk)) out.push_back(r.data);
    return out;
}

uint16_t SimBoard::reg(uint16_t index) const {
    std::lock_guard lock(mutex_);
    auto it = regs_.find(index);
    // A register that was never written reads 0.
    return it == regs_.end() ? 0 : it->second;
}

size_t SimBoard::receivePending() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

bool SimBoard::configured() const {
    std::lock_guard lock(mutex_);
    return (statusTop_ & kConfiguredMask) == kConfiguredValue;
}

namespace {

// The reference clSerialInit owns; the board itself stays with the test.
class SharedBoard final : public Board {
public:
    // Holding a shared pointer means that deleting this wrapper releases only the reference, not
    // the test's board.
    explicit SharedBoard(std::shared_ptr<SimBoard> board) : board_(std::move(board)) {}
    int transfer(const SetupPacket &setup, std::span<uint8_t> data) override { return board_->transfer(setup, data); }
    int64_t portStatus() override { return board_->portStatus(); }

private:
    std::shared_ptr<SimBoard> board_;
};

}  // namespace

BoardOpener simOpener(std::shared_ptr<SimBoard> board) {
    return [board](uint8_t wanted, int &error) -> std::unique_ptr<Board> {
        // Preset to kBoardFailed so that a null board or a wrong number reports that none was
        // found.
        error = kBoardFailed;
        if (!board) return nullptr;
        if (wanted != kAnyBoard) {
            // This read goes through transfer, so it is logged and can be made to fail; a negative
            // result never equals a wanted number, so nothing is opened.
            int number = readBoardNumber(*board);
            if (number != wanted) return nullptr;
        }
        error = 0;
        return std::make_unique<SharedBoard>(board);
    };
}

}  // namespace clser::sim
