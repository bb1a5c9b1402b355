/*
 * Collects appended text in m_pending and moves it to the FLTK buffer in one call, from a
 * zero-delay timeout or on demand. m_scheduled is true exactly while such a timeout is queued.
 */
#include "ui/window/EditorText.h"

#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>

EditorText::~EditorText()
{
    // The queued timeout holds a pointer to this object.
    if (m_scheduled)
        Fl::remove_timeout(&EditorText::FlushLater, this);
}

void EditorText::FlushLater(void* data)
{
    static_cast<EditorText*>(data)->Flush();
}

void EditorText::Flush() const
{
    if (m_scheduled) {
        Fl::remove_timeout(&EditorText::FlushLater, const_cast<EditorText*>(this));
        m_scheduled = false;
    }
    if (m_pending.empty())
        return;
    m_buffer.append(m_pending.c_str());
    m_pending.clear();
    m_pending.shrink_to_fit();
}

std::string EditorText::Text() const
{
    Flush();
    char* text = m_buffer.text();
    std::string copy(text);
    free(text);
    return copy;
}

void EditorText::SetText(std::string_view text)
{
    // Older appends must not land after the new text.
    m_pending.clear();
    if (m_scheduled) {
        Fl::remove_timeout(&EditorText::FlushLater, this);
        m_scheduled = false;
    }
    // A string_view need not end in a null character, but the buffer call needs one.
    const std::string copy(text);
    m_buffer.text(copy.c_str());
}

void EditorText::Append(std::string_view text)
{
    if (text.empty())
        return;
    m_pending.append(text);
    if (!m_scheduled) {
        m_scheduled = true;
        Fl::add_timeout(0.0, &EditorText::FlushLater, this);
    }
}

size_t EditorText::Length() const
{
    return static_cast<size_t>(m_buffer.length()) + m_pending.size();
}
