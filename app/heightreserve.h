#pragma once

#include <QEvent>
#include <QLabel>
#include <QStringList>

// Keeps a word-wrapped label as tall as the tallest of the texts it may show
// would make it at its width, also while it shows a shorter one or nothing:
// a message that comes and goes must not move what stands below it, a button
// a person is about to press least of all.
class HeightReserve : public QObject
{
public:
    HeightReserve(QLabel *label, const QStringList &texts) : QObject(label), label(label)
    {
        probe.setWordWrap(true);
        probe.setTextFormat(label->textFormat());
        for (const QString &text : texts)
            this->texts << text;
        label->installEventFilter(this);
        keep();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            keep();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Measured the way the label measures itself: a label of the same kind.
    void keep()
    {
        probe.setFont(label->font());
        probe.setMargin(label->margin());
        probe.setIndent(label->indent());
        probe.setContentsMargins(label->contentsMargins());
        int needed = 0;
        for (const QString &text : texts) {
            probe.setText(text);
            needed = std::max(needed, probe.heightForWidth(label->width()));
        }
        if (needed > 0 && label->minimumHeight() != needed)
            label->setMinimumHeight(needed);
    }

    QLabel *label;
    QLabel probe;
    QStringList texts;
};
