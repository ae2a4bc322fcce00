// The joystick input report as the live display reads it, frame by frame,
// and the texts made from it.

#include "devicelink.h"
#include "profilefields.h"
#include "scriptedport.h"
#include "wheeldisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    if (size < 2)
        return 0;
    const uint16_t steeringRange = uint16_t(data[0] | data[1] << 8);
    ScriptedLink scripted(data + 2, size - 2);
    DeviceLink &link = scripted.link;
    link.connected = link.openDevice();
    // One batch of reports per display frame; a failed read drops the
    // connection and the next frame opens it again, as the status loop would.
    while (scripted.port.releaseNextBatch()) {
        if (!link.deviceHandleOpen() && !link.openDevice())
            break;
        if (!link.readWheelInput())
            continue;
        const WheelInputReport &input = link.wheelInput;
        wheelAngleText(wheelAngleDegrees(steeringRange, input.wheelPosition));
        buttonMaskText(input.buttons);
        // By index: a reference to the packed record's array may be misaligned.
        for (int axis = 0; axis < kAnalogAxisCount; ++axis)
            axisValueText(input.axes[axis]);
    }
    return 0;
}
