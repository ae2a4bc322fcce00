/*
 * Turns a TrayFacts snapshot into the tray's state, its tooltip and its notices, with no widgets
 * involved. trayState ranks the conditions, and trayToolTip picks its middle line from that state.
 * trayNotices compares two snapshots and returns only the changes worth a message, each tagged
 * with a NoticeKind.
 */
#include "traystatus.h"

// The order decides. An update outranks everything, so a wheel base that drops away during an
// update shows Updating rather than NotConnected. An E-stop outranks a drive fault when both are
// set.
TrayState trayState(const TrayFacts &facts)
{
    if (facts.updating)
        return TrayState::Updating;
    if (!facts.connected)
        return TrayState::NotConnected;
    if (facts.estopPressed)
        return TrayState::EstopPressed;
    if (facts.driveFault)
        return TrayState::DriveFault;
    return facts.operational ? TrayState::Operational : TrayState::NotReady;
}

QString trayToolTip(const TrayFacts &facts)
{
    QStringList lines{QStringLiteral("Quorvane Configuration Tool")};
    // NotConnected returns early, so a disconnected tooltip has just two lines and no profile
    // line.
    switch (trayState(facts)) {
    case TrayState::NotConnected:
        lines << QStringLiteral("Wheel base not connected");
        return lines.join(QLatin1Char('\n'));
    case TrayState::EstopPressed:
    case TrayState::DriveFault:
        lines << facts.faultText.trimmed();
        break;
    case TrayState::Updating:
    case TrayState::NotReady:
    case TrayState::Operational:
        lines << facts.modeText.trimmed();
        break;
    }
    // The game is named only when auto-switch is on, the watcher reports its profile in force, and
    // that profile is the active one. For example, with Rally active for game X the line reads
    // "Profile: Rally (for X)".
    if (facts.activeProfile.isEmpty())
        lines << QStringLiteral("Profile: unknown");
    else if (facts.game.state == GameWatchStatus::InForce && facts.autoSwitch &&
             facts.game.profile == facts.activeProfile)
        lines << QStringLiteral("Profile: %1 (for %2)").arg(facts.activeProfile, facts.game.game);
    else
        lines << QStringLiteral("Profile: %1").arg(facts.activeProfile);
    return lines.join(QLatin1Char('\n'));
}

QVector<TrayNotice> trayNotices(const TrayFacts &before, const TrayFacts &now)
{
    QVector<TrayNotice> notices;
    // Both looks must be known, so the first look after start announces nothing.
    if (!before.known || !now.known)
        return notices;
    // An update takes the wheel base away and back on purpose.
    if (before.connected && !now.connected && !before.updating && !now.updating)
        notices << TrayNotice{NoticeKind::Connection, QStringLiteral("Wheel base lost"),
                              QStringLiteral("The Quorvane is no longer connected."), true};
    // A reconnect that lands during an update is not announced. The loss check above likewise
    // stays silent if either look was updating.
    if (!before.connected && now.connected && !now.updating)
        notices << TrayNotice{NoticeKind::Connection, QStringLiteral("Wheel base back"),
                              QStringLiteral("The Quorvane is connected again."), false};
    // The E-stop is announced on a press, and also on a reconnect with it already pressed, because
    // the earlier look counts only if it was connected.
    if (now.connected && now.estopPressed && !(before.connected && before.estopPressed))
        notices << TrayNotice{NoticeKind::Estop, QStringLiteral("E-Stop pressed"), now.faultText,
                              true};
    // A fault already announced is not announced again after a replug; a
    // new one (another fault word) is.
    if (now.connected && now.driveFault &&
        !(before.driveFault && before.driveFaultText == now.driveFaultText))
        notices << TrayNotice{NoticeKind::DriveFault, QStringLiteral("Drive fault"),
                              now.driveFaultText.trimmed(), true};
    const bool inForce = now.autoSwitch && now.game.state == GameWatchStatus::InForce;
    const bool wasInForce = before.autoSwitch && before.game.state == GameWatchStatus::InForce;
    // Announced when the in-force game state begins or changes. An identical state on both looks
    // stays silent.
    if (inForce && !(wasInForce && before.game == now.game))
        notices << TrayNotice{NoticeKind::GameProfile, QStringLiteral("Game profile"),
                              gameWatchStatusText(now.game, true, true), false};
    return notices;
}
