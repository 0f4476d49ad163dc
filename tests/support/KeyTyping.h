#pragma once
// Types any text into a widget as key presses, one character at a time:
// QTest::keyClicks only knows Latin-1 keys, so other characters (Chinese
// names) arrive as key events that carry just their text, as an input
// method's keyboard would deliver them. Header-only.
#include <QString>
#include <QTest>

namespace testing_gui {

inline void TypeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, n);
        if (n == 1 && ch[0].unicode() < 0x80)
            QTest::keyClick(widget, ch[0].toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, ch, Qt::NoModifier);
        i += n;
    }
}

} // namespace testing_gui
