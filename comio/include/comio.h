/* comio: the serial-port layer the camera libraries talk through.
 *
 * Three kinds of port share the calls below:
 *  - a tty device by its path (pseudo-terminals included), set to raw 8N1 without
 *    flow control;
 *  - "socket://HOST:PORT", a raw TCP byte stream to a network serial server;
 *  - "clser:NAME:INDEX", serial channel INDEX of a frame grabber's Camera Link
 *    serial library libclserNAME.so, found in the folders of CLSERIAL_PATH
 *    (colon-separated) and in the folder comio itself is installed in.
 * Handles are positive integers that are never handed out twice; -1 means failure. Every call is safe with a bad handle (never opened,
 * closed, or closed by another thread meanwhile): it fails, it never touches another
 * port and never crashes. Closing a handle ends a read or write that another thread
 * has in progress on it with a failure. */
#ifndef COMIO_H
#define COMIO_H

#ifdef __cplusplus
extern "C" {
#endif

#define COMIO_API __attribute__((visibility("default")))

/* Opens the port named `port` (a path such as /dev/ttyUSB0 or /dev/pts/3, or a
 * socket:// or clser: name). While open, the tty is in exclusive mode (TIOCEXCL), so no other program can
 * open it (a process with CAP_SYS_ADMIN can), and it carries an flock that makes
 * every other OpenCom of it busy, privileged or not. Baud rate 9600 unless
 * COMIO_BAUD names another (also passed to a Camera Link library that can set it).
 * A socket:// port connects within COMIO_CONNECT_TIMEOUT_MS (default 3000); a
 * clser: channel that is open already, here or per its library, is busy.
 * Returns a handle, or -1 when the port is missing, busy, not a tty, or no server
 * answers. */
COMIO_API int OpenCom(const char *port);

/* Closes a handle. Returns non-zero when it was closed, 0 for a handle that is
 * not open. */
COMIO_API int CloseCom(int handle);

/* Sends `len` bytes. Returns the number of bytes sent (len on success), or -1. */
COMIO_API int WriteCom(int handle, const void *buf, int len);

/* Waits up to `timeout_ms` milliseconds for `len` bytes. Returns the number of
 * bytes received: `len` when all came, fewer (0 included) when the time ran out,
 * a negative value on an I/O error or a vanished device. */
COMIO_API int ReadComWait(int handle, void *buf, int len, int timeout_ms);

/* Reads one delimited piece of input, such as a text line: bytes up to and
 * including the first byte equal to `end` (0 to 255), at most `len` of them.
 * Each byte is awaited up to `gap_ms` milliseconds: the wait starts again
 * whenever bytes arrive, as it would for a read of one byte at a time. Bytes
 * after `end` stay for the next read. Returns the number of bytes stored; its
 * last byte is `end` when that came, it is `len` when the buffer filled first,
 * and it is shorter (0 included) when a wait ran out. Negative for a bad
 * argument or handle, an I/O error or a vanished device with nothing read, or
 * a close of the handle meanwhile. */
COMIO_API int ReadComUntil(int handle, void *buf, int len, int end, int gap_ms);

/* The number of received bytes that comio holds for the handle and no read has
 * taken yet (a read takes what has arrived, which may be more than it asked for).
 * Makes no system call: bytes still in the device or its driver are not counted.
 * 0 or more, or -1 for a bad handle. */
COMIO_API int BufferedCom(int handle);

/* The serial ports of this machine, sorted, followed by every character device
 * named in COMIO_PORTS (colon-separated), then one clser: name per channel of each
 * Camera Link serial library that opens or reports itself in use. Owned by the library, ended by a null
 * pointer, valid until the next call. */
COMIO_API char **ComPortList(void);

/* Reports the link speed class of an open port in *out: 1 when the camera link
 * runs its pixel clock at full rate, 0 when it runs at half rate. Ports report 1
 * unless the environment variable COMIO_QUERY holds another integer.
 * Returns 1, or 0 (and leaves *out alone) for a bad handle or a null `out`. */
COMIO_API int QueryCom(int handle, int *out);

#ifdef __cplusplus
}
#endif

#endif
