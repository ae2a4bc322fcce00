#pragma once

#include "versionnumber.h"

#include <QTemporaryFile>
#include <memory>

class VirtualWheelBase;

// The version of the demo's image: one build newer than what the virtual
// wheel base runs, or the shipped version (the VERSION file) when that is
// newer still, so an update always ends the compulsory one.
FirmwareVersion demoImageVersion(const FirmwareVersion &running, const FirmwareVersion &shipped);

// The image the demo's update flashes: the virtual wheel base's own, of
// demoImageVersion(), in a temporary file removed with the object. None when
// it cannot be written.
std::unique_ptr<QTemporaryFile> writeDemoUpdateImage(const VirtualWheelBase &wheelBase,
                                                     const FirmwareVersion &shipped);
