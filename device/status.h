#pragma once

// Status requests. On success the reply replaces deviceStatus (or
// bootloaderStatus); on failure the last copy stays and the connection is dropped.
bool askQuorvaneStatusNew();
bool askQuorvaneBootloaderStatusNew();
