#pragma once

#include <QDialog>

// Runs a dialog modal for its window only: the demo's control window plays
// the hardware, and a wizard or a warning waits for a person to turn its wheel.
inline int runModalToWindow(QDialog *dialog)
{
    dialog->setWindowModality(Qt::WindowModal);
    return dialog->exec();
}
