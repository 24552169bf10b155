#pragma once
// A float printed exactly as the level's files print their numbers ("%.9g" of the float: nine
// significant digits, enough to read back the same bits, the trailing zeros dropped), without
// going through printf: a save of a large level prints hundreds of thousands of them, and the
// replay's recorder hashes such a save every minute of play. Every float prints the same text
// as "%.9g" would, denormals, zeros, infinities and NaN included ("inf", "-nan").
#include <cstddef>

// Room enough for any float's text and its terminating zero ("-1.17549435e-38").
constexpr size_t EXACT_FLOAT_CHARS = 24;

// Writes the text and a terminating zero to `out` (EXACT_FLOAT_CHARS long at least) and
// returns its length.
int PrintExactFloat(char* out, float value);

// The digits of a whole number ("%llu") and a terminating zero, written to `out` (21 long at
// least); returns their count.
int PrintWholeNumber(char* out, unsigned long long value);

// "%.*f" of the float, `decimals` (0 to 9) after the point, written with a terminating zero to
// `out` (EXACT_FLOAT_CHARS long at least) for a float nearer zero than a billion; returns its
// length. -1, nothing written, for any other (printf's to print).
int PrintFixedFloat(char* out, float value, int decimals);
