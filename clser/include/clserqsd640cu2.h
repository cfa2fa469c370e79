/* Camera Link serial interface of the USB2-attached 640-family camera.
 *
 * A Camera Link application loads libclserqsd640cu2.so by its file name and
 * reaches the camera's serial control channel through these functions. The
 * serial bytes travel one at a time through two registers of the board's FPGA.
 * All functions return 0 on success and a negative value on failure. */
#ifndef CLSERQSD640CU2_H
#define CLSERQSD640CU2_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CLSER_API __attribute__((visibility("default")))

/* Opens the board, loads the FPGA bitstream when the FPGA is not yet configured,
 * initialises the serial registers and stores a new reference in *serialRefPtr.
 * The reference is set to NULL first; only serialIndex 0 exists. Returns -1 when
 * the index is wrong, no board can be opened, the bitstream folder is not
 * configured or the FPGA cannot be brought up. */
CLSER_API int32_t clSerialInit(uint32_t serialIndex, void **serialRefPtr);

/* Reads up to *bufferSize received bytes into buffer; *bufferSize becomes the
 * number actually read (0 when nothing had arrived, which is not an error).
 * A serialTimeout above 19 ms polls the receive-empty bit up to 10 times before
 * reading; a smaller one takes only what is already there. Returns 0, or the
 * board's error (-1, or -2 for a removed board) when a register read fails, with
 * *bufferSize holding the bytes read before the failure. */
CLSER_API int32_t clSerialRead(void *serialRef, char *buffer, uint32_t *bufferSize,
                               uint32_t serialTimeout);

/* Sends *bufferSize bytes, one register write each. serialTimeout is accepted for
 * the standard's signature and not used. Returns 0 with *bufferSize unchanged, or
 * the board's error (-1, or -2 for a removed board) with *bufferSize set to the
 * number of bytes sent before the failure. */
CLSER_API int32_t clSerialWrite(void *serialRef, char *buffer, uint32_t *bufferSize,
                                uint32_t serialTimeout);

/* Releases the reference and the board behind it. Returns 0 (-1 for NULL). */
CLSER_API int32_t clSerialClose(void *serialRef);

/* status[0] receives bit 0 (port enabled) of the board's port status word,
 * status[1] receives 0. Returns 0; on a failed status read both elements are 0
 * and the board's error is returned. */
CLSER_API int32_t GetPortStatus(void *serialRef, int32_t *status);

#ifdef __cplusplus
}
#endif

#endif
