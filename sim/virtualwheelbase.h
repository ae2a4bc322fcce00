#pragma once

#include "clock.h"
#include "deviceids.h"
#include "protocol.h"
#include "settingsstore.h"
#include "versionnumber.h"
#include "wirerecords.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <vector>

// A model of the wheel base's firmware at the report level. It enumerates on
// the virtual USB bus, keeps the per-handle input queue the operating system
// would keep, answers requests from its own state and changes that state the
// way the device does. Every report it receives is recorded with its time, so
// tests can assert exactly what the tool sent. Faults are switched on by calls.
class VirtualWheelBase
{
public:
    enum class QueuePolicy
    {
        DropNewest, // Linux hidraw: a full queue throws the new report away
        DropOldest,
    };

    // What the firmware knows about itself; change it directly.
    struct Firmware
    {
        uint8_t fwMajor = 0;
        uint8_t fwMinor = 9;
        uint8_t fwBuild = 2;
        uint8_t hardwareRevision = 2;
        int16_t driveFwVersion = 1180;
        int32_t operatingMode = kOperationalMode;
        bool estopPressed = false;
        uint32_t driveFaults = 0;
        bool indexPointFound = true;
        uint16_t drcBytesReceived = 0;
        uint8_t driveFwUpdateProgress = 0;
        uint32_t busErrorCounter = 1;
        uint32_t effectsInMemory = 0;
        uint32_t effectsRecentlyChanged = 0;
        uint8_t eventLogVerbosity = 0;
        bool motorInitialized = true;
    };

    // The strings it enumerates with on USB.
    struct UsbStrings
    {
        QString manufacturer = QStringLiteral("Orvelin Devices");
        QString product = QStringLiteral("Quorvane (virtual wheel base)");
        QString serial = QStringLiteral("VIRTUAL-0001");
    };

    // What a person does with the wheel and the pedals.
    struct Inputs
    {
        uint16_t wheelPosition = 32767;
        // Raw converter value of every analog input, by pin code (0 unused).
        std::array<uint16_t, 14> pins = {};
        uint32_t buttons = 0;
    };

    static constexpr int kEventRingSize = 1000;
    struct EventRing
    {
        std::array<uint16_t, kEventRingSize> codes = {};
        std::array<int32_t, kEventRingSize> parameters = {};
        int headIndex = kEventRingSize - 1; // the newest entry
    };

    struct ReceivedReport
    {
        qint64 timeMs;
        OutputReport bytes;
        uint8_t reportId() const { return bytes[0]; }
        uint8_t code() const { return bytes[1]; }
    };

    explicit VirtualWheelBase(Clock &clock, const DeviceIds &ids = DeviceIds());

    Firmware firmware;
    UsbStrings usbStrings;
    Inputs inputs;
    SettingsStore settings;
    EventRing events;
    bool analogRawMode = false;
    // How far the centre was moved by "set wheel centre here", in raw wheel
    // units; the firmware forgets it at power-down, as this object ends.
    int centreShift = 0;

    // Logs an event unless logging is paused or the level is above the verbosity.
    void logEvent(uint16_t code, int32_t parameter = 0, int level = 0);
    // Changes the operating mode and logs the state the firmware enters.
    void setOperatingMode(int32_t mode);
    void pressEstop(bool pressed);
    // The game creates and drops effects; creations are logged at verbosity 1.
    void setEffects(uint32_t inMemory, uint32_t recentlyChanged);
    // Keeps the flash copy in a file from now on: starts from what the file
    // holds (factory settings and a warning when it holds nothing usable)
    // and writes it on every save.
    void keepFlashIn(const QString &path);

    // The seven axis values of the joystick report for the inputs as they are now.
    std::array<uint16_t, kAnalogAxisCount> axisValues() const;

    // --- motor set-up (motorsetup.cpp) -------------------------------------
    // The set-up the motor wizard walks the firmware through: configuration
    // mode, the drive configuration, initialisation, the encoder index, the
    // centre and the save.
    struct Motor
    {
        enum class Stage
        {
            Idle,         // no set-up running
            Configuring,  // after 36: hardware settings reset, waiting for a configuration
            Initialising, // after 28, or a hardware block while configuring
            Initialised,  // mode 23: the drive holds until the wizard goes on (29)
            Released,     // initialised and released; 37 completes the set-up
        };
        Stage stage = Stage::Idle;
        bool setupPending = false;       // mode 9 until a set-up completes
        bool failInitialisation = false; // while set, initialisation never completes
        int initialisationMs = 8000;
        qint64 initialisationStartedMs = -1;
        QByteArray drcReceived;        // the drive configuration bytes taken so far
        QByteArray driveConfiguration; // the last one the drive applied
        bool drcError = false;         // the announced length did not match what came
        bool indexSearching = false;   // watching for the wheel to pass the encoder index
        bool indexSide = false;        // which side of the index the wheel was last seen on
        int centrePosition = -1;       // wheel position the wizard made the centre; -1: none
    };
    Motor motor;
    // The wheel position at which the encoder's index mark passes, about a
    // sixth of the way from the middle to the right end.
    static constexpr uint16_t kEncoderIndexPosition = 32767 + 8000;

    // On: the wheel base forgets its motor configuration, in flash too, as
    // one fresh from assembly, and waits in mode 9. Off: configured again.
    void setNeedsMotorSetup(bool needed);
    bool needsMotorSetup() const { return motor.setupPending; }
    // A person turns the wheel (the encoder sees every position on the way).
    void turnWheelTo(uint16_t position);
    // Brings initialisation and the index search up to the clock.
    void updateMotor();

    // --- the USB side, used by SimHidPort -----------------------------------
    bool enumeratesAs(uint16_t vendorId, uint16_t productId);
    // A handle was opened: the host gets a fresh input queue. Returns its id.
    quint64 attachHandle();
    void detachHandle(quint64 handle);
    // As hid_write / hid_read: -1 for a handle that is gone or a failed write.
    int hostWrite(quint64 handle, const uint8_t *data, size_t length);
    int hostRead(quint64 handle, uint8_t *data, size_t length);
    // When the next report reaches the host's queue, in clock milliseconds;
    // -1 when none is on its way. For a host that waits for input.
    qint64 nextInputDueMs();
    Clock &timeBase() const { return clock; }

    // --- plugging ------------------------------------------------------------
    void unplug();
    // A power cycle: after reenumerateDelayMs the application runs, or the
    // boot loader when an update left no whole program in flash.
    void replug();
    bool pluggedIn() const { return plugged; }
    bool inBootloader() const { return bootloaderRunning; }
    // Re-enumeration (start boot loader, start application) takes this long.
    int reenumerateDelayMs = 1500;

    // --- the joystick stream -------------------------------------------------
    void setJoystickRateHz(int hz); // 0 stops the stream
    int joystickRateHz() const { return streamRateHz; }
    void setQueuePolicy(QueuePolicy policy) { queuePolicy = policy; }
    // The wheel position as a function of time, for tests that need a moving wheel.
    void setWheelMotion(std::function<uint16_t(qint64 ms)> motion)
    {
        wheelMotion = std::move(motion);
    }
    // Reports waiting in the host's input queue now.
    size_t queuedReports();
    // Joystick reports the firmware sent since it was made, and of those the
    // ones lost on the bus (USB trouble) and in the host's full queue.
    quint64 joystickReportsSent() const { return reportsSent; }
    quint64 joystickReportsLostOnBus() const { return reportsLostOnBus; }
    quint64 joystickReportsLostInQueue() const { return reportsLostInQueue; }

    // USB trouble, as on a busy hub or a poor cable: now and then the stream
    // stalls (the firmware sends nothing) or a burst of reports is lost on
    // the way. The same moments every run.
    enum class UsbTrouble
    {
        None,
        Stalled,
        Lost
    };
    void setUsbTrouble(bool on) { usbTroubleOn = on; }
    bool usbTrouble() const { return usbTroubleOn; }
    // What the trouble does to a report sent at this clock millisecond: in
    // each second, at a place of its own, a stall of 11 to 40 ms half the
    // time, and a burst of 2 to 9 ms of lost reports half the time.
    static UsbTrouble usbTroubleAt(qint64 ms);

    // --- faults --------------------------------------------------------------
    void setAnswering(bool answers) { answering = answers; }       // no answer at all
    bool isAnswering() const { return answering; }                 // as set above
    void setReplyLatencyMs(int ms) { replyLatencyMs = ms; }        // late answer
    void answerNextWithStaleReply() { staleAnswerPending = true; } // the previous reply again
    // The reply after `repliesToSkip` more replies carries a wrong reply code.
    void corruptReplyCode(int repliesToSkip = 0)
    {
        corruptReplyAt.push_back(repliesSent + repliesToSkip);
    }
    void setWritesFail(bool fail) { writesFail = fail; }
    // Listed on USB but the host may not open it, as without a udev rule on
    // Linux. A handle that is already open keeps working.
    void setAccessDenied(bool denied) { accessIsDenied = denied; }
    bool accessDenied() const { return accessIsDenied; }
    void failWritesOfCode(int code) { failingCode = code; } // -1: none
    // Raw bytes laid over the status reply at an offset, whatever the state says.
    void overrideStatusBytes(int offset, const QByteArray &bytes)
    {
        statusOverrides[offset] = bytes;
    }
    void clearStatusOverrides() { statusOverrides.clear(); }
    // Event pages report this head index, whatever the ring says (-1: the ring's).
    void forceEventHeadIndex(int index) { forcedEventHead = index; }
    // Called once a report from the host has acted and when the cable is
    // pulled or plugged in: what the model shows may have changed. The demo's
    // control window follows the model by it.
    void setOnChange(std::function<void()> hook) { onChange = std::move(hook); }
    // Called for every report received, after it is recorded and before it acts.
    void setOnReportReceived(std::function<void(const ReceivedReport &)> hook)
    {
        onReport = std::move(hook);
    }

    // --- the boot loader (bootloader.cpp) --------------------------------------
    enum class BootloaderFault
    {
        None,
        NeverAppears,       // after command 99 the device stays away
        AppearsLate,        // the boot loader enumerates only after kLateBootloaderMs
        WrongChecksum,      // reports a checksum other than that of what it took
        NoChecksum,         // never finishes its check: the checksum stays 0
        UnplugDuringUpload, // the cable comes out after kFaultAfterChunks chunks
        ChunkWriteFails,    // chunk writes fail after kFaultAfterChunks chunks
    };
    static constexpr int kLateBootloaderMs = 40000;
    static constexpr int kFaultAfterChunks = 20;
    static constexpr int kEraseMs = 10000;        // chunks sent earlier are lost
    static constexpr int kChecksumReadyMs = 4000; // after the verify report
    void setBootloaderFault(BootloaderFault fault) { bootloaderFault = fault; }
    // A newly flashed firmware starts with the safe profile alone and the
    // factory analog settings, as an update that resets the settings would.
    bool updateClearsSettings = false;
    BootloaderFault currentBootloaderFault() const { return bootloaderFault; }
    // The bytes taken since the last first chunk.
    const QByteArray &receivedImage() const { return bootloaderImage; }
    FirmwareVersion firmwareVersion() const;
    // What the firmware reports as its version from now on; kept in the
    // program file when there is one.
    void setFirmwareVersion(const FirmwareVersion &version);
    // Keeps the installed firmware's version in a file, so the demo starts
    // with what was last flashed or set: reads it now, writes it on change.
    void keepProgramIn(const QString &path);
    // The program file that goes with a flash file: beside it, suffix ".program".
    static QString programFileFor(const QString &flashPath);
    // An image made for the virtual wheel base: after an update it runs `version`.
    static QByteArray firmwareImage(const FirmwareVersion &version);
    // The version such an image carries; false for any other bytes.
    static bool firmwareImageVersion(const QByteArray &image, FirmwareVersion &version);

    // --- what the tool sent --------------------------------------------------
    const std::vector<ReceivedReport> &receivedReports() const { return received; }
    std::vector<ReceivedReport> receivedWithCode(uint8_t code) const;
    void clearReceivedReports() { received.clear(); }

    // The status reply as the firmware would build it now.
    DeviceStatus currentStatus() const;
    int32_t reportedOperatingMode() const;

private:
    struct InputReport
    {
        std::array<uint8_t, kReplyReportSize> bytes = {};
        size_t length = 0;
    };
    // The host's input queue, as deep as the OS keeps it and allocated with
    // the wheel base: a thousand reports a second pass through it.
    class InputQueue
    {
    public:
        bool empty() const { return count == 0; }
        size_t size() const { return count; }
        const InputReport &front() const { return reports[head]; }
        void pop_front()
        {
            head = (head + 1) % reports.size();
            --count;
        }
        void push_back(const InputReport &report)
        {
            reports[(head + count) % reports.size()] = report;
            ++count;
        }
        void clear() { head = count = 0; }

    private:
        std::array<InputReport, kInputQueueDepth> reports;
        size_t head = 0;
        size_t count = 0;
    };
    struct PendingReply
    {
        qint64 dueMs;
        InputReport report;
    };

    void settle();
    void advanceQueueTo(qint64 nowMs);
    void emitJoystickReportsUpTo(qint64 untilUs);
    void enqueue(const InputReport &report);
    bool queueFull() const { return int(inputQueue.size()) >= kInputQueueDepth; }
    InputReport joystickReport(qint64 atMs,
                               const std::array<uint16_t, kAnalogAxisCount> &axes) const;
    void sendReply(const uint8_t *bytes, size_t length);
    void reenumerate(bool asBootloader);

    void handleOperatingCommand(const OutputReport &report);
    void handleBootloaderCommand(const OutputReport &report);
    void replyWithStatus();
    void replyWithBootloaderStatus();
    void enterBootloader();
    void clearBootloaderSession();
    void clearSettingsForNewFirmware();
    bool bootloaderRefuses(const uint8_t *data, size_t length) const;
    void replyWithPayload(uint8_t replyCode, const void *payload, size_t size);
    void replyWithEventPage(uint16_t first);
    void logCommand(const OutputReport &report);
    void handleMotorSetupCommand(const OutputReport &report);
    void applyPowerUpMotorState();
    void enterConfigurationMode();
    void startInitialisation();
    void noteWheelPosition(uint16_t position);
    void keepFlashFileUpToDate();

    Clock &clock;
    DeviceIds ids;

    bool plugged = true;
    bool bootloaderRunning = false;
    qint64 reappearAtMs = -1; // re-enumerating until then
    bool reappearAsBootloader = false;

    quint64 currentHandle = 0; // 0: no handle open
    quint64 nextHandle = 1;
    InputQueue inputQueue;
    std::deque<PendingReply> pendingReplies;
    QueuePolicy queuePolicy = QueuePolicy::DropNewest;

    int streamRateHz = 1000;
    qint64 streamOriginUs = 0;
    qint64 streamEmitted = 0;
    std::function<uint16_t(qint64)> wheelMotion;
    bool usbTroubleOn = false;
    quint64 reportsSent = 0;
    quint64 reportsLostOnBus = 0;
    quint64 reportsLostInQueue = 0;

    QString flashFilePath;
    qint64 flashBusyUntilMs = -1;
    qint64 loggingPausedUntilMs = -1; // an event log download is running
    int forcedEventHead = -1;
    // The boot loader's session, from command 99 on.
    BootloaderFault bootloaderFault = BootloaderFault::None;
    QString programFilePath;
    bool programIntact = true; // program flash holds a whole, verified application
    qint64 erasedAtMs = -1;    // -1: not erased in this session
    QByteArray bootloaderImage;
    int chunksTaken = 0;
    qint64 checksumReadyAtMs = -1; // -1: no verify yet
    uint32_t computedChecksum = 0;

    bool answering = true;
    int replyLatencyMs = 0;
    bool staleAnswerPending = false;
    std::vector<qint64> corruptReplyAt;
    qint64 repliesSent = 0;
    InputReport lastReply;
    bool writesFail = false;
    bool accessIsDenied = false;
    int failingCode = -1;
    std::map<int, QByteArray> statusOverrides;
    std::function<void(const ReceivedReport &)> onReport;
    std::function<void()> onChange;

    std::vector<ReceivedReport> received;
};
