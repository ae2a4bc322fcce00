#pragma once

#include <cstddef>
#include <cstdint>

class DeviceLink;

// Reports to the boot loader (report id 0x7B), for a device opened in
// firmware-update mode. None awaits a reply; the boot loader's status request
// is askQuorvaneBootloaderStatusNew (status.h). A failed write closes the
// connection.

bool bootloaderUnlockAndErase(DeviceLink &link);
// 1 to 55 data bytes; `first` starts a new image.
bool bootloaderSendChunk(DeviceLink &link, bool first, const uint8_t *data, size_t length);
bool bootloaderVerify(DeviceLink &link, uint32_t checksum, uint32_t length);
bool bootloaderStartApplication(DeviceLink &link);
