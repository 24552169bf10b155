/*
 * SceneText's out-of-line parts: text longer than the free room copied in pieces, printf-formatted
 * lines, and the gathered bytes handed to the file or the string.
 */
#include "platform/SceneText.h"

#include <cstdarg>
#include <string>

SceneText& SceneText::LongText(const char* text, size_t length)
{
    while (length > 0) {
        // A flush happens only once the buffer is full, so each pass fills the free room first.
        if (used_ == SIZE) Flush();
        const size_t part = length < SIZE - used_ ? length : SIZE - used_;
        memcpy(buffer_ + used_, text, part);
        used_ += part;
        text += part;
        length -= part;
    }
    return *this;
}

SceneText& SceneText::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // Most lines fit in what is left; a longer one is printed again where it fits.
    const int length = vsnprintf(buffer_ + used_, SIZE - used_, format, args);
    va_end(args);
    if (length >= 0 && (size_t)length < SIZE - used_) {
        used_ += (size_t)length;
    } else if (length > 0) {
        std::string line((size_t)length + 1, '\0');
        vsnprintf(&line[0], line.size(), format, again);
        Text(line.data(), (size_t)length);
    }
    va_end(again);
    return *this;
}

void SceneText::Flush()
{
    if (used_ > 0 && file_) fwrite(buffer_, 1, used_, file_);
    if (used_ > 0 && text_) text_->append(buffer_, used_);
    // used_ is reset even with neither file nor string, so a null file discards its text.
    used_ = 0;
}
