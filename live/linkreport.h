#pragma once

#include "linkhealth.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

// The USB link's figures as people and scripts read them: the Live view,
// quorvane-cli link and the support report.

struct LinkFigure
{
    QString name;
    QString value;
};
QVector<LinkFigure> linkFigures(const LinkHealth &health);
// One figure a line, the values lined up.
QString linkHealthText(const LinkHealth &health);
QJsonObject linkHealthJson(const LinkHealth &health);
