#pragma once

#include <QDialog>

namespace Ui {
class toonewfirmwareprompt;
}

// Tells the user the device runs firmware this tool cannot handle.
class toonewfirmwareprompt : public QDialog
{
    Q_OBJECT

public:
    explicit toonewfirmwareprompt(QWidget *parent = nullptr);
    ~toonewfirmwareprompt() override;

private:
    Ui::toonewfirmwareprompt *ui;
};
