#pragma once

#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <algorithm>

// Keeps a label as large as the largest of the texts it may show would make
// it, also while it shows a shorter one or nothing: a word-wrapped label as
// tall as the tallest at its width, any other as wide as the widest. A
// message that comes and goes must not move what stands below it, a button a
// person is about to press least of all; a value that changes must not
// re-share the width of what stands beside it.
class TextReserve : public QObject
{
public:
    TextReserve(QLabel *shown, const QStringList &candidates) : QObject(shown), label(shown)
    {
        probe.setTextFormat(label->textFormat());
        for (const QString &text : candidates)
            texts << text;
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
        probe.setWordWrap(label->wordWrap());
        probe.setFont(label->font());
        probe.setMargin(label->margin());
        probe.setIndent(label->indent());
        probe.setContentsMargins(label->contentsMargins());
        int needed = 0;
        for (const QString &text : texts) {
            probe.setText(text);
            needed = std::max(needed, label->wordWrap() ? probe.heightForWidth(label->width())
                                                        : probe.minimumSizeHint().width());
        }
        if (needed <= 0)
            return;
        if (label->wordWrap() && label->minimumHeight() != needed)
            label->setMinimumHeight(needed);
        else if (!label->wordWrap() && label->minimumWidth() != needed)
            label->setMinimumWidth(needed);
    }

    QLabel *label;
    QLabel probe;
    QStringList texts;
};

// The narrowest a word-wrapped label can be and still show `text` in two
// lines at most.
inline int widthForTwoLines(const QLabel *label, const QString &text)
{
    const QFontMetrics metrics = label->fontMetrics();
    const QStringList words = text.split(QLatin1Char(' '));
    int narrowest = metrics.horizontalAdvance(text);
    for (int split = 1; split < words.size(); ++split) {
        const QString first = words.mid(0, split).join(QLatin1Char(' '));
        const QString second = words.mid(split).join(QLatin1Char(' '));
        narrowest = std::min(narrowest, std::max(metrics.horizontalAdvance(first),
                                                 metrics.horizontalAdvance(second)));
    }
    const QMargins margins = label->contentsMargins();
    return narrowest + margins.left() + margins.right() + 2 * label->margin() + 1;
}
