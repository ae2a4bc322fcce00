#pragma once

#include <QHeaderView>
#include <QTableWidget>

// The table of game rules. It asks for three rows: the Profiles tab has no
// height to spare at the window's default size, and a table asking for more
// would squeeze every setting above it. Given more room, it takes it.
class GameRulesTable : public QTableWidget
{
    Q_OBJECT

public:
    using QTableWidget::QTableWidget;

    QSize sizeHint() const override
    {
        constexpr int kRowsAsked = 3;
        return {QTableWidget::sizeHint().width(),
                horizontalHeader()->sizeHint().height() +
                    kRowsAsked * verticalHeader()->defaultSectionSize() + 2 * frameWidth()};
    }
};
