#pragma once
// A single-line edit for names the device keeps in fixed-width byte fields.
// Lengths count the GBK bytes of the text, so the limit matches the field,
// and a double-byte character is never cut in half. With the even-offset rule
// on, every double-byte character is kept at an even byte offset by a space
// in front of it where needed (while typing and when the edit loses the
// focus); with the rule off, double-byte characters typed are dropped, so
// the name stays in single-byte characters.
#include <QLineEdit>

class CChEnEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CChEnEdit(QWidget* parent = nullptr);
    ~CChEnEdit() override;

    // Takes effect with the next character and the next loss of focus.
    void SetEvenAlign(int on) { m_bEvenAlign = on ? 1 : 0; }
    int GetEvenAlign() const { return m_bEvenAlign; }
    // Bytes the user may type or paste (0: no limit). Text set by the program
    // is not cut: a longer stored name still shows in full.
    void SetLimitText(int bytes) { m_nLimit = bytes > 0 ? bytes : 0; }
    int GetLimitText() const { return m_nLimit; }

    // GBK bytes of a text; -1 when some character has no GBK form.
    static int ByteLength(const QString& text);
    // The text with a space in front of each double-byte character that
    // would otherwise start at an odd byte offset.
    static QString EvenAligned(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // One typed character (a surrogate pair counts as one); false when the
    // edit's default handling should not see it.
    bool TypeCharacter(const QString& ch);
    // Bytes left after the selection is replaced.
    int UnselectedBytes() const;
    // Keeps a user change within the limit: what it added is cut back at a
    // character boundary until the text fits.
    void OnTextEdited(const QString& text);

    int m_bEvenAlign = 1;
    int m_nLimit = 0;
    QString m_strAccepted; // the text before the user's last change
};
