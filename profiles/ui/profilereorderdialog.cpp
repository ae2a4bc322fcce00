/*
 * Fills a list with the user profiles and sends the order the user drags them into when OK is
 * pressed. Each item refers to its own record in the data's list, together with its default and
 * active marks, so the records, not copies, are handed to reorderProfiles.
 */
#include "profilereorderdialog.h"

#include "devicesession.h"
#include "profilefields.h"
#include "profilemanagement.h"
#include "ui_profileReorderDialog.h"

#include <QCoreApplication>

profileListItem::profileListItem(ProfileRecord &record, bool isDefault, bool isActive)
    : QListWidgetItem(profileName(record), nullptr, QListWidgetItem::UserType), profile(record),
      defaultMark(isDefault), activeMark(isActive)
{
}

QListWidgetItem *profileListItem::clone() const
{
    auto *copy = new profileListItem(profile, defaultMark, activeMark);
    *static_cast<QListWidgetItem *>(copy) = *this;
    return copy;
}

profileReorderDialog::profileReorderDialog(DeviceSession &session, QWidget *parent)
    : QDialog(parent), ui(new Ui::profileReorderDialog), link(session.link), data(session.data)
{
    ui->setupUi(this);
    // The order is either sent whole (OK) or not at all (Cancel).
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint));
    // Starting at 1 leaves out the safe profile 0. The items refer into data.profileList, which
    // the window keeps from changing by stopping its status timer while the dialog runs.
    for (size_t index = 1; index < data.profileList.size(); ++index)
        ui->listWidget->addItem(new profileListItem(*data.profileList[index],
                                                    index == link.deviceStatus.defaultProfile,
                                                    index == link.deviceStatus.activeProfile));
}

profileReorderDialog::~profileReorderDialog()
{
    delete ui;
}

void profileReorderDialog::on_buttonBox_accepted()
{
    ui->statusLabel->setText(QStringLiteral("Processing..."));
    ui->buttonBox->setEnabled(false);
    ui->listWidget->setEnabled(false);
    // repaint draws "Processing..." at once, before the send blocks the event loop.
    ui->statusLabel->repaint();

    std::vector<const ProfileRecord *> order;
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        // Rows that are not profile items are skipped.
        if (auto *item = dynamic_cast<profileListItem *>(ui->listWidget->item(row)))
            order.push_back(&item->record());
    }
    // Sending takes about 50 ms a profile; keep painting meanwhile.
    reorderProfiles(link, data, order, [](int, int) {
        // User input is left out, so clicks made during the send do not act on the disabled
        // dialog.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    accept();
}
