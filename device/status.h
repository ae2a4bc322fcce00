#pragma once

class DeviceLink;

// Status requests. On success the reply replaces the link's deviceStatus (or
// bootloaderStatus); on failure the last copy stays and the connection is dropped.
bool askQuorvaneStatusNew(DeviceLink &link);
bool askQuorvaneBootloaderStatusNew(DeviceLink &link);
