#include "platform/ExactFloat.h"

#include <cstdint>
#include <cstring>

namespace {

using Wide = unsigned __int128;

constexpr int DIGITS = 9;
constexpr uint64_t LOWEST_NINE = 100000000, PAST_NINE = 1000000000;

// floor(a / b) for b > 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// q rounded by its remainder: up past half, and at exactly half to even (as printf does).
template <typename T>
uint64_t RoundedQuotient(T q, T remainder, T divisor)
{
    const T twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (q & 1))) ++q;
    return (uint64_t)q;
}

// m * 5^s as little-endian 32-bit words, for the values too small for 128 bits (the smallest
// normal floats and the denormals): at most 24 + 5 * 56 / 2 bits.
struct Wider {
    uint32_t words[8] = {};
    void Multiply(uint32_t by)
    {
        uint64_t carry = 0;
        for (uint32_t& word : words) {
            const uint64_t product = (uint64_t)word * by + carry;
            word = (uint32_t)product;
            carry = product >> 32;
        }
    }
    bool Bit(int at) const { return at >= 0 && at < 256 && (words[at / 32] >> (at % 32) & 1); }
    // Bits [from, from + 64) as a number.
    uint64_t Bits(int from) const
    {
        uint64_t value = 0;
        for (int i = 63; i >= 0; --i) value = value << 1 | (Bit(from + i) ? 1 : 0);
        return value;
    }
    bool AnyBelow(int at) const
    {
        for (int i = 0; i < at; ++i)
            if (Bit(i)) return true;
        return false;
    }
};

// 5^i for every i whose product with a float's 24-bit significand still fits in 128 bits.
constexpr int FIVES_IN_WIDE = 45;
struct PowersOfFive {
    Wide of[FIVES_IN_WIDE];
    constexpr PowersOfFive() : of()
    {
        Wide power = 1;
        for (Wide& p : of) {
            p = power;
            power *= 5;
        }
    }
};
constexpr PowersOfFive FIVES;

// 5^i for every i whose product with a float's 24-bit significand still fits in 64 bits.
constexpr int FIVES_IN_WORD = 18;

// m * 2^e * 10^s rounded to the nearest whole number, ties to even.
uint64_t Scaled(uint64_t m, int e, int s)
{
    // The common case (a place, a clock, a hull: a few digits either side of the point) in one
    // word.
    if (s >= 0 && s < FIVES_IN_WORD && e + s < 0 && e + s > -64) {
        const uint64_t a = m * (uint64_t)FIVES.of[s];
        const int down = -(e + s);
        const uint64_t q = a >> down, remainder = a & ((uint64_t(1) << down) - 1);
        return RoundedQuotient<uint64_t>(q, remainder, uint64_t(1) << down);
    }
    if (s >= 0) {
        // m * 5^s * 2^(e + s).
        const int shift = e + s;
        if (s < FIVES_IN_WIDE) {
            const Wide a = m * FIVES.of[s];
            if (shift >= 0) return (uint64_t)(a << shift);
            const int down = -shift;
            if (down >= 128) return 0;
            const Wide q = a >> down, remainder = a & ((Wide(1) << down) - 1);
            return RoundedQuotient<Wide>(q, remainder, Wide(1) << down);
        }
        Wider a;
        a.words[0] = (uint32_t)m;
        for (int i = 0; i < s; ++i) a.Multiply(5);
        // The whole of it is a few billion at most here, and shift is well below zero.
        const int down = -shift;
        uint64_t q = a.Bits(down);
        const bool half = a.Bit(down - 1), beyond = a.AnyBelow(down - 1);
        if (half && (beyond || (q & 1))) ++q;
        return q;
    }
    // Only numbers of a billion and more come here: e exceeds -s by far.
    const int t = -s;
    const Wide five = FIVES.of[t];
    const Wide a = (Wide)m << (e - t);
    return RoundedQuotient<Wide>(a / five, a % five, five);
}

// "00" to "99": a number's digits are written two at a time.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = (char)('0' + i / 10);
            text[2 * i + 1] = (char)('0' + i % 10);
        }
    }
};
constexpr DigitPairs PAIRS;

// The nine digits of a number below a billion, leading zeros and all.
void NineDigits(char* at, uint32_t value)
{
    for (int i = 7; i >= 1; i -= 2) {
        memcpy(at + i, PAIRS.text + 2 * (value % 100), 2);
        value /= 100;
    }
    at[0] = (char)('0' + value);
}

}  // namespace

int PrintWholeNumber(char* out, unsigned long long value)
{
    int count = 1;
    for (unsigned long long bound = 10; count < 20 && value >= bound; bound *= 10) ++count;
    char* at = out + count;
    *at = '\0';
    for (; value >= 100; value /= 100) {
        at -= 2;
        memcpy(at, PAIRS.text + 2 * (value % 100), 2);
    }
    if (value >= 10)
        memcpy(at - 2, PAIRS.text + 2 * value, 2);
    else
        at[-1] = (char)('0' + value);
    return count;
}

int PrintExactFloat(char* out, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    char* p = out;
    if (bits >> 31) *p++ = '-';
    const uint32_t exponent = bits >> 23 & 0xff, fraction = bits & 0x7fffff;
    if (exponent == 0 && fraction == 0) {
        p[0] = '0';
        p[1] = '\0';
        return (int)(p - out) + 1;
    }
    if (exponent == 0xff) {
        const char* word = fraction ? "nan" : "inf";
        memcpy(p, word, 4);
        return (int)(p - out) + 3;
    }
    const uint64_t m = exponent ? fraction | 0x800000u : fraction;
    const int e = exponent ? (int)exponent - 150 : -149;
    // A whole number below a billion (a count, a cell, a clock at rest) is its own digits.
    if (e >= -23 && e <= 6 && (e >= 0 || (m & ((1u << -e) - 1)) == 0)) {
        const uint64_t whole = e >= 0 ? m << e : m >> -e;
        if (whole < PAST_NINE) return (int)(p - out) + PrintWholeNumber(p, whole);
    }
    // The decimal exponent k (10^k <= value < 10^(k+1)), first from the binary one (never too
    // high, at most one too low), then made sure of by the digits.
    const int bitLength = 64 - __builtin_clzll(m);
    int k = FloorDiv((bitLength - 1 + e) * 1233, 4096);
    uint64_t n = Scaled(m, e, DIGITS - 1 - k);
    while (n >= PAST_NINE) {
        ++k;
        n = Scaled(m, e, DIGITS - 1 - k);
    }
    while (n < LOWEST_NINE) {
        --k;
        n = Scaled(m, e, DIGITS - 1 - k);
    }
    // Rounded up to the next power of ten.
    if (n == PAST_NINE) {
        n = LOWEST_NINE;
        ++k;
    }
    // The digits, and room after them: the parts of the text are copied in pieces of a fixed
    // size (what lies past the text's end is written over or left past its terminating zero,
    // within the EXACT_FLOAT_CHARS the caller gives).
    char digits[DIGITS + 16] = {};
    NineDigits(digits, (uint32_t)n);
    int significant = DIGITS;
    while (significant > 1 && digits[significant - 1] == '0') --significant;
    if (k >= -4 && k < DIGITS) {
        if (k >= 0) {
            const int whole = k + 1;
            memcpy(p, digits, 16);
            p += whole;
            if (significant > whole) {
                *p++ = '.';
                memcpy(p, digits + whole, 8);
                p += significant - whole;
            }
        } else {
            memcpy(p, "0.0000", 6);
            p += 1 - k;
            memcpy(p, digits, 16);
            p += significant;
        }
    } else {
        *p++ = digits[0];
        if (significant > 1) {
            *p++ = '.';
            memcpy(p, digits + 1, 8);
            p += significant - 1;
        }
        *p++ = 'e';
        *p++ = k < 0 ? '-' : '+';
        // Two digits, as printf gives them at the least; a float's reach fewer than a hundred.
        memcpy(p, PAIRS.text + 2 * (k < 0 ? -k : k), 2);
        p += 2;
    }
    *p = '\0';
    return (int)(p - out);
}

int PrintFixedFloat(char* out, float value, int decimals)
{
    if (decimals < 0 || decimals > 9 || !(value < 1e9f && value > -1e9f)) return -1;
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    char* p = out;
    if (bits >> 31) *p++ = '-';
    const uint32_t exponent = bits >> 23 & 0xff, fraction = bits & 0x7fffff;
    // The value in units of the last decimal, rounded as printf rounds it.
    uint64_t n = 0;
    if (exponent || fraction) n = Scaled(exponent ? fraction | 0x800000u : fraction, exponent ? (int)exponent - 150 : -149, decimals);
    uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    p += PrintWholeNumber(p, n / unit);
    if (decimals > 0) {
        *p++ = '.';
        uint64_t part = n % unit;
        for (int i = decimals - 1; i >= 0; --i) {
            p[i] = (char)('0' + part % 10);
            part /= 10;
        }
        p += decimals;
    }
    *p = '\0';
    return (int)(p - out);
}
