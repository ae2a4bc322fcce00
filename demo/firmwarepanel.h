#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QSpinBox;
class VirtualWheelBase;

// The virtual wheel base's firmware in the demo: the version it runs (kept
// between runs, so an older one brings up the compulsory update at the next
// start) and a fault its boot loader shows during the next update.
class SimFirmwarePanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit SimFirmwarePanel(VirtualWheelBase &wheelBase, QWidget *parent = nullptr);

    // Follows the model: an update changes the version.
    void refresh();

private:
    void setVersionFromBoxes();

    VirtualWheelBase &wheelBase;
    QSpinBox *majorSpinBox;
    QSpinBox *minorSpinBox;
    QSpinBox *buildSpinBox;
    QComboBox *faultComboBox;
    QCheckBox *clearsSettingsCheckBox;
};
