#pragma once

#include <QTemporaryFile>
#include <memory>

class VirtualWheelBase;

// The image the demo's update flashes: the virtual wheel base's own, one
// build newer than what it runs, in a temporary file removed with the
// object. None when it cannot be written.
std::unique_ptr<QTemporaryFile> writeDemoUpdateImage(const VirtualWheelBase &wheelBase);
