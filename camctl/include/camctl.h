/* camctl: control of Korvelt Camera Link cameras over their serial control channel.
 *
 * One interface, two builds: libcamctl_qs1024 (register protocol) and
 * libcamctl_qs640 (microcontroller text protocol). Both carry the SONAME
 * libcamctl.so.0, so either can be installed as "camctl".
 *
 * Conventions
 *  - Every function returns an int result unless noted: negative = error (text from
 *    kvGetErrorString), 0 = success, 1 = a value was corrected, 2 = invalid header,
 *    3 = timing adjusted as well, 32 = not supported by this camera.
 *  - Read functions return the value itself; any value >= 0 is data.
 *  - Times are float seconds; timing reads return a negative code converted to float.
 *  - The camera handle is opaque; it is valid from a successful open until close.
 *  - Strings returned by the library belong to it; error and version texts live in
 *    static buffers that the next call overwrites.
 *  - The library is single-threaded: one caller thread at a time.
 */
#ifndef CAMCTL_H
#define CAMCTL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CAMCTL_API __attribute__((visibility("default")))

/* ---- Result codes -------------------------------------------------------------- */
#define KV_OK 0
#define KV_CORRECTED 1
#define KV_INVALID_HEADER 2
#define KV_TIMING_ADJUSTED 3
#define KV_NOT_SUPPORTED 32
#define KV_ERR_GENERAL (-2)
#define KV_ERR_UNSUPPORTED (-860)
#define KV_ERR_UNKNOWN_CASE (-861)
#define KV_ERR_CANCELLED (-862)
#define KV_ERR_NO_MEMORY (-890)
#define KV_ERR_EEPROM_SIZE (-891)
#define KV_ERR_HEADER_INVALID (-892)
#define KV_ERR_UNSUPPORTED_MODEL (-893)
#define KV_ERR_UNKNOWN_MODEL (-894)
#define KV_ERR_INVALID_VALUE (-921)
#define KV_ERR_NO_HANDLER (-922)
#define KV_ERR_TYPE_MISMATCH (-923)
#define KV_ERR_READ_ONLY (-925)
#define KV_ERR_UNKNOWN_PROPERTY (-926)
#define KV_ERR_SYMBOL (-957)
#define KV_ERR_LOAD (-958)
#define KV_ERR_EEPROM_BUSY (-990)
#define KV_ERR_EEPROM_ADDRESS (-988)
#define KV_ERR_TIMEOUT (-1018)
#define KV_ERR_PORT (-1019)
#define KV_ERR_RETURN_CODE (-1020)
#define KV_ERR_REGISTER (-1021)
#define KV_ERR_NAK (-1022)
#define KV_ERR_COMM (-1023)
#define KV_ERR_BAD_ARGUMENT ((int)0x80000000)

/* ---- Records ------------------------------------------------------------------- */

/* Progress callback: receives a progress value; a non-zero return cancels (-862). */
typedef int (*kvFeedbackFn)(int progress);

/* Property value types. In a set request, CV_OWN takes the property's own type. */
enum {
    CV_FLAGS = 1,   /* flags byte */
    CV_OWN = 2,     /* set requests only: the property's own type */
    CV_SMALL = 3,   /* small integer */
    CV_INT16 = 4,   /* 16-bit integer */
    CV_INT24 = 5,   /* 24-bit integer */
    CV_UINT32 = 6,  /* 32-bit unsigned */
    CV_ARRAY = 7,   /* array of int: value.a points to count ints */
    CV_FLOAT = 8,   /* float */
    CV_STRING = 9   /* string */
};

/* A property value: 16 bytes on x86-64. */
typedef struct CameraValue {
    union {
        int i;
        unsigned u;
        float f;
        const char *s;
        int *a;
    } value;
    int type;
    int count;
} CameraValue;

typedef int (*CameraPropertyFn)(void *handle, CameraValue *value);

/* Source kinds (bits 0-4 of CameraProperty.source); bit 7 hides the row from enumeration. */
enum {
    PS_EEPROM = 0,   /* getter.arg: EEPROM address */
    PS_REGISTER = 1, /* getter.arg: register number */
    PS_HEADER = 3,   /* getter.arg: header field index */
    PS_FUNCTION = 4, /* getter.get: get function */
    PS_CONSTANT = 5, /* getter.arg: the constant (a string pointer for type 9) */
    PS_KIND_MASK = 0x1F,
    PS_HIDDEN = 0x80
};

/* One row of a property table; the table ends with a row whose name is null. */
typedef struct CameraProperty {
    const char *name;
    uint32_t source;
    uint32_t type;
    union {
        uintptr_t arg;
        CameraPropertyFn get;
    } getter;
    CameraPropertyFn setter; /* null: read-only */
} CameraProperty;

/* A readout window: top-left corner and size in pixels. */
typedef struct WOI {
    int x, y, width, height;
} WOI;

/* ---- Library frame ------------------------------------------------------------- */
CAMCTL_API const char *kvGetErrorString(int code);
CAMCTL_API const char *kvGetVersion(void);
CAMCTL_API const char *kvGetVersionMajorMinor(int *major, int *minor);
CAMCTL_API const char *kvGetCopyright(void);
CAMCTL_API float kvGetJiffy(void *handle);
CAMCTL_API char **kvPortList(void);
CAMCTL_API kvFeedbackFn kvSetFeedback(void *handle, kvFeedbackFn fn);

/* ---- Register and EEPROM access ------------------------------------------------- */
CAMCTL_API int kvReadReg(void *handle, int reg);
CAMCTL_API int kvWriteReg(void *handle, int reg, int value);
CAMCTL_API int kvReadEeprom(void *handle, unsigned addr);
CAMCTL_API int kvWriteEeprom(void *handle, unsigned addr, unsigned value);
CAMCTL_API int kvEepromWriteEnable(void *handle, int on);
CAMCTL_API int kvSetEepromWEnable(void *handle);
CAMCTL_API int kvSetEepromWDisable(void *handle);

/* ---- Opening, closing, reset ----------------------------------------------------- */
CAMCTL_API int kvOpenCamera(const char *port, void **handle);
CAMCTL_API void *kvInitCom(const char *port);
CAMCTL_API void *kvOpenCameraRaw(int comHandle);
CAMCTL_API int kvCloseCamera(void *handle);
CAMCTL_API int kvCloseCom(void *handle); /* 1024 build only */
CAMCTL_API int kvResetCamera(void *handle);

/* ---- Properties ------------------------------------------------------------------ */
CAMCTL_API int kvGetProperty(void *handle, const char *name, CameraValue *out);
CAMCTL_API int kvSetProperty(void *handle, const char *name, CameraValue *in);
CAMCTL_API int kvGetFirstProperty(void *handle, const char **name, CameraValue *out);
CAMCTL_API int kvGetNextProperty(void *handle, const char **name, CameraValue *out);
CAMCTL_API CameraProperty *getPropertyList(void);
CAMCTL_API int kvSelectLUT(void *handle, int lut);

/* ---- Timing ---------------------------------------------------------------------- */
CAMCTL_API float kvReadExposureTime(void *handle);
CAMCTL_API float kvReadFrameTime(void *handle);
CAMCTL_API int kvSetExposureTime(void *handle, float seconds);
CAMCTL_API int kvSetFrameTime(void *handle, float seconds);
CAMCTL_API int kvSetLinePause(void *handle, unsigned ticks);
CAMCTL_API int kvReadLinePause(void *handle);
CAMCTL_API float kvCalcReadoutDelay(void *handle, int width, int height);
CAMCTL_API int kvSetFlag(void *handle, int reg, unsigned bit, unsigned value);
CAMCTL_API int kvReadFlag(void *handle, int reg, unsigned bit);
CAMCTL_API int kvSetSync(void *handle, unsigned value);
CAMCTL_API int kvReadSync(void *handle);
CAMCTL_API int kvSetCFR(void *handle, unsigned value);
CAMCTL_API int kvReadCFR(void *handle);
CAMCTL_API int kvSetFlipImage(void *handle, unsigned value);
CAMCTL_API int kvReadFlipImage(void *handle);
CAMCTL_API int kvSetCLKSrc(void *handle, unsigned value);
CAMCTL_API int kvReadCLKSrc(void *handle);
CAMCTL_API int kvSetGain(void *handle, unsigned value);
CAMCTL_API int kvReadGain(void *handle);
CAMCTL_API int kvSetLVDSClkInv(void *handle, unsigned value);
CAMCTL_API int kvReadLVDSClkInv(void *handle);

/* ---- Window of interest and masks -------------------------------------------------- */
CAMCTL_API int kvSetWOI(void *handle, const WOI *w);
CAMCTL_API int kvReadWOI(void *handle, WOI *out);
CAMCTL_API int kvSetROI(void *handle, int x0, int y0, int x1, int y1);
CAMCTL_API int kvReadROI(void *handle, int *x0, int *y0, int *x1, int *y1);
CAMCTL_API int kvSetWindowMask(void *handle, int index, int start, int end);    /* 1024 build only */
CAMCTL_API int kvReadWindowMask(void *handle, int index, int *start, int *end); /* 1024 build only */

/* ---- Characteristics and voltages ---------------------------------------------------- */
CAMCTL_API int kvSetDAC(void *handle, unsigned channel, unsigned value);
CAMCTL_API int kvReadDACDefaults(void *handle, int channel);
CAMCTL_API int kvSetVurIza(void *handle, int value);
CAMCTL_API int kvReadVurIza(void *handle);
CAMCTL_API int kvSetVurIza2(void *handle, int volt1, int volt2, float compression);
CAMCTL_API int kvSetVurIza2Ex(void *handle, int volt1, int volt2, float seconds, float compression);
CAMCTL_API int kvReadVurIza2(void *handle, int *volt1, int *volt2, float *compression);
CAMCTL_API int kvSetSkim(void *handle, int mode);
CAMCTL_API int kvReadSkim(void *handle);
CAMCTL_API int kvSetBitMode(void *handle, unsigned mode);
CAMCTL_API int kvReadBitMode(void *handle);
CAMCTL_API int kvSetADCResolution(void *handle, int bits);
CAMCTL_API int kvReadADCResolution(void *handle);
CAMCTL_API int kvSetLUT(void *handle, int mode);

/* ---- Stored configuration ------------------------------------------------------------ */
CAMCTL_API int kvSaveConfig(void *handle);
CAMCTL_API int kvRestoreDefault(void *handle); /* 1024 build only */

/* ---- LUT transfer -------------------------------------------------------------------- */
CAMCTL_API int kvReadLUT(void *handle, int which, unsigned char *buf);
CAMCTL_API int kvWriteLUT(void *handle, int which, const unsigned char *data);

#ifdef __cplusplus
}
#endif

#endif /* CAMCTL_H */
