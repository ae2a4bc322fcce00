#pragma once

// The hardware and analog blocks. Reads replace the tool's copies (see
// devicedata.h); writes send the working copies. No reply to a write.

// Replaces lastReceivedHardwareSettings with every valid reply, and
// hardwareSettings only when the block says the motor is set up (indexing
// mode 1 or 2); otherwise returns false and keeps the connection.
bool getHardwareData();
bool setHardwareData();

bool getAnalogData();
bool setAnalogData();
