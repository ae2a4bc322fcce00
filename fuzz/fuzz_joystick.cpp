// The joystick input report as the live display reads it, frame by frame,
// and the texts made from it.

#include "devicelink.h"
#include "scriptedport.h"
#include "wheeldisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    if (size < 2)
        return 0;
    const uint16_t steeringRange = uint16_t(data[0] | data[1] << 8);
    ScriptedLink link(data + 2, size - 2);
    connected = openDevice();
    // One batch of reports per display frame; a failed read drops the
    // connection and the next frame opens it again, as the status loop would.
    while (link.port.releaseNextBatch()) {
        if (!deviceHandleOpen() && !openDevice())
            break;
        if (!readWheelInput())
            continue;
        wheelAngleText(wheelAngleDegrees(steeringRange, wheelInput.wheelPosition));
        buttonMaskText(wheelInput.buttons);
        for (uint16_t axis : wheelInput.axes)
            axisValueText(axis);
    }
    return 0;
}
