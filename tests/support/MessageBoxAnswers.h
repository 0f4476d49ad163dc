#pragma once
// Answers the program's message boxes in tests: while an object lives every
// box is recorded as it would look and answered from a queue; with the queue
// empty a box gets the answer it gives when it closes by itself (No for a
// Yes/No box, Cancel for OK/Cancel, OK for an OK box). Header-only: the GUI
// libraries are linked by the tests.
#include <deque>
#include <functional>
#include <vector>

#include "app/MessageBox.h"

namespace testing_gui {

class MessageBoxAnswers {
public:
    MessageBoxAnswers()
    {
        SetMessageBoxAnswerSource([this](const MessageBoxLook& look) {
            m_shown.push_back(look);
            if (m_onShown)
                m_onShown();
            if (m_answers.empty())
                return look.autoCloseAnswer;
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~MessageBoxAnswers() { SetMessageBoxAnswerSource({}); }
    MessageBoxAnswers(const MessageBoxAnswers&) = delete;
    MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

    // The next boxes are answered with these, in order.
    MessageBoxAnswers& Answer(int answer)
    {
        m_answers.push_back(answer);
        return *this;
    }
    // Runs while each box is shown, before it is answered.
    void OnShown(std::function<void()> hook) { m_onShown = std::move(hook); }
    const std::vector<MessageBoxLook>& Shown() const { return m_shown; }
    int Count() const { return int(m_shown.size()); }
    const MessageBoxLook& Last() const { return m_shown.back(); }
    void Clear() { m_shown.clear(); }

private:
    std::deque<int> m_answers;
    std::vector<MessageBoxLook> m_shown;
    std::function<void()> m_onShown;
};

} // namespace testing_gui
