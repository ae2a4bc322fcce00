/*
 * Implements HidPort on top of a VirtualWheelBase instead of a HID library. open asks the wheel
 * base for a connection number and wraps it in a heap HidDeviceHandle that close frees. Reads and
 * writes pass that number through, and the wheel base refuses numbers from earlier attaches. Calls
 * other than data transfer are logged, and open handles and reads are counted for tests. A plain
 * read advances the optional VirtualClock on consecutive empty results, while readTimeout sleeps
 * on the wheel base's own clock until input is due.
 */
#include "simhidport.h"

#include "deviceids.h"
#include "virtualclock.h"
#include "virtualwheelbase.h"

#include <algorithm>

struct HidDeviceHandle
{
    // A handle that outlives a later attach keeps a number the wheel base no longer accepts.
    quint64 connection;
};

SimHidPort::SimHidPort(VirtualWheelBase &wheelBase, VirtualClock *clockToIdle)
    : device(wheelBase), idleClock(clockToIdle)
{
}

SimHidPort::~SimHidPort() = default;

int SimHidPort::init()
{
    callLog << QStringLiteral("init");
    return 0;
}

int SimHidPort::exit()
{
    callLog << QStringLiteral("exit");
    return 0;
}

HidDeviceHandle *SimHidPort::open(uint16_t vendorId, uint16_t productId)
{
    callLog << QStringLiteral("open ") + formatDeviceIds(vendorId, productId);
    if (!device.enumeratesAs(vendorId, productId) || device.accessDenied())
        return nullptr;
    // Counts only successful opens, so the count pairs with closes of non-null handles.
    ++handleCount;
    return new HidDeviceHandle{device.attachHandle()};
}

void SimHidPort::close(HidDeviceHandle *handle)
{
    callLog << QStringLiteral("close");
    if (!handle)
        return;
    device.detachHandle(handle->connection);
    --handleCount;
    delete handle;
}

int SimHidPort::setNonblocking(HidDeviceHandle *handle, int)
{
    return handle ? 0 : -1;
}

int SimHidPort::write(HidDeviceHandle *handle, const uint8_t *data, size_t length)
{
    // A write breaks a run of empty reads, so the next empty read after it costs no time.
    lastCallWasEmptyRead = false;
    if (!handle)
        return -1;
    return device.hostWrite(handle->connection, data, length);
}

int SimHidPort::read(HidDeviceHandle *handle, uint8_t *data, size_t length)
{
    ++readCount;
    if (!handle)
        return -1;
    const int result = device.hostRead(handle->connection, data, length);
    // Time moves only on the second and later empty read in a row: empty, then empty again,
    // advances 1 ms. A read that returns data or an error ends the run.
    if (result == 0 && lastCallWasEmptyRead && idleClock)
        idleClock->advance(1);
    lastCallWasEmptyRead = result == 0;
    return result;
}

std::vector<HidDeviceInfo> SimHidPort::enumerate(uint16_t vendorId, uint16_t productId)
{
    if (!device.enumeratesAs(vendorId, productId))
        return {};
    return {{"virtual:" + formatDeviceIds(vendorId, productId).toStdString(), vendorId, productId}};
}

int SimHidPort::readTimeout(HidDeviceHandle *handle, uint8_t *data, size_t length, int milliseconds)
{
    lastCallWasEmptyRead = false;
    ++readCount;
    if (!handle)
        return -1;
    Clock &clock = device.timeBase();
    // A negative time-out counts as 0, which means one read and its result.
    const qint64 deadline = clock.nowMs() + std::max(0, milliseconds);
    for (;;) {
        const int result = device.hostRead(handle->connection, data, length);
        const qint64 now = clock.nowMs();
        if (result != 0 || now >= deadline)
            return result;
        const qint64 due = device.nextInputDueMs();
        // Wakes at the next reply or joystick report, but at least 1 ms ahead so the loop always
        // progresses and never past the deadline. For example, with now 10, deadline 30 and input
        // due at 10, it wakes at 11; with nothing due, it wakes at 30.
        const qint64 wakeAt = due < 0 ? deadline : std::clamp(due, now + 1, deadline);
        clock.sleepMs(int(wakeAt - now));
    }
}

std::string SimHidPort::libraryVersion()
{
    return "none (virtual wheel base)";
}

std::string SimHidPort::usbString(HidDeviceHandle *handle, UsbString which)
{
    if (!handle)
        return {};
    const VirtualWheelBase::UsbStrings &strings = device.usbStrings;
    switch (which) {
    case UsbString::Manufacturer:
        return strings.manufacturer.toStdString();
    case UsbString::Product:
        return strings.product.toStdString();
    case UsbString::Serial:
        return strings.serial.toStdString();
    }
    return {};
}
