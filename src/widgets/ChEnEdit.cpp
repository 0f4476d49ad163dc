#include "widgets/ChEnEdit.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

// GBK keeps ASCII in one byte and every other character it has in two.
bool IsDoubleByte(char32_t ch) { return ch >= 0x80; }

char32_t CodePoint(QStringView ch)
{
    if (ch.size() == 2 && ch[0].isHighSurrogate() && ch[1].isLowSurrogate())
        return QChar::surrogateToUcs4(ch[0], ch[1]);
    return ch.isEmpty() ? 0 : ch[0].unicode();
}

// Length in QChars of the character starting at i (2 for a surrogate pair).
qsizetype CharSize(QStringView text, qsizetype i)
{
    return (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) ? 2 : 1;
}

int Bytes(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype k = CharSize(text, i);
        n += IsDoubleByte(CodePoint(text.mid(i, k))) ? 2 : 1;
        i += k;
    }
    return n;
}

} // namespace

CChEnEdit::CChEnEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited arrives before textChanged, so m_strAccepted still holds the
    // text as it was before the user's change when OnTextEdited runs.
    connect(this, &QLineEdit::textEdited, this, &CChEnEdit::OnTextEdited);
    // The edit's own text, not the signal's: a change cut back inside
    // OnTextEdited is still announced afterwards with its uncut text.
    connect(this, &QLineEdit::textChanged, this, [this] { m_strAccepted = text(); });
}

CChEnEdit::~CChEnEdit() = default;

int CChEnEdit::ByteLength(const QString& text) { return Bytes(text); }

QString CChEnEdit::EvenAligned(const QString& text)
{
    // Counts the single-byte characters since the start or the last space
    // put in; a double-byte character after an odd count gets a space.
    QString out;
    out.reserve(text.size() + 4);
    int singles = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype k = CharSize(text, i);
        const QStringView ch = QStringView(text).mid(i, k);
        if (IsDoubleByte(CodePoint(ch))) {
            if (singles % 2) {
                out += QLatin1Char(' ');
                singles = 0;
            }
        } else {
            ++singles;
        }
        out += ch;
        i += k;
    }
    return out;
}

int CChEnEdit::UnselectedBytes() const
{
    const QString t = text();
    if (!hasSelectedText())
        return Bytes(t);
    const int start = selectionStart();
    return Bytes(QStringView(t).left(start)) + Bytes(QStringView(t).mid(start + selectionLength()));
}

bool CChEnEdit::TypeCharacter(const QString& ch)
{
    if (!IsDoubleByte(CodePoint(ch)))
        return true;
    if (!m_bEvenAlign)
        return false; // names stay single-byte
    if (UnselectedBytes() % 2)
        insert(QStringLiteral(" ")); // replaces the selection, as the character would
    return true;
}

void CChEnEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool oneCharacter = !typed.isEmpty() && CharSize(typed, 0) == typed.size() && typed[0].isPrint();
    // Ctrl shortcuts (paste, undo) are the plain edit's; AltGr (Ctrl+Alt) types.
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shortcut = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    if (oneCharacter && !shortcut && !TypeCharacter(typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CChEnEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty() || !event->preeditString().isEmpty() || event->replacementLength() != 0) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // A composed text arrives whole: each of its characters is typed in turn.
    for (qsizetype i = 0; i < commit.size();) {
        const qsizetype k = CharSize(commit, i);
        const QString ch = commit.mid(i, k);
        if (TypeCharacter(ch))
            insert(ch);
        i += k;
    }
    event->accept();
}

void CChEnEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!m_bEvenAlign)
        return;
    // Pasted text is aligned here; spaces go in whatever the limit.
    const QString aligned = EvenAligned(text());
    if (aligned != text())
        setText(aligned);
}

void CChEnEdit::OnTextEdited(const QString& edited)
{
    if (m_nLimit == 0)
        return;
    const QString before = m_strAccepted;
    const int newBytes = Bytes(edited);
    if (newBytes <= m_nLimit || newBytes <= Bytes(before))
        return;
    // The part the change put in: what lies between the common start and the
    // common end of the two texts, on character boundaries.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < edited.size() && before[prefix] == edited[prefix])
        ++prefix;
    if (prefix > 0 && edited[prefix - 1].isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < edited.size() - prefix
           && before[before.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && edited[edited.size() - suffix].isLowSurrogate())
        --suffix;
    const QString head = edited.left(prefix);
    const QString tail = edited.right(suffix);
    const QString added = edited.mid(prefix, edited.size() - prefix - suffix);
    int room = m_nLimit - Bytes(head) - Bytes(tail);
    if (room < 0) {
        // Over the limit even without the new text: the change is refused.
        setText(before);
        return;
    }
    QString kept;
    for (qsizetype i = 0; i < added.size();) {
        const qsizetype k = CharSize(added, i);
        const QString ch = added.mid(i, k);
        const int n = Bytes(ch);
        if (n > room)
            break;
        room -= n;
        kept += ch;
        i += k;
    }
    setText(head + kept + tail);
    setCursorPosition(int(head.size() + kept.size()));
}
