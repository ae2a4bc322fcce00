/*
 * Builds the demo's firmware group box and keeps it and the virtual wheel base in step both ways.
 * Editing a version box writes the whole three-part version to the model; the fault list sets the
 * boot loader fault and the checkbox sets updateClearsSettings. refresh copies the model back into
 * the controls with their signals blocked, so showing a value never writes it back.
 */
#include "firmwarepanel.h"

#include "virtualwheelbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {
using Fault = VirtualWheelBase::BootloaderFault;

struct FaultName
{
    Fault fault;
    const char *name;
};
// Each entry pairs a fault with the name shown for it. The combo box stores the fault as int item
// data, which the change handler and refresh's findData both go through.
const FaultName kFaults[] = {
    {Fault::None, "None"},
    {Fault::NeverAppears, "Never appears in update mode"},
    {Fault::AppearsLate, "Appears only after 40 s"},
    {Fault::WrongChecksum, "Reports a wrong checksum"},
    {Fault::NoChecksum, "Reports no checksum"},
    {Fault::UnplugDuringUpload, "Unplugged during the upload"},
    {Fault::ChunkWriteFails, "A chunk write fails"},
};

QSpinBox *versionBox(const QString &objectName)
{
    auto *box = new QSpinBox;
    box->setObjectName(objectName);
    // 0 to 255 matches the uint8_t each value is cast to in setVersionFromBoxes.
    box->setRange(0, 255);
    return box;
}
} // namespace

SimFirmwarePanel::SimFirmwarePanel(VirtualWheelBase &base, QWidget *parent)
    : QGroupBox(tr("Firmware"), parent), wheelBase(base),
      majorSpinBox(versionBox(QStringLiteral("firmwareMajorSpinBox"))),
      minorSpinBox(versionBox(QStringLiteral("firmwareMinorSpinBox"))),
      buildSpinBox(versionBox(QStringLiteral("firmwareBuildSpinBox"))),
      faultComboBox(new QComboBox),
      clearsSettingsCheckBox(new QCheckBox(tr("A new firmware starts with one profile")))
{
    setObjectName(QStringLiteral("firmwarePanel"));
    for (QSpinBox *box : {majorSpinBox, minorSpinBox, buildSpinBox}) {
        box->setToolTip(tr("The firmware version the wheel base reports; kept for the next "
                           "start, when the tool checks it"));
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &SimFirmwarePanel::setVersionFromBoxes);
    }
    faultComboBox->setObjectName(QStringLiteral("bootloaderFaultComboBox"));
    for (const FaultName &fault : kFaults)
        faultComboBox->addItem(tr(fault.name), int(fault.fault));
    connect(faultComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                // An index of -1 comes when the list has no current item; it sets no fault.
                if (index >= 0)
                    this->wheelBase.setBootloaderFault(
                        Fault(faultComboBox->itemData(index).toInt()));
            });

    clearsSettingsCheckBox->setObjectName(QStringLiteral("clearsSettingsCheckBox"));
    clearsSettingsCheckBox->setToolTip(
        tr("The next update resets the profiles and analog settings, so the tool offers to "
           "restore them from the backup it took"));
    connect(clearsSettingsCheckBox, &QCheckBox::toggled, this,
            [this](bool clears) { this->wheelBase.updateClearsSettings = clears; });

    auto *version = new QHBoxLayout;
    version->addWidget(majorSpinBox);
    version->addWidget(new QLabel(QStringLiteral(".")));
    version->addWidget(minorSpinBox);
    version->addWidget(new QLabel(QStringLiteral(".")));
    version->addWidget(buildSpinBox);
    version->addStretch();

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Version")), 0, 0);
    grid->addLayout(version, 0, 1);
    grid->addWidget(new QLabel(tr("Boot loader fault")), 1, 0);
    grid->addWidget(faultComboBox, 1, 1);
    grid->addWidget(clearsSettingsCheckBox, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Fills the controls from the model once they all exist.
    refresh();
}

void SimFirmwarePanel::setVersionFromBoxes()
{
    // Whichever box changed, all three values are written together as one version.
    wheelBase.setFirmwareVersion({uint8_t(majorSpinBox->value()), uint8_t(minorSpinBox->value()),
                                  uint8_t(buildSpinBox->value())});
}

void SimFirmwarePanel::refresh()
{
    const FirmwareVersion version = wheelBase.firmwareVersion();
    const int values[] = {version.major, version.minor, version.build};
    QSpinBox *boxes[] = {majorSpinBox, minorSpinBox, buildSpinBox};
    for (int i = 0; i < 3; ++i) {
        // Not while someone types in it: the model follows the box then.
        if (boxes[i]->value() != values[i] && !boxes[i]->hasFocus()) {
            // Blocked because a change in any box writes all three boxes to the model. Moving the
            // model from 1.9.5 to 2.1.0 would otherwise store 2.9.5 as soon as the major box
            // changed, before the minor box caught up.
            const QSignalBlocker blocker(boxes[i]);
            boxes[i]->setValue(values[i]);
        }
    }
    if (clearsSettingsCheckBox->isChecked() != wheelBase.updateClearsSettings) {
        const QSignalBlocker blocker(clearsSettingsCheckBox);
        clearsSettingsCheckBox->setChecked(wheelBase.updateClearsSettings);
    }
    // findData gives -1 for a fault not in kFaults, which leaves the box blank; the blocker keeps
    // that from reaching setBootloaderFault.
    const int faultIndex = faultComboBox->findData(int(wheelBase.currentBootloaderFault()));
    if (faultComboBox->currentIndex() != faultIndex) {
        const QSignalBlocker blocker(faultComboBox);
        faultComboBox->setCurrentIndex(faultIndex);
    }
}
