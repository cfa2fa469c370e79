// The 640-family property table. Enumeration follows the row order, so the
// order is part of the interface; hidden rows are reached by name only.
#include "header.h"
#include "properties.h"
#include "property_rows.h"
#include "property_handlers.h"

namespace camctl {
namespace {

// Text of the "CameraClass" row, kept as a named array so the row refers to storage that lasts for
// the whole program.
constexpr char kCameraClass[] = "QS_640";
using namespace rows;

// Rows are also looked up by name: pixel_clock.cpp reads "PixelClock" and "FastMode" through
// kvGetProperty, so renaming either breaks the clock. The gain rows map to sensor registers
// 0x2B..0x2E, the same registers kvSaveConfig stores in EEPROM words 0x2B..0x2E. Rows with a
// nullptr setter offer no set function. The row with a nullptr name must stay last, since it ends
// the table.
CameraProperty table[] = {
    constant("CameraClass", CV_STRING, kCameraClass),
    eeprom("EepromCode", H, CV_SMALL, 0),
    header("FirmwareVersion", 0, CV_INT16, kHdrFirmwareVersion),
    header("SensorTapsBits", 0, CV_FLAGS, kHdrSensorTapsBits),
    header("CameraTapsBits", 0, CV_FLAGS, kHdrCameraTapsBits),
    header("LUTFlags", 0, CV_FLAGS, kHdrLUTFlags),
    header("TriggerFlags", 0, CV_FLAGS, kHdrTriggerFlags),
    header("CharacteristicsFlags", 0, CV_FLAGS, kHdrCharacteristicsFlags),
    header("BinningFlags", 0, CV_FLAGS, kHdrBinningFlags),
    header("ROIFlags", 0, CV_FLAGS, kHdrROIFlags),
    function("BitmodeFlags", 0, CV_UINT32, getBitmodeFlags, nullptr),
    header("TypeCode", H, CV_INT16, kHdrTypeCode),
    header("Serial", H, CV_UINT32, kHdrSerial),
    function("Resolution", 0, CV_ARRAY, getResolution, nullptr),
    function("PixelClock", 0, CV_FLOAT, getPixelClock, nullptr),
    function("MaxBitdepth", 0, CV_SMALL, getMaxBitdepth, nullptr),
    function("MaxExposure", 0, CV_FLOAT, getMaxExposure, nullptr),
    function("MinExposure", 0, CV_FLOAT, getMinExposure, nullptr),
    function("FrameDuration", 0, CV_FLOAT, getFrameDuration, nullptr),
    function("PICFirmwareVersion", H, CV_FLOAT, getPICFirmwareVersion, nullptr),
    function("DecimationY", 0, CV_SMALL, getDecimationY, setDecimationY),
    function("FastMode", 0, CV_SMALL, getFastMode, setFastMode),
    function("VBlank", 0, CV_FLOAT, getVBlank, setVBlank),
    function("ADCResolution", 0, CV_SMALL, getADCResolution, setADCResolution),
    reg("GainB", CV_SMALL, 0x2B, setGainB),
    reg("GainG1", CV_SMALL, 0x2C, setGainG1),
    reg("GainG2", CV_SMALL, 0x2D, setGainG2),
    reg("GainR", CV_SMALL, 0x2E, setGainR),
    function("SensorExposure", 0, CV_FLOAT, getSensorExposure, setSensorExposure),
    function("WOI", 0, CV_ARRAY, getWOI, setWOI),
    {nullptr, 0, 0, {0}, nullptr},
};

}  // namespace

// Returns the array itself, without a length: callers stop at the row whose name is nullptr.
CameraProperty *familyPropertyTable() { return table; }

}  // namespace camctl
