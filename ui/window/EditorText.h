#pragma once
#include <string>

#include "common/TextBuffer.h"

class Fl_Text_Buffer;

// An editor's buffer as the controller's text. Appends are gathered and land in
// the buffer once per turn of the event loop: a shown editor redraws and
// recounts lines at every buffer change, which made one append per line cost
// far more than the text itself. Reading the text hands over what is pending
// first, so callers always see every append.
class EditorText : public TextBuffer {
public:
    explicit EditorText(Fl_Text_Buffer& buffer) : m_buffer(buffer) {}
    ~EditorText() override;

    std::string Text() const override;
    void SetText(std::string_view text) override;
    void Append(std::string_view text) override;
    size_t Length() const override;
    // Moves the gathered appends into the buffer now.
    void Flush() const;
    size_t Pending() const { return m_pending.size(); }

private:
    static void FlushLater(void* data);

    Fl_Text_Buffer& m_buffer;
    mutable std::string m_pending;
    mutable bool m_scheduled = false;
};
