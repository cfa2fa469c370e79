// The exposure and frame times as kvctl properties: "ExposureTime" and
// "FrameTime", in seconds. The camera libraries keep them out of their property
// tables and offer kvReadExposureTime/kvSetExposureTime and
// kvReadFrameTime/kvSetFrameTime instead; these rows reach those functions, so
// that get, set, info and settings files treat the times like any property.
#pragma once

#include "camctl.h"

#include <span>
#include <string>

namespace kvctl {

// How the open camera's family keeps its times. 1024 family (the default): the
// exposure and the frame time have registers of their own and both are set.
// 640 family: the frame time follows from the exposure and the readout, so it
// is only read, and the exposure is the table's SensorExposure, so
// ExposureTime is reached by name only (it stays out of info and settings
// files, where SensorExposure carries it).
void useFamily640Timing(bool family640);

// The rows, FrameTime before ExposureTime: a frame set first leaves room for
// the exposure that follows.
std::span<const CameraProperty> timingRows();

// The timing row whose name matches without regard to case, or null.
const CameraProperty *findTimingRow(const std::string &name);

bool isTimingRow(const CameraProperty *row);

// Why a timing row cannot be set on this family, or null.
const char *whyTimingReadOnly(const CameraProperty *row);

// The name of the table row after which the times come in info and settings
// files: the window, since the readout delay that limits them follows from it.
inline constexpr const char *kTimingAfterRow = "WOI";

}  // namespace kvctl
