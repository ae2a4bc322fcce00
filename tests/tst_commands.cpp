#include "commands.h"
#include "simfixture.h"

#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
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
    std::function<bool()> send;
    uint8_t code;
    QByteArray payload; // bytes from 2 on; the rest of the report must be zero
};

const std::vector<CommandCase> &commandCases()
{
    static const QByteArray block = driveConfigBlock();
    static const std::vector<CommandCase> cases = {
        {"save to flash", saveSettingsToFlash, 4, {}},
        {"reload from flash", reloadSettingsFromFlash, 5, {}},
        {"release drive bus", [] { return sendCommand(Command::ReleaseDriveBus); }, 9, {}},
        {"regain drive bus", [] { return sendCommand(Command::RegainDriveBus); }, 10, {}},
        {"raw analog mode", [] { return sendCommand(Command::SetRawAnalogMode); }, 19, {}},
        {"calibrated analog mode", setCalibratedAnalogMode, 20, {}},
        {"unset temporary centering",
         [] { return sendCommand(Command::UnsetTemporaryCentering); },
         21,
         {}},
        {"drive config data, full block",
         [] {
             return transferDriveConfigData(
                 true, reinterpret_cast<const uint8_t *>(block.constData()), 56);
         },
         25, QByteArray("\x01\x38") + block},
        {"drive config data, len 0", [] { return transferDriveConfigData(false, nullptr, 0); }, 25,
         QByteArray("\x00\x00", 2)},
        {"drive config command", [] { return driveConfigCommand(0xBEEF); }, 26, "\xEF\xBE"},
        {"set settings not changed",
         [] { return sendCommand(Command::SetSettingsNotChanged); },
         27,
         {}},
        {"motor wizard 28", [] { return sendCommand(Command::MotorWizardStep28); }, 28, {}},
        {"motor wizard abort", [] { return sendCommand(Command::MotorWizardAbort); }, 29, {}},
        {"motor wizard 30", [] { return sendCommand(Command::MotorWizardStep30); }, 30, {}},
        {"motor wizard 31", [] { return sendCommand(Command::MotorWizardStep31); }, 31, {}},
        {"set wheel centre here", [] { return sendCommand(Command::SetWheelCenterHere); }, 32, {}},
        {"motor wizard 34", [] { return sendCommand(Command::MotorWizardStep34); }, 34, {}},
        {"motor wizard 36", [] { return sendCommand(Command::MotorWizardStep36); }, 36, {}},
        {"motor wizard 37", [] { return sendCommand(Command::MotorWizardStep37); }, 37, {}},
        {"activate profile", [] { return activateProfile(0x0102); }, 38, "\x02\x01"},
        {"set profile count", [] { return setProfileCount(3); }, 39, QByteArray("\x03\x00", 2)},
        {"set default profile", [] { return setDefaultProfile(2); }, 40, QByteArray("\x02\x00", 2)},
        {"reset FFB", [] { return sendCommand(Command::ResetFfbState); }, 41, {}},
        {"resume event logging", [] { return sendCommand(Command::ResumeEventLogging); }, 82, {}},
        {"event log verbosity", [] { return setEventLogVerbosity(2); }, 83,
         QByteArray("\x02\x00", 2)},
        {"start boot loader", [] { return sendCommand(Command::StartBootloader); }, 99, {}},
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
    for (size_t i = 0; i < commandCases().size(); ++i)
        QTest::newRow(commandCases()[i].name) << int(i);
}

void CommandsTest::framing()
{
    QFETCH(int, index);
    const CommandCase &command = commandCases()[size_t(index)];

    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    QVERIFY(command.send());
    QVERIFY(connected);

    OutputReport expected = {};
    expected[0] = 0x6B;
    expected[1] = command.code;
    std::copy(command.payload.begin(), command.payload.end(), expected.begin() + 2);
    QCOMPARE(sim.wheelBase.receivedReports().size(), size_t(1));
    const OutputReport &sent = sim.wheelBase.receivedReports()[0].bytes;
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sent.data()), int(sent.size())).toHex(' '),
             QByteArray(reinterpret_cast<const char *>(expected.data()), int(expected.size()))
                 .toHex(' '));
}

void CommandsTest::nothingIsSentWhileDisconnected()
{
    QFETCH(int, index);
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    connected = false;
    QVERIFY(!commandCases()[size_t(index)].send());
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
    QTimer timer;
    flashDelayTimer = &timer;
    QVERIFY(!connected);

    QVERIFY(!(save ? saveSettingsToFlash() : reloadSettingsFromFlash()));
    QVERIFY(flashBusy);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 3000);
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void CommandsTest::failingCalibratedModeWriteDropsTheConnection()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    sim.wheelBase.failWritesOfCode(20);

    LogCapture log;
    QVERIFY(!setCalibratedAnalogMode());
    QCOMPARE(log.count("calibrated analog mode set failed."), 1);
    QVERIFY(!connected);
    QVERIFY(!deviceHandleOpen());
    QCOMPARE(sim.port.calls(), QStringList({"close"})); // dropped, no hid_exit

    QVERIFY(!setCalibratedAnalogMode()); // later calls send nothing
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void CommandsTest::oversizedDataBlockIsRefused()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    const QByteArray block(57, 'x');
    QVERIFY(
        !transferDriveConfigData(true, reinterpret_cast<const uint8_t *>(block.constData()), 57));
    QVERIFY(sim.wheelBase.receivedReports().empty());
    QVERIFY(connected);
}

QTEST_GUILESS_MAIN(CommandsTest)
#include "tst_commands.moc"
