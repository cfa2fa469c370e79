// Camera Link serial channels behind the frame grabber's serial library.
#include "clser_port.h"

#include "clser_library.h"
#include "deadline.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace comio {
namespace {

constexpr const char *kClserPrefix = "clser:";
constexpr uint32_t kWriteTimeoutMs = 2000;
// A read waits in slices so that a close from another thread ends it soon.
constexpr int kReadSliceMs = 20;
// Libraries that offer no port count are probed up to this index.
constexpr uint32_t kProbeLimit = 8;

// Channels open in this process: a second open of one is busy without asking the
// library, which may not refuse it itself.
struct OpenChannels {
    std::mutex mutex;
    std::set<std::string> names;
};
OpenChannels &openChannels() {
    static OpenChannels o;
    return o;
}

bool parseName(const char *name, std::string &library, uint32_t &index) {
    if (!isClserName(name)) return false;
    std::string rest = name + std::strlen(kClserPrefix);
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size() || rest.size() - colon > 4) return false;
    library = rest.substr(0, colon);
    index = 0;
    for (char c : rest.substr(colon + 1)) {
        if (c < '0' || c > '9') return false;
        index = index * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}

uint32_t configuredBaud() {
    const char *env = std::getenv("COMIO_BAUD");
    long v = env != nullptr ? std::strtol(env, nullptr, 10) : 0;
    return v > 0 ? static_cast<uint32_t>(v) : 9600;
}

class ClserPort final : public Port {
public:
    ClserPort(const ClserLibrary &lib, void *ref, std::string name) : lib_(lib), ref_(ref), name_(std::move(name)) {}
    ~ClserPort() override {
        lib_.close(ref_);
        std::lock_guard lock(openChannels().mutex);
        openChannels().names.erase(name_);
    }

    int write(const unsigned char *buf, int len) override {
        if (woken_) return -1;
        if (len == 0) return 0;
        uint32_t size = static_cast<uint32_t>(len);
        int32_t r = lib_.write(ref_, reinterpret_cast<char *>(const_cast<unsigned char *>(buf)), &size, kWriteTimeoutMs);
        if (r == kClNoError) return len;
        if (r == kClTimeout) return size < static_cast<uint32_t>(len) ? static_cast<int>(size) : 0;
        return size > 0 && size < static_cast<uint32_t>(len) ? static_cast<int>(size) : -1;
    }

    int read(unsigned char *buf, int len, int timeoutMs) override {
        Deadline deadline(timeoutMs);
        int got = 0;
        for (;;) {
            if (woken_) return -1;
            if (got >= len) return got;
            const int left = deadline.remainingMs();
            uint32_t want = static_cast<uint32_t>(len - got);
            if (lib_.bytesAvailable != nullptr) {
                // Ask for what is there, so a library that reads exactly the count
                // asked for never waits for bytes that are not coming.
                uint32_t avail = 0;
                if (lib_.bytesAvailable(ref_, &avail) != kClNoError) return got > 0 ? got : -1;
                if (avail > 0) want = std::min(want, avail);
            }
            uint32_t size = want;
            const uint32_t slice = static_cast<uint32_t>(std::min(left, kReadSliceMs));
            auto callStart = Clock::now();
            int32_t r = lib_.read(ref_, reinterpret_cast<char *>(buf + got), &size, slice);
            if (r == kClNoError) {
                got += static_cast<int>(std::min(size, want));
            } else if (r == kClTimeout) {
                // Libraries differ on the count after a time-out: a count below the
                // request is what came, the untouched request means nothing did.
                if (size < want) got += static_cast<int>(size);
            } else {
                return got > 0 ? got : -1;
            }
            if (got >= len) return got;
            if (deadline.expired()) return got;
            // A library that returns at once with nothing must not spin the CPU.
            if (Clock::now() - callStart < std::chrono::milliseconds(1) && (r != kClNoError || size == 0))
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    void wake() override { woken_ = true; }

private:
    const ClserLibrary &lib_;
    void *ref_;
    std::string name_;
    std::atomic<bool> woken_{false};
};

// The number of serial indices to offer for one library.
uint32_t portCount(const ClserLibrary &lib) {
    uint32_t n = 0;
    if (lib.numPorts != nullptr && lib.numPorts(&n) == kClNoError) return n;
    return kProbeLimit;
}

}  // namespace

bool isClserName(const char *name) { return std::strncmp(name, kClserPrefix, std::strlen(kClserPrefix)) == 0; }

std::unique_ptr<Port> openClser(const char *name) {
    std::string library;
    uint32_t index = 0;
    if (!parseName(name, library, index)) return nullptr;
    const ClserLibrary *lib = findClserLibrary(library);
    if (lib == nullptr) return nullptr;
    const std::string canonical = std::string(kClserPrefix) + library + ":" + std::to_string(index);
    {
        std::lock_guard lock(openChannels().mutex);
        if (!openChannels().names.insert(canonical).second) return nullptr;
    }
    void *ref = nullptr;
    int32_t r = lib->init(index, &ref);
    if (r != kClNoError || ref == nullptr) {
        trace(canonical + ": clSerialInit gave " + std::to_string(r));
        std::lock_guard lock(openChannels().mutex);
        openChannels().names.erase(canonical);
        return nullptr;
    }
    if (lib->setBaudRate != nullptr) lib->setBaudRate(ref, configuredBaud());
    if (lib->flush != nullptr) lib->flush(ref);
    return std::make_unique<ClserPort>(*lib, ref, canonical);
}

std::vector<std::string> clserPortNames() {
    std::vector<std::string> names;
    for (const ClserLibrary *lib : clserLibraries()) {
        const uint32_t count = portCount(*lib);
        for (uint32_t i = 0; i < count; ++i) {
            const std::string name = std::string(kClserPrefix) + lib->name + ":" + std::to_string(i);
            bool ours;
            {
                std::lock_guard lock(openChannels().mutex);
                ours = openChannels().names.count(name) != 0;
            }
            if (ours) {
                names.push_back(name);
                continue;
            }
            void *ref = nullptr;
            int32_t r = lib->init(i, &ref);
            if (r == kClNoError && ref != nullptr) lib->close(ref);
            if (r == kClNoError || r == kClPortInUse) {
                names.push_back(name);
            } else if (lib->numPorts == nullptr) {
                break;  // probing: the first index that does not open ends the library's ports
            }
        }
    }
    return names;
}

}  // namespace comio
