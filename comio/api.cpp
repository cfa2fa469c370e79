// The public calls: a port name picks the port kind, a handle picks the open port.
#include "clser_port.h"
#include "comio.h"
#include "handle_table.h"
#include "socket_port.h"
#include "tty_port.h"

extern "C" {

// Name kinds are tried in order: socket first, then clser, and tty for anything else. A null or
// empty name fails before any kind is tried. The handle comes from add, which gives -1 when every
// slot is taken, so this call can fail after the port has already opened.
int OpenCom(const char *port) {
    if (port == nullptr || *port == '\0') return -1;
    std::unique_ptr<comio::Port> opened = comio::isSocketName(port)  ? comio::openSocket(port)
                                          : comio::isClserName(port) ? comio::openClser(port)
                                                                     : comio::openTty(port);
    if (!opened) return -1;
    return comio::handles().add(std::move(opened));
}

// The bool from the table's close becomes 1 or 0, so a handle that is not open gives 0 here rather
// than -1.
int CloseCom(int handle) { return comio::handles().close(handle) ? 1 : 0; }

int WriteCom(int handle, const void *buf, int len) {
    if (buf == nullptr || len < 0) return -1;
    // The Use counts this call into the port's slot, so a concurrent CloseCom waits until this
    // call returns before destroying the port. An empty Use means a bad or closed handle.
    auto port = comio::handles().use(handle);
    if (!port) return -1;
    return port->write(static_cast<const unsigned char *>(buf), len);
}

int ReadComWait(int handle, void *buf, int len, int timeout_ms) {
    if (buf == nullptr || len < 0) return -1;
    auto port = comio::handles().use(handle);
    if (!port) return -1;
    return port->read(static_cast<unsigned char *>(buf), len, timeout_ms);
}

int ReadComUntil(int handle, void *buf, int len, int end, int gap_ms) {
    // `end` must fit in a byte because it is narrowed to unsigned char. For example, 256 is
    // refused instead of silently wrapping to 0.
    if (buf == nullptr || len < 0 || end < 0 || end > 0xFF) return -1;
    auto port = comio::handles().use(handle);
    if (!port) return -1;
    return port->readUntil(static_cast<unsigned char *>(buf), len, static_cast<unsigned char>(end), gap_ms);
}

int BufferedCom(int handle) {
    auto port = comio::handles().use(handle);
    return port ? port->buffered() : -1;
}

int QueryCom(int handle, int *out) {
    // On failure this call returns 0 and leaves *out untouched, unlike the other calls, which
    // return -1.
    if (out == nullptr) return 0;
    auto port = comio::handles().use(handle);
    if (!port) return 0;
    *out = port->query();
    return 1;
}

}  // extern "C"
