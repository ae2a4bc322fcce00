/*
 * Checks the exact output report of each fire-and-forget command sent through DeviceLink to the
 * simulated wheel base. It also checks what each command does when it cannot be sent.
 * commandCases() is one table that drives both framing and nothingIsSentWhileDisconnected. Each
 * entry holds a sender, the code byte and the payload. framing builds the expected report as 0x6B,
 * then the code, then the payload, with zeros after it. The remaining tests cover the flash-busy
 * pause of save and reload, a failed write dropping the connection, and an oversized data block.
 */
#include "commands.h"
#include "motorsetup.h"
#include "simfixture.h"

#include <QtTest>
#include <functional>

namespace {
// Builds kMaxFlagDataLength bytes counting up from 0xA0, so a shifted or reordered byte shows up
// in the hex diff. The full-block case sends 56 bytes and expects the whole block back, so the two
// lengths must match.
QByteArray driveConfigBlock()
{
    QByteArray block;
    for (int i = 0; i < int(kMaxFlagDataLength); ++i)
        block.append(char(0xA0 + i));
    return block;
}

struct CommandCase
{
    const char *name;
    // Returns whether the command was sent.
    std::function<bool(DeviceLink &)> send;
    // Expected byte at index 1 of the report.
    uint8_t code;
    QByteArray payload; // bytes from 2 on; the rest of the report must be zero
};

const std::vector<CommandCase> &commandCases()
{
    // The table and the block are static and built once. The full-block lambda reads the static
    // block without capturing it.
    static const QByteArray block = driveConfigBlock();
    static const std::vector<CommandCase> cases = {
        {"save to flash", saveSettingsToFlash, 4, {}},
        {"reload from flash", reloadSettingsFromFlash, 5, {}},
        {"release drive bus",
         [](DeviceLink &link) { return sendCommand(link, Command::ReleaseDriveBus); },
         9,
         {}},
        {"regain drive bus",
         [](DeviceLink &link) { return sendCommand(link, Command::RegainDriveBus); },
         10,
         {}},
        {"raw analog mode",
         [](DeviceLink &link) { return sendCommand(link, Command::SetRawAnalogMode); },
         19,
         {}},
        {"calibrated analog mode", setCalibratedAnalogMode, 20, {}},
        {"unset temporary centering",
         [](DeviceLink &link) { return sendCommand(link, Command::UnsetTemporaryCentering); },
         21,
         {}},
        {"drive config data, full block",
         [](DeviceLink &link) {
             return transferDriveConfigData(
                 link, true, reinterpret_cast<const uint8_t *>(block.constData()), 56);
         },
         25, QByteArray("\x01\x38") + block},
        {"drive config data, len 0",
         [](DeviceLink &link) { return transferDriveConfigData(link, false, nullptr, 0); }, 25,
         QByteArray("\x00\x00", 2)},
        {"drive config command", [](DeviceLink &link) { return driveConfigCommand(link, 0xBEEF); },
         26, "\xEF\xBE"},
        {"set settings not changed",
         [](DeviceLink &link) { return sendCommand(link, Command::SetSettingsNotChanged); },
         27,
         {}},
        {"initialize drive", initializeDrive, 28, {}},
        {"abort motor wizard", abortMotorWizard, 29, {}},
        {"restart drive", restartDrive, 30, {}},
        {"unset initial config done", unsetInitialConfigDone, 31, {}},
        {"set wheel centre here",
         [](DeviceLink &link) { return sendCommand(link, Command::SetWheelCenterHere); },
         32,
         {}},
        {"set initial config done", setInitialConfigDone, 34, {}},
        {"set temporary centering mode", setTemporaryCenteringMode, 36, {}},
        {"read drive config to current profile", readDriveConfigToCurrentProfile, 37, {}},
        {"activate profile", [](DeviceLink &link) { return activateProfile(link, 0x0102); }, 38,
         "\x02\x01"},
        {"set profile count", [](DeviceLink &link) { return setProfileCount(link, 3); }, 39,
         QByteArray("\x03\x00", 2)},
        {"set default profile", [](DeviceLink &link) { return setDefaultProfile(link, 2); }, 40,
         QByteArray("\x02\x00", 2)},
        {"reset FFB",
         [](DeviceLink &link) { return sendCommand(link, Command::ResetFfbState); },
         41,
         {}},
        {"resume event logging",
         [](DeviceLink &link) { return sendCommand(link, Command::ResumeEventLogging); },
         82,
         {}},
        {"event log verbosity", [](DeviceLink &link) { return setEventLogVerbosity(link, 2); }, 83,
         QByteArray("\x02\x00", 2)},
        {"start boot loader",
         [](DeviceLink &link) { return sendCommand(link, Command::StartBootloader); },
         99,
         {}},
    };
    return cases;
}
} // namespace

// Every fire-and-forget command: its exact bytes, and what happens when it
// cannot be sent.
class CommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void nothingIsSentWhileDisconnected_data() { framing_data(); }
    void nothingIsSentWhileDisconnected();
    void saveAndReloadHoldOffPollingEvenWhenDisconnected_data();
    void saveAndReloadHoldOffPollingEvenWhenDisconnected();
    void failingCalibratedModeWriteDropsTheConnection();
    void oversizedDataBlockIsRefused();
};

void CommandsTest::framing_data()
{
    QTest::addColumn<int>("index");
    // Each row carries the case's index, and the case's name labels the row.
    for (size_t i = 0; i < commandCases().size(); ++i)
        QTest::newRow(commandCases()[i].name) << int(i);
}

void CommandsTest::framing()
{
    QFETCH(int, index);
    const CommandCase &command = commandCases()[size_t(index)];

    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    QVERIFY(command.send(sim.link));
    // A successful send leaves the link connected.
    QVERIFY(sim.link.connected);

    OutputReport expected = {};
    expected[0] = 0x6B;
    expected[1] = command.code;
    // Payload bytes go from index 2 on. The rest stays zero because expected was value-initialised
    // with = {}.
    std::copy(command.payload.begin(), command.payload.end(), expected.begin() + 2);
    // Each command sends exactly one report.
    QCOMPARE(sim.wheelBase.receivedReports().size(), size_t(1));
    const OutputReport &sent = sim.wheelBase.receivedReports()[0].bytes;
    // The reports are compared as spaced hex strings, so a failure shows the differing bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sent.data()), int(sent.size())).toHex(' '),
             QByteArray(reinterpret_cast<const char *>(expected.data()), int(expected.size()))
                 .toHex(' '));
}

void CommandsTest::nothingIsSentWhileDisconnected()
{
    QFETCH(int, index);
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    // Clearing connected without closing the device makes every sender return false and write
    // nothing.
    sim.link.connected = false;
    QVERIFY(!commandCases()[size_t(index)].send(sim.link));
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void CommandsTest::saveAndReloadHoldOffPollingEvenWhenDisconnected_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("reload") << false;
}

void CommandsTest::saveAndReloadHoldOffPollingEvenWhenDisconnected()
{
    QFETCH(bool, save);
    SimulatedDevice sim;
    // The link is never opened here, so only the pause bookkeeping runs.
    QSignalSpy pauses(&sim.link, &DeviceLink::flashBusyChanged);
    QVERIFY(!sim.link.connected);

    // Save and reload return false while disconnected, yet they still start the flash-busy pause.
    QVERIFY(!(save ? saveSettingsToFlash(sim.link) : reloadSettingsFromFlash(sim.link)));
    QVERIFY(sim.link.flashBusy());
    // Every save or reload starts the pause over, also while one runs.
    QVERIFY(!(save ? saveSettingsToFlash(sim.link) : reloadSettingsFromFlash(sim.link)));
    // Two signals arrive and the second is true again, so restarting the pause emits even though
    // the link was already busy.
    QCOMPARE(pauses.count(), 2);
    QCOMPARE(pauses.at(1).at(0).toBool(), true);
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void CommandsTest::failingCalibratedModeWriteDropsTheConnection()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    // Code 20 is the calibrated analog mode command, whose writes now fail.
    sim.wheelBase.failWritesOfCode(20);

    LogCapture log;
    QVERIFY(!setCalibratedAnalogMode(sim.link));
    QCOMPARE(log.count("calibrated analog mode set failed."), 1);
    QVERIFY(!sim.link.connected);
    QVERIFY(!sim.link.deviceHandleOpen());
    QCOMPARE(sim.port.calls(), QStringList({"close"})); // dropped, no hid_exit

    // The link is now disconnected, so the repeat call sends nothing and fails.
    QVERIFY(!setCalibratedAnalogMode(sim.link)); // later calls send nothing
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void CommandsTest::oversizedDataBlockIsRefused()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    // 57 bytes is one past the 56 the full-block case sends. The oversized block is refused before
    // any report is written, and unlike a failed write it leaves the link connected.
    const QByteArray block(57, 'x');
    QVERIFY(!transferDriveConfigData(sim.link, true,
                                     reinterpret_cast<const uint8_t *>(block.constData()), 57));
    QVERIFY(sim.wheelBase.receivedReports().empty());
    QVERIFY(sim.link.connected);
}

QTEST_GUILESS_MAIN(CommandsTest)
#include "tst_commands.moc"
