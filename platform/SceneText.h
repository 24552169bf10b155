#pragma once
// A scene file's lines gathered in a buffer of their own and handed to the file in large writes.
// A save prints tens of numbers an entity, and the replay's recorder hashes a save every minute
// of play: through printf each number is a call into the file's machinery and a parse of its
// format; here it is a few instructions. The text is printf's to the byte: Int as "%d", Exact
// as "%.9g" of the float (PrintExactFloat), Fixed as "%.Nf", Printf as printf itself.
//
// What else writes to the same file while one is open must come after Flush (or after the
// SceneText is gone), or the lines come out of order. A null file takes nothing. Made over a
// string, it appends its text to that string.
#include "platform/ExactFloat.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

class SceneText {
public:
    explicit SceneText(FILE* file) : file_(file) {}
    explicit SceneText(std::string* text) : text_(text) {}
    ~SceneText() { Flush(); }
    SceneText(const SceneText&) = delete;
    SceneText& operator=(const SceneText&) = delete;

    SceneText& Text(const char* text) { return Text(text, strlen(text)); }
    SceneText& Text(const char* text, size_t length)
    {
        if (length > SIZE - used_) return LongText(text, length);
        memcpy(buffer_ + used_, text, length);
        used_ += length;
        return *this;
    }
    SceneText& Char(char c)
    {
        *Room(1) = c;
        ++used_;
        return *this;
    }
    SceneText& Int(long long value)
    {
        used_ += (size_t)PrintInt(Room(INT_CHARS), value);
        return *this;
    }
    // The numbers a save writes of the world's own state (places, turns, hulls, clocks) are
    // written whole: read back, they are the same bits, and a save of the loaded level writes
    // the same text again.
    // "%x".
    SceneText& Hex(unsigned value)
    {
        char* at = Room(8);
        int digits = 1;
        while (digits < 8 && value >> (4 * digits)) ++digits;
        for (int i = digits - 1; i >= 0; --i, value >>= 4) at[i] = "0123456789abcdef"[value & 0xf];
        used_ += (size_t)digits;
        return *this;
    }
    SceneText& Exact(float value)
    {
        // Most of a save's clocks are at rest.
        if (value == 0.0f && !std::signbit(value)) return Char('0');
        used_ += (size_t)PrintExactFloat(Room(EXACT_FLOAT_CHARS), value);
        return *this;
    }
    // `before`, the values as Exact a space apart, and `after`: a save's line of numbers
    // ("SetScale\t\t\t\t" 1 1 1 "\n").
    SceneText& Exacts(const char* before, const float* values, size_t count, const char* after)
    {
        Text(before);
        for (size_t i = 0; i < count; ++i) {
            // The first comes straight after `before`, the others a space after the one before.
            if (i) Char(' ');
            Exact(values[i]);
        }
        return Text(after);
    }
    // "%.*f" of the float: the few lines that keep a fixed number of decimals.
    SceneText& Fixed(float value, int decimals)
    {
        const int length = PrintFixedFloat(Room(EXACT_FLOAT_CHARS), value, decimals);
        if (length < 0) return Printf("%.*f", decimals, (double)value);
        used_ += (size_t)length;
        return *this;
    }
    // A double's decimals are printf's (Printf): its text is not the float's.
    SceneText& Fixed(double value, int decimals) = delete;
    SceneText& Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // What is gathered, handed to the file.
    void Flush();

    // The text of "%lld" and a terminating zero, written to `out` (INT_CHARS long at least);
    // returns its length.
    static constexpr size_t INT_CHARS = 24;
    static int PrintInt(char* out, long long value)
    {
        if (value >= 0) return PrintWholeNumber(out, (unsigned long long)value);
        *out = '-';
        return 1 + PrintWholeNumber(out + 1, 0ull - (unsigned long long)value);
    }

private:
    static constexpr size_t SIZE = 4096;
    // Text longer than the room left: handed on in pieces.
    SceneText& LongText(const char* text, size_t length);
    // Room for `size` more characters (at most SIZE), the buffer handed on first if need be.
    char* Room(size_t size)
    {
        if (used_ + size > SIZE) Flush();
        return buffer_ + used_;
    }

    FILE* file_ = nullptr;
    std::string* text_ = nullptr;
    size_t used_ = 0;
    char buffer_[SIZE];
};
