/*
 * Turns DrawText flags into Qt alignment and elision: prefix marks go first, then single-line text
 * is flattened and elided to the width, while other text may wrap or elide.
 */
#include "platform/gui/Painting.h"

#include <QFontMetrics>
#include <QPainter>

namespace platform {

namespace {

// Drops each lone "&" but keeps the character after it, turns "&&" into one "&", and drops a
// trailing "&": "Save && &Quit" becomes "Save & Quit".
QString StripPrefixMarks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&');
            ++i;
            if (i < text.size() && text[i] != QLatin1Char('&'))
                out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

void DrawText(QPainter& painter, const QRect& rect, const QString& rawText, UINT dt)
{
    const QString text = (dt & DT_NOPREFIX) ? rawText : StripPrefixMarks(rawText);
    int align = 0;
    // Centre wins over right when both bits are set; with neither the text is left-aligned.
    if (dt & DT_CENTER)
        align |= Qt::AlignHCenter;
    else if (dt & DT_RIGHT)
        align |= Qt::AlignRight;
    else
        align |= Qt::AlignLeft;
    const bool single = (dt & DT_SINGLELINE) != 0;
    // Vertical centring and bottom alignment apply only with DT_SINGLELINE; otherwise the text
    // starts at the top.
    if (single && (dt & DT_VCENTER))
        align |= Qt::AlignVCenter;
    else if (single && (dt & DT_BOTTOM))
        align |= Qt::AlignBottom;
    else
        align |= Qt::AlignTop;

    const QFontMetrics fm(painter.font());
    if (single) {
        QString line = text;
        // Line breaks become spaces so the text stays on one line.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (dt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
            line = fm.elidedText(line, Qt::ElideRight, rect.width());
        else if (dt & DT_PATH_ELLIPSIS)
            line = fm.elidedText(line, Qt::ElideMiddle, rect.width());
        painter.drawText(rect, align | Qt::TextSingleLine, line);
        return;
    }
    if (dt & DT_WORDBREAK)
        align |= Qt::TextWordWrap;
    QString shown = text;
    // With DT_WORDBREAK the ellipsis flags are ignored; without it the whole text is elided as one
    // string to the width.
    if (!(dt & DT_WORDBREAK) && (dt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)))
        shown = fm.elidedText(text, (dt & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, rect.width());
    painter.drawText(rect, align, shown);
}

} // namespace platform
