#pragma once
#include <string>
#include <string_view>

// A block of editable text: the GCode "Result" text and the start, layer and end
// texts. The window backs it with its editors' buffers; head-less it is a string.
class TextBuffer {
public:
    virtual ~TextBuffer() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual void Append(std::string_view text) = 0;
    virtual size_t Length() const = 0;
};

class PlainTextBuffer : public TextBuffer {
public:
    PlainTextBuffer() = default;
    explicit PlainTextBuffer(std::string text) : m_text(std::move(text)) {}
    std::string Text() const override { return m_text; }
    void SetText(std::string_view text) override { m_text.assign(text); }
    void Append(std::string_view text) override { m_text.append(text); }
    size_t Length() const override { return m_text.size(); }
    const std::string& Ref() const { return m_text; }

private:
    std::string m_text;
};
