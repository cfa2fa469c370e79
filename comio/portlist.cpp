// The list of serial ports: real ones from sysfs, the paths named in COMIO_PORTS,
// then the channels of the Camera Link serial libraries.
#include "clser_port.h"
#include "comio.h"
#include "portnames.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace comio {
namespace {

bool exists(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Every listed name must open as a port: folders, plain files and sockets never do.
bool isCharDevice(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The 8250 driver registers ttyS0..ttyS31 whether or not a UART sits behind
// them; only ports whose UART type is known are real.
bool isRealUart(const std::string &dev) {
    int fd = open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct ss{};
    bool real = ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type != PORT_UNKNOWN;
    close(fd);
    return real;
}

std::vector<std::string> sysfsPorts() {
    std::vector<std::string> ports;
    DIR *dir = opendir("/sys/class/tty");
    if (dir == nullptr) return ports;
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // Virtual terminals and pseudo-terminals have no device/driver link.
        if (!exists("/sys/class/tty/" + name + "/device/driver")) continue;
        std::string dev = "/dev/" + name;
        if (!exists(dev)) continue;
        if (name.rfind("ttyS", 0) == 0 && !isRealUart(dev)) continue;
        ports.push_back(dev);
    }
    closedir(dir);
    sortPortNames(ports);
    return ports;
}

std::vector<std::string> envPorts(const std::vector<std::string> &already) {
    std::vector<std::string> ports;
    const char *env = std::getenv("COMIO_PORTS");
    if (env == nullptr) return ports;
    std::string list = env;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string path = list.substr(start, end - start);
        bool known = false;
        for (const auto &p : already) known = known || p == path;
        for (const auto &p : ports) known = known || p == path;
        if (!path.empty() && !known && isCharDevice(path)) ports.push_back(path);
        start = end + 1;
    }
    return ports;
}

struct PortList {
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<char *> pointers;
};

PortList &portList() {
    static PortList list;
    return list;
}

}  // namespace
}  // namespace comio

extern "C" char **ComPortList(void) {
    auto &list = comio::portList();
    std::lock_guard lock(list.mutex);
    list.names = comio::sysfsPorts();
    auto extra = comio::envPorts(list.names);
    list.names.insert(list.names.end(), extra.begin(), extra.end());
    auto clser = comio::clserPortNames();
    list.names.insert(list.names.end(), clser.begin(), clser.end());
    list.pointers.clear();
    for (auto &n : list.names) list.pointers.push_back(n.data());
    list.pointers.push_back(nullptr);
    return list.pointers.data();
}
