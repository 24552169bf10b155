#include "host/Lexer.h"

#include "host/Log.h"
#include "host/System.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Measures the number text starts with into *length exactly as ScanNumber(text, true,
// exponents) does, in the same pass, and gives its value when that is the double nearest to it
// without strtod: at most 19 digits whose value a double holds exactly, scaled by a power of ten
// a double also holds exactly (up to 10^22). One multiplication or division of two exact values
// is rounded once, to nearest, as strtod rounds: the same bits. False for no number and for any
// other number, which strtod then reads.
inline __attribute__((always_inline)) bool MeasureDecimal(const char* text, bool exponents, size_t* length,
                                                          double* out)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // More than 19 digits may overflow the mantissa: such a number is strtod's.
    uint64_t mantissa = 0;
    const char* whole = p;
    for (; IsDigit(*p); ++p) mantissa = mantissa * 10 + (uint64_t)(*p - '0');
    int digits = (int)(p - whole);
    int scale = 0;
    if (*p == '.') {
        const char* fraction = ++p;
        for (; IsDigit(*p); ++p) mantissa = mantissa * 10 + (uint64_t)(*p - '0');
        scale = -(int)(p - fraction);
        digits -= scale;
    }
    *length = 0;
    if (digits == 0) return false;
    bool huge = false;
    if (exponents && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool below = false;
        if (*q == '+' || *q == '-') below = *q++ == '-';
        if (IsDigit(*q)) {
            int exponent = 0;
            for (; IsDigit(*q); ++q) {
                if (exponent > 1000) huge = true;
                else exponent = exponent * 10 + (*q - '0');
            }
            scale += below ? -exponent : exponent;
            p = q;
        }
    }
    *length = (size_t)(p - text);
    if (digits > 19 || huge || mantissa > (uint64_t)1 << 53) return false;
    double value = (double)mantissa;
    if (mantissa != 0) {
        if (scale < -22 || scale > 22) return false;
        value = scale < 0 ? value / powers[-scale] : value * powers[scale];
    }
    *out = negative ? -value : value;
    return true;
}

// Blanks, tabs, line breaks, vertical tabs and form feeds.
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A digit, a sign or a point: what a token that may be a number opens with.
bool OpensNumber(char c)
{
    return IsDigit(c) || c == '-' || c == '+' || c == '.';
}

// Where the word p stands in ends: its first blank, which must come.
const char* PastWord(const char* p)
{
    for (;;) {
        // Every character above the space is part of a word; below it, only the blanks end one.
        while ((unsigned char)*p > ' ') ++p;
        if (IsBlank(*p)) return p;
        ++p;
    }
}

// Warnings quote the token that was refused; a runaway token is cut.
std::string Quoted(const char* token)
{
    std::string text(token, strnlen(token, 48));
    if (token[text.size()]) text += "...";
    return text;
}

}  // namespace

size_t ScanNumber(const char* text, bool decimal, bool exponents)
{
    if (!text) return 0;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (decimal && *p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return 0;
    if (decimal && exponents && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q)) ++q;
            p = q;
        }
    }
    return (size_t)(p - text);
}

Lexer::Lexer(const char* text, size_t size, const LexerRules& rules, const char* name)
    : text_(text ? text : ""), size_(text ? size : 0), rules_(rules), name_(name ? name : "")
{
    lastBlank_ = size_;
    while (lastBlank_ > 0 && !IsBlank(text_[lastBlank_ - 1])) --lastBlank_;
    if (lastBlank_ > 0) --lastBlank_;
}

Lexer::Lexer(const char* text, const LexerRules& rules, const char* name)
    : Lexer(text, text ? strlen(text) : 0, rules, name)
{
}

bool Lexer::IsSeparator(char c) const
{
    return IsBlank(c);
}

bool Lexer::IsEndMarker(const std::string& token) const
{
    // Both markers start with an "e": the comparison is left to the few tokens that do.
    if (token.empty() || (token[0] != 'e' && token[0] != 'E')) return false;
    return (rules_.endOfFile && StrICmp(token.c_str(), "END_OF_FILE") == 0) ||
           (rules_.eof && StrICmp(token.c_str(), "EOF") == 0);
}

bool Lexer::Scan(State& state, std::string& out, bool* quoted, int* tokenLine) const
{
    while (state.pos < size_ && IsSeparator(text_[state.pos])) {
        if (text_[state.pos] == '\n') ++state.line;
        ++state.pos;
    }
    if (state.pos >= size_) return false;
    *tokenLine = state.line;
    *quoted = rules_.quotes && text_[state.pos] == '"';
    size_t start = state.pos;
    if (*quoted) {
        // Runs to the closing quote, blanks and line breaks and all; the quote is taken with it.
        size_t end = ++start;
        while (end < size_ && text_[end] != '"') {
            if (text_[end] == '\n') ++state.line;
            ++end;
        }
        out.assign(text_ + start, end - start);
        state.pos = end < size_ ? end + 1 : end;
        return true;
    }
    // The separator after the token stays unread: a line value after a keyword starts there.
    while (state.pos < size_ && !IsSeparator(text_[state.pos])) ++state.pos;
    out.assign(text_ + start, state.pos - start);
    return true;
}

bool Lexer::Advance(State& state, std::string& out, int* tokenLine) const
{
    if (state.ended) return false;
    if (!state.inComment) {
        // Most tokens are words that no quote, comment marker or end marker can open: such a
        // word is the token as it stands.
        const char* p = text_ + state.pos;
        const char* end = text_ + size_;
        int line = state.line;
        for (; p < end && IsBlank(*p); ++p)
            if (*p == '\n') ++line;
        if (p < end && *p != '"' && *p != '/' && *p != '*' && *p != 'e' && *p != 'E') {
            const char* start = p;
            while (p < end && !IsBlank(*p)) ++p;
            out.assign(start, (size_t)(p - start));
            state.pos = (size_t)(p - text_);
            state.line = line;
            *tokenLine = line;
            return true;
        }
    }
    bool quoted = false;
    while (Scan(state, out, &quoted, tokenLine)) {
        // A quoted token is a text, never a marker: a player named "EOF" must not end a file.
        if (quoted) {
            if (state.inComment) continue;
            return true;
        }
        if ((rules_.endMarkersInComments || !state.inComment) && IsEndMarker(out)) {
            state.ended = true;
            return false;
        }
        const bool opens = out.size() == 2 && out[0] == '/' && out[1] == '*';
        const bool closes = out.size() == 2 && out[0] == '*' && out[1] == '/';
        if (rules_.blockComments) {
            if (state.inComment) {
                if (closes) state.inComment = false;
                continue;
            }
            if (opens) {
                state.inComment = true;
                continue;
            }
            if (closes && !rules_.strayCommentEndIsToken) continue;
        }
        if (rules_.lineComments && out.size() >= 2 && out[0] == '/' && out[1] == '/') {
            // The rest of the line, a quote in it included.
            while (state.pos < size_ && text_[state.pos] != '\n' && text_[state.pos] != '\r') ++state.pos;
            continue;
        }
        return true;
    }
    state.ended = true;
    return false;
}

const char* Lexer::Next()
{
    if (hasPeek_) {
        hasPeek_ = false;
        state_ = peekState_;
        if (!peekFound_) return nullptr;
        token_.swap(peekToken_);
        tokenLine_ = peekLine_;
        return token_.c_str();
    }
    int line = tokenLine_;
    if (!Advance(state_, token_, &line)) return nullptr;
    tokenLine_ = line;
    return token_.c_str();
}

int Lexer::TakeWord(const char* const* words, int count)
{
    if (hasPeek_ || state_.ended || state_.inComment) return -1;
    const char* p = text_ + state_.pos;
    const char* end = text_ + lastBlank_;
    int line = state_.line;
    for (; p < end && IsBlank(*p); ++p)
        if (*p == '\n') ++line;
    if (p >= end || *p == '"' || *p == '/' || *p == '*' || *p == 'e' || *p == 'E') return -1;
    for (int k = 0; k < count; ++k) {
        // No word holds a blank, so the comparison stops at the blank after the token at the latest.
        const char* q = p;
        const char* word = words[k];
        if (rules_.ignoreCase) {
            for (; *word && tolower((unsigned char)*q) == tolower((unsigned char)*word); ++q, ++word) {}
        } else {
            for (; *word && *q == *word; ++q, ++word) {}
        }
        if (*word || !IsBlank(*q)) continue;
        state_.pos = (size_t)(q - text_);
        state_.line = line;
        tokenLine_ = line;
        return k;
    }
    return -1;
}

const char* Lexer::Peek()
{
    if (!hasPeek_) {
        peekState_ = state_;
        peekLine_ = tokenLine_;
        peekFound_ = Advance(peekState_, peekToken_, &peekLine_);
        hasPeek_ = true;
    }
    return peekFound_ ? peekToken_.c_str() : nullptr;
}

const char* Lexer::NextValue()
{
    const char* token = Next();
    if (token) return token;
    cutShort_ = true;
    return "";
}

bool Lexer::Is(const char* token, const char* keyword) const
{
    if (!token || !keyword) return false;
    return (rules_.ignoreCase ? StrICmp(token, keyword) : strcmp(token, keyword)) == 0;
}

bool Lexer::Expect(const char* keyword)
{
    const char* token = Peek();
    if (token && Is(token, keyword)) {
        Next();
        return true;
    }
    if (token)
        Warn(peekLine_, "expected %s, found '%s'", keyword, Quoted(token).c_str());
    else
        Warn(tokenLine_, "expected %s, found the end of the text", keyword);
    return false;
}

namespace {

// The integer text starts with, measured as ScanNumber(text, false, false) measures it into
// *length (0 for none). Digits beyond the int range stop counting: the value is only clamped.
inline __attribute__((always_inline)) long long MeasureInteger(const char* text, size_t* length)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* digits = p;
    long long number = 0;
    for (; IsDigit(*p); ++p)
        if (number <= (long long)INT_MAX + 1) number = number * 10 + (*p - '0');
    *length = p == digits ? 0 : (size_t)(p - text);
    return negative ? -number : number;
}

// The rare numbers MeasureDecimal leaves to strtod.
__attribute__((noinline)) double ReadByStrtod(const char* text, size_t length)
{
    return strtod(std::string(text, length).c_str(), nullptr);
}

}  // namespace

NumberStatus Lexer::IntFrom(const char* token, size_t size, size_t length, long long number, int* value, int low,
                            int high) const
{
    *value = low > 0 ? low : high < 0 ? high : 0;
    if (size == 0 || !*token) return NumberStatus::MISSING;
    if (length == 0 || (rules_.wholeNumbers && length < size && token[length])) return NumberStatus::NOT_A_NUMBER;
    if (number < low) {
        *value = low;
        return NumberStatus::OUT_OF_RANGE;
    }
    if (number > high) {
        *value = high;
        return NumberStatus::OUT_OF_RANGE;
    }
    *value = (int)number;
    return NumberStatus::OK;
}

NumberStatus Lexer::FloatFrom(const char* token, size_t size, size_t length, bool exact, double number, float* value,
                              float low, float high) const
{
    *value = low > 0.0f ? low : high < 0.0f ? high : 0.0f;
    if (size == 0 || !*token) return NumberStatus::MISSING;
    if (length == 0 || (rules_.wholeNumbers && length < size && token[length])) return NumberStatus::NOT_A_NUMBER;
    if (!exact) number = ReadByStrtod(token, length);
    // A number no float can hold is no number: it would turn into infinity.
    if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) return NumberStatus::NOT_A_NUMBER;
    if (number < low) {
        *value = low;
        return NumberStatus::OUT_OF_RANGE;
    }
    if (number > high) {
        *value = high;
        return NumberStatus::OUT_OF_RANGE;
    }
    *value = (float)number;
    return NumberStatus::OK;
}

NumberStatus Lexer::ToInt(const char* token, int* value, int low, int high) const
{
    size_t length = 0;
    const long long number = token ? MeasureInteger(token, &length) : 0;
    return IntFrom(token, token ? strlen(token) : 0, length, number, value, low, high);
}

NumberStatus Lexer::ToFloat(const char* token, float* value, float low, float high) const
{
    size_t length = 0;
    double number = 0.0;
    const bool exact = token && MeasureDecimal(token, rules_.exponents, &length, &number);
    return FloatFrom(token, token ? strlen(token) : 0, length, exact, number, value, low, high);
}

void Lexer::Report(const char* key, const char* token, NumberStatus status, const std::string& used) const
{
    if (!key || status == NumberStatus::OK) return;
    if (status == NumberStatus::MISSING)
        Warn(tokenLine_, "%s has no value", key);
    else if (status == NumberStatus::NOT_A_NUMBER)
        Warn(tokenLine_, "%s value '%s' is not a number, %s is used", key, Quoted(token).c_str(), used.c_str());
    else
        Warn(tokenLine_, "%s value %s is out of range, %s is used", key, Quoted(token).c_str(), used.c_str());
}

inline const char* Lexer::NumberAhead(int* line) const
{
    if (hasPeek_ || state_.ended || state_.inComment) return nullptr;
    return NumberAt(text_ + state_.pos, state_.line, line);
}

inline const char* Lexer::NumberAt(const char* p, int from, int* line) const
{
    // Only a token with a blank after it: its number stops there at the latest.
    const char* end = text_ + lastBlank_;
    for (; p < end && IsBlank(*p); ++p)
        if (*p == '\n') ++from;
    if (p >= end || !OpensNumber(*p)) return nullptr;
    *line = from;
    return p;
}

inline void Lexer::TakeTokenTo(const char* past, int line)
{
    state_.pos = (size_t)(past - text_);
    state_.line = line;
    tokenLine_ = line;
}

// Numbers are most of what some texts hold: a token that can only be a plain word is read as it
// stands in the text, in one pass, without the copy and the checks that only other words need.
// It has a blank after it (the last token of a text without one is read as Next reads it), and
// neither a number nor the rest of a token runs past a blank. A plain number within the range
// is taken at once; the rest goes through the checks of ToInt and ToFloat.
bool Lexer::ReadInt(const char* key, int* value, int low, int high)
{
    int line = 0;
    const char* token = NumberAhead(&line);
    size_t size = 0, length = 0;
    long long number = 0;
    if (token) {
        number = MeasureInteger(token, &length);
        const char* past = PastWord(token + length);
        TakeTokenTo(past, line);
        size = (size_t)(past - token);
        if (length > 0 && size == length && number >= low && number <= high) {
            *value = (int)number;
            return true;
        }
    } else {
        token = NextValue();
        size = strlen(token);
        number = MeasureInteger(token, &length);
    }
    return CheckInt(key, token, size, length, number, value, low, high);
}

bool Lexer::CheckInt(const char* key, const char* token, size_t size, size_t length, long long number, int* value,
                     int low, int high)
{
    NumberStatus status = IntFrom(token, size, length, number, value, low, high);
    if (key && status != NumberStatus::OK)
        Report(key, std::string(token, size).c_str(), status, std::to_string(*value));
    return status == NumberStatus::OK;
}

bool Lexer::ReadFloat(const char* key, float* value, float low, float high)
{
    int line = 0;
    const char* token = NumberAhead(&line);
    size_t size = 0, length = 0;
    double number = 0.0;
    bool exact = false;
    if (token) {
        exact = MeasureDecimal(token, rules_.exponents, &length, &number);
        const char* past = PastWord(token + length);
        TakeTokenTo(past, line);
        size = (size_t)(past - token);
        if (exact && size == length && std::fabs(number) <= FLT_MAX && number >= low && number <= high) {
            *value = (float)number;
            return true;
        }
    } else {
        token = NextValue();
        size = strlen(token);
        exact = MeasureDecimal(token, rules_.exponents, &length, &number);
    }
    return CheckFloat(key, token, size, length, exact, number, value, low, high);
}

bool Lexer::CheckFloat(const char* key, const char* token, size_t size, size_t length, bool exact, double number,
                       float* value, float low, float high)
{
    NumberStatus status = FloatFrom(token, size, length, exact, number, value, low, high);
    if (key && status != NumberStatus::OK) {
        char used[32];
        snprintf(used, sizeof used, "%g", *value);
        Report(key, std::string(token, size).c_str(), status, used);
    }
    return status == NumberStatus::OK;
}

// The runs below go from one plain number to the next without leaving the text; any other
// token is read the one way, and the run starts again after it.

inline const char* Lexer::NextNumber(const char* past, int line, int* at) const
{
    // Most often one blank stands before the next number: that needs no loop.
    const char* next = past + 1;
    if (*past == ' ' && next < text_ + lastBlank_ && OpensNumber(*next)) {
        *at = line;
        return next;
    }
    return NumberAt(past, line, at);
}

template <typename T, typename Fast, typename Slow, typename ReadOne>
void Lexer::ReadNumbers(T* values, int count, Fast fast, Slow slow, ReadOne readOne)
{
    int i = 0;
    while (i < count) {
        int line = 0;
        const char* p = NumberAhead(&line);
        if (!p) {
            readOne(&values[i++]);
            continue;
        }
        do {
            const char* past = nullptr;
            if (!fast(p, line, &past, &values[i])) slow(p, past, &values[i]);
            if (++i == count) return;
            p = NextNumber(past, line, &line);
        } while (p);
    }
}

void Lexer::ReadInts(int* values, int count)
{
    size_t length = 0;
    long long number = 0;
    ReadNumbers(
        values, count,
        [&](const char* p, int line, const char** past, int* value) {
            length = 0;
            number = MeasureInteger(p, &length);
            *past = PastWord(p + length);
            TakeTokenTo(*past, line);
            if (length == 0 || *past != p + length || number < INT_MIN || number > INT_MAX) return false;
            *value = (int)number;
            return true;
        },
        [&](const char* p, const char* past, int* value) {
            CheckInt(nullptr, p, (size_t)(past - p), length, number, value, INT_MIN, INT_MAX);
        },
        [&](int* value) { ReadInt(nullptr, value); });
}

void Lexer::ReadFloats(float* values, int count)
{
    size_t length = 0;
    double number = 0.0;
    bool exact = false;
    ReadNumbers(
        values, count,
        [&](const char* p, int line, const char** past, float* value) {
            length = 0;
            number = 0.0;
            exact = MeasureDecimal(p, rules_.exponents, &length, &number);
            *past = PastWord(p + length);
            TakeTokenTo(*past, line);
            if (!exact || *past != p + length || std::fabs(number) > FLT_MAX) return false;
            *value = (float)number;
            return true;
        },
        [&](const char* p, const char* past, float* value) {
            CheckFloat(nullptr, p, (size_t)(past - p), length, exact, number, value, -FLT_MAX, FLT_MAX);
        },
        [&](float* value) { ReadFloat(nullptr, value); });
}

void Lexer::SkipValues(int count)
{
    while (count > 0) {
        int line = 0;
        const char* p = NumberAhead(&line);
        if (!p) {
            NextValue();
            --count;
            continue;
        }
        // The tokens are only stepped over: the lexer's place is set once, after the last.
        const char* past = PastWord(p);
        int at = line;
        while (--count > 0 && (p = NextNumber(past, line, &at))) {
            line = at;
            past = PastWord(p);
        }
        TakeTokenTo(past, line);
    }
}

void Lexer::SkipLine()
{
    hasPeek_ = false;
    while (state_.pos < size_ && text_[state_.pos] != '\n' && text_[state_.pos] != '\r') ++state_.pos;
}

int Lexer::PeekChar() const
{
    return state_.pos < size_ ? (unsigned char)text_[state_.pos] : END;
}

int Lexer::GetChar()
{
    hasPeek_ = false;
    if (state_.pos >= size_) return END;
    char c = text_[state_.pos++];
    if (c == '\n') ++state_.line;
    return (unsigned char)c;
}

int Lexer::ReadLineValue(std::string* out, bool skipLineBreaks)
{
    out->clear();
    int c = GetChar();
    if (skipLineBreaks)
        while (c == '\r' || c == '\n') c = GetChar();
    while (c == ' ' || c == '\t' || c == '"') c = GetChar();
    if (c == '\n') return c;
    while (c != END && c != '\r' && c != '\n' && c != 0 && c != '"') {
        out->push_back((char)c);
        c = GetChar();
    }
    return c;
}

void Lexer::Warn(int line, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    LogWarningAtV(name_.c_str(), line, format, args);
    va_end(args);
}
