// The 1024-family property table. Enumeration follows the row order, so the
// order is part of the interface; hidden rows are reached by name only.
#include "header.h"
#include "properties.h"
#include "property_rows.h"
#include "property_handlers.h"

namespace camctl {
namespace {

// The text the CameraClass row reports as a constant string.
constexpr char kCameraClass[] = "QS_Devoduz1";
using namespace rows;

// Rows have no setter where nullptr is given, which makes them read-only. The NV_ voltages are
// stored words, either at fixed EEPROM addresses or at offsets 0, 2 and 12 from the configuration
// base. The others are live register pairs starting at 48, 50 and 60. Both offset voltages, stored
// and live, go to DAC channel 5, and the stored low one goes through setOffsetLowVoltage.
// Base-relative rows fail with the configBase error when the base is unknown. The empty
// CameraProperty{} row ends the table and must stay last.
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
    function("NumberOfLUTs", 0, CV_SMALL, getNumberOfLUTs, nullptr),
    reg("LinePause", CV_SMALL, 32, setLinePause),
    function("AddrPreload", H, CV_SMALL, getAddrPreload, setAddrPreload),
    function("NV_IVoltageOffsetL", H, CV_INT16, getBaseVoltage<0>, setOffsetLowVoltage),
    function("NV_IVoltageOffsetH", H, CV_INT16, getBaseVoltage<2>, setBaseVoltage<2, 5>),
    function("NV_IVoltageSkim", H, CV_INT16, getBaseVoltage<12>, setBaseVoltage<12, 3>),
    function("NV_IVoltageVB1", H, CV_INT16, getStoredVoltage<21>, setStoredVoltage<21, 0>),
    function("NV_IVoltageVB2", H, CV_INT16, getStoredVoltage<25>, setStoredVoltage<25, 1>),
    function("NV_IVoltageVB3", H, CV_INT16, getStoredVoltage<29>, setStoredVoltage<29, 2>),
    function("NV_IVoltageCh6", H, CV_INT16, getStoredVoltage<45>, setStoredVoltage<45, 6>),
    function("NV_IVoltageCh7", H, CV_INT16, getStoredVoltage<49>, setStoredVoltage<49, 7>),
    function("NV_ADCOffsets", H, CV_ARRAY, getADCOffsets, setADCOffsets),
    function("IVoltageOffsetL", 0, CV_INT16, getRegisterVoltage<48>, setRegisterVoltage<48, 5>),
    function("IVoltageOffsetH", 0, CV_INT16, getRegisterVoltage<50>, setRegisterVoltage<50, 5>),
    function("IVoltageSkim", 0, CV_INT16, getRegisterVoltage<60>, setRegisterVoltage<60, 3>),
    function("LineHopping", 0, CV_SMALL, getLineHopping, setLineHopping),
    function("Comp", 0, CV_FLOAT, getComp, nullptr),
    function("WOI", 0, CV_ARRAY, getWOI, setWOI),
    function("NumberOfWOIMasks", 0, CV_SMALL, getNumberOfWOIMasks, nullptr),
    function("MROI", 0, CV_SMALL, getMROI, setMROI),
    function("TriggerMode", 0, CV_SMALL, getTriggerMode, setTriggerMode),
    function("DigitalGain", 0, CV_SMALL, getDigitalGain, setDigitalGain),
    function("ActiveLUT", 0, CV_SMALL, getActiveLUT, setActiveLUT),
    CameraProperty{},
};

}  // namespace

// Returns the same static array on every call, not a copy, so any change made through the pointer
// is seen by every later caller.
CameraProperty *familyPropertyTable() { return table; }

}  // namespace camctl
