// zebconv check: the library against the C library of this machine.
//
// Every function of the table meets its C counterpart on the same inputs,
// edge cases first and then a random sample from a seed:
//   integer parsers (all, and the .A and _sse4 variants of the decimal ones
//     where this processor runs SSE4.2)   strtoul, strtol, strtoull, strtoll
//   integer formatters (same variants)     snprintf %u %d %llu %lld
//   floating-point formatters              snprintf %.*g %.*e %.*f (L), in
//                                          all four rounding directions
//   floating-point parsers                 strtof, strtod, strtold, in all
//                                          four directions: units apart
// The formatters must give the same bytes and result (with the output rule
// of each form applied to the C library's text), the integer parsers the
// same value and end. The floating-point parsers are approximate by design,
// so their distance is counted, and so is every difference the library
// documents; anything else is a fault, and any fault makes the exit
// status 1.
#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <type_traits>

#include "cli.h"
#include "conversions.h"

namespace zeb::cli {
namespace {

using random_bits = std::mt19937_64;

// What one family of functions came to.
struct tally {
    explicit tally(const char *name) : family(name) {}
    // Only the pointer is kept, so the name must outlive the tally; check() passes string
    // literals.
    const char *family;
    // Each form of each variant counts as a function of its own.
    unsigned functions = 0;
    unsigned long cases = 0, faults = 0;
    // The reason text is the key: a reworded reason becomes a line of its own, and print_tally
    // lists the reasons in alphabetical order.
    std::map<std::string, unsigned long> documented; // reason -> cases
    std::vector<std::string> examples;               // the first faults

    // Every fault is counted, but only the first five are kept as text, so a function that fails
    // on all its inputs does not flood the report.
    void fault(const std::string &what)
    {
        ++faults;
        if (examples.size() < 5)
            examples.push_back(what);
    }
    void note(const std::string &reason) { ++documented[reason]; }
};

// Uniform in [lo, hi].
long long pick(random_bits &g, long long lo, long long hi)
{
    // Needs lo <= hi. All inputs come from one generator, so adding or removing a draw anywhere
    // changes every input after it for the same seed. The standard leaves the distribution's
    // algorithm open: another standard library may give other inputs.
    return std::uniform_int_distribution<long long>(lo, hi)(g);
}
// True for `percent` of the 100 equally likely draws: 30 accepts 0 to 29.
bool chance(random_bits &g, int percent) { return pick(g, 0, 99) < percent; }

// Indexes 0 to 15 are the digits with lower-case letters, 16 to 21 the upper-case letters, so a
// letter's capital stands 6 places further on.
const char digit_alphabet[] = "0123456789abcdefABCDEF";

// Every digit is drawn on its own, so leading zeros occur; n <= 0 gives the empty string.
std::string random_digits(random_bits &g, int radix, long long n)
{
    std::string s;
    for (long long i = 0; i < n; ++i) {
        int d = static_cast<int>(pick(g, 0, radix - 1));
        // The digit 11 is 'b' at index 11 or 'B' at index 17. The second draw is made for letters
        // only.
        s += d >= 10 && chance(g, 50) ? digit_alphabet[d + 6] : digit_alphabet[d];
    }
    return s;
}

// The cast matters where char is signed: isspace is undefined for negative values other than EOF.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// ---- Buffers ---------------------------------------------------------------------

constexpr unsigned char canary = 0xA5; // no conversion writes a non-ASCII byte
// Bytes after the size told to the formatter. They must keep the canary, so a write up to this far
// past the end is noticed without leaving the vector.
constexpr size_t guard_bytes = 32;

// The bytes a formatter of form f must write for the complete text: the
// terminated form at most size - 1 characters and a NUL, the counted form
// at most size characters and a NUL only when the whole text fits.
std::string expected_bytes(const std::string &text, size_t size, form f)
{
    // With size 0 neither form may write anything, not even the NUL.
    if (size == 0)
        return "";
    // The text "12345" with size 4 becomes "123" and a NUL; from size 6 on it is complete.
    if (f == terminated)
        return text.substr(0, std::min(text.size(), size - 1)) + '\0';
    // The same text with size 4 gives "1234" and with size 5 "12345", both without a NUL; size 6
    // is the first with room for one.
    return text.size() < size ? text + '\0' : text.substr(0, size);
}

// Compares a formatter's buffer (size + guard_bytes, canary-filled before
// the call) with the expectation. `zeros_after_nul`: the function may fill
// the rest of the buffer with '0' characters (and NULs), as the SSE4.2
// counted 64-bit formatters do. Returns "" or what is wrong.
std::string compare_buffer(const std::vector<unsigned char> &buffer, const std::string &expected, size_t size,
                           bool zeros_after_nul, bool &wrote_zeros)
{
    wrote_zeros = false;
    for (size_t i = 0; i < buffer.size(); ++i) {
        // Past the expected bytes the canary itself is expected, so a stray write after the text
        // is found as well as a wrong character in it.
        unsigned char want = i < expected.size() ? static_cast<unsigned char>(expected[i]) : canary;
        if (buffer[i] == want)
            continue;
        // The allowance ends at `size`: the guard bytes must be untouched even for the functions
        // that may fill their buffer.
        if (i >= expected.size() && i < size && zeros_after_nul && (buffer[i] == '0' || buffer[i] == '\0')) {
            wrote_zeros = true;
            continue;
        }
        // Only the first wrong byte is described, with the region it lies in.
        return format_string("byte %zu is 0x%02X, not 0x%02X%s", i, buffer[i], want,
                             i >= size ? " (beyond the size)" : i >= expected.size() ? " (after the text)" : "");
    }
    return "";
}

// A size for a text of length n: often exact, sometimes roomy, otherwise
// anything from 0 to one more than needed.
size_t random_size(random_bits &g, size_t n)
{
    // Of ten draws four give the exact fit n + 1, two give n + 2 to n + 21, and four give anything
    // from 0 to n + 1, mostly cutting the text off. For n = 5 the last group runs from 0 to 6.
    long long r = pick(g, 0, 9);
    if (r < 4)
        return n + 1;
    if (r < 6)
        return n + 1 + static_cast<size_t>(pick(g, 1, 20));
    return static_cast<size_t>(pick(g, 0, static_cast<long long>(n) + 1));
}

// ---- Integer parsers --------------------------------------------------------------

template <class T>
constexpr unsigned long long largest_magnitude(bool negative)
{
    // A negative signed number reaches one further: 2147483648 for a 32-bit int. The 1 is added in
    // unsigned long long, where it cannot overflow even for 64-bit types. An unsigned type has the
    // same limit with a minus sign, since strtoul accepts the sign and negates the result.
    return negative && std::is_signed_v<T> ? static_cast<unsigned long long>(std::numeric_limits<T>::max()) + 1
                                           : static_cast<unsigned long long>(std::numeric_limits<T>::max());
}

// Digits come out lowest first and are inserted at the front. The do loop runs once even for 0,
// which gives "0" and not an empty text.
std::string in_radix(unsigned long long v, int radix)
{
    std::string s;
    do {
        s.insert(s.begin(), digit_alphabet[v % static_cast<unsigned>(radix)]);
        v /= static_cast<unsigned>(radix);
    } while (v);
    return s;
}

// The numeral one above `digits` in `radix` (lower-case digits).
std::string plus_one(std::string digits, int radix)
{
    // Carries from the right as on paper: "199" in decimal becomes "200". Working on text allows a
    // result above the largest unsigned long long, which the overflow cases need.
    for (size_t i = digits.size(); i-- > 0;) {
        // strchr finds the first match, so this is the digit's value for lower-case letters only;
        // a capital would give 16 or more.
        int d = static_cast<int>(std::strchr(digit_alphabet, digits[i]) - digit_alphabet);
        if (d + 1 < radix) {
            digits[i] = digit_alphabet[d + 1];
            return digits;
        }
        digits[i] = '0';
    }
    // Every digit wrapped to 0, so the numeral grows by one place: "ff" in hexadecimal becomes
    // "100".
    return "1" + digits;
}

// Fixed texts first, then the limits of T with both signs, then random texts up to n. The fixed
// ones are not cut when n is smaller, so `--count 0` still tests all of them.
template <class T>
std::vector<std::string> integer_texts(random_bits &g, int radix, size_t n)
{
    std::vector<std::string> texts = {"", " ", "-", "+", "0", "-0", "+7", " \t\n\v\f\r12", "- 5", "0x1f", "0X", "00"};
    for (bool negative : {false, true}) {
        std::string sign = negative ? "-" : "";
        std::string top = in_radix(largest_magnitude<T>(negative), radix);
        // For a positive 32-bit int in decimal: 2147483647, 2147483648, 0002147483647, 21474836470
        // and 147483647, that is the limit, one above it, leading zeros that must not count as
        // overflow, one digit too many and one too few.
        for (const std::string &d : {top, plus_one(top, radix), "000" + top, top + "0", top.substr(1)})
            texts.push_back(sign + d);
    }
    size_t width = in_radix(largest_magnitude<T>(false), radix).size();
    const char suffixes[] = "x .98gz-0";
    while (texts.size() < n) {
        std::string s;
        if (chance(g, 15))
            for (long long i = pick(g, 1, 2); i > 0; --i)
                s += " \t\n\v\f\r"[pick(g, 0, 5)];
        long long sign = pick(g, 0, 99);
        // A quarter of the texts get a minus and a tenth a plus.
        s += sign < 25 ? "-" : sign < 35 ? "+" : "";
        if (chance(g, 5))
            s += chance(g, 50) ? "0x" : "0X";
        long long shape = pick(g, 0, 9);
        // One text in ten has no digits, four have up to the full width, two may be longer than
        // that, and three lie close to the width, where overflow starts: 9 to 12 digits for a
        // 32-bit int in decimal.
        long long count = shape == 0   ? 0
                          : shape < 5  ? pick(g, 1, static_cast<long long>(width))
                          : shape < 7  ? pick(g, 1, 5) + pick(g, 1, static_cast<long long>(width))
                                       : static_cast<long long>(width) + pick(g, -1, 2);
        // Zeros in front of the longer texts: they lengthen the numeral without adding to its
        // value.
        if (shape >= 5 && shape < 7)
            s += std::string(static_cast<size_t>(pick(g, 1, 5)), '0');
        s += random_digits(g, radix, count);
        // sizeof counts the NUL at the end of the array, so the last usable index is sizeof - 2.
        if (chance(g, 50))
            s += suffixes[pick(g, 0, sizeof suffixes - 2)];
        texts.push_back(s);
    }
    return texts;
}

struct integer_outcome {
    unsigned long long value; // the result's bits, sign-extended
    size_t end;
    bool erange;
    bool prefix; // a 0x prefix was cut off: read as 0
};

// The C library's answer for the library's grammar: the counted form skips
// no white space, and no parser reads a 0x prefix (strtoul with base 16
// does), so the oracle's text stops after that 0.
template <class T>
integer_outcome c_integer(std::string s, int radix, bool counted)
{
    // The C library would skip the space; the counted form converts nothing, which means value 0
    // and end offset 0.
    if (counted && !s.empty() && is_space(s[0]))
        return {0, 0, false, false};
    size_t p = 0;
    while (p < s.size() && is_space(s[p]))
        ++p;
    if (p < s.size() && (s[p] == '-' || s[p] == '+'))
        ++p;
    // White space and sign were stepped over only to find where the digits begin; the C library
    // still gets them. A lone "0x" counts as a prefix too.
    bool prefix = radix == 16 && p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X');
    // Cutting after the 0 leaves "-0" of "-0x1f", with end offset 2. Only the tail is removed, so
    // offsets in this copy are valid for the caller's text.
    if (prefix)
        s.resize(p + 1);
    char *end = nullptr;
    // The C parsers set errno on overflow but do not clear it, so an old ERANGE would be taken for
    // a new one.
    errno = 0;
    T v = c_parse<T>(s.c_str(), &end, radix);
    return {static_cast<unsigned long long>(v), static_cast<size_t>(end - s.c_str()), errno == ERANGE, prefix};
}

// Runs each variant of one row in both forms over the same texts and compares value, end offset
// and errno with c_integer. A case ends as one fault, one documented difference or agreement.
template <class Row>
void check_integer_parsers(const Row &t, random_bits &g, size_t n, tally &r)
{
    using T = typename Row::value_type;
    const std::vector<std::string> texts = integer_texts<T>(g, t.radix, n);
    for (int v = dispatch; v <= sse4; ++v) {
        // Rows may lack variants, and the SSE4.2 code must not run on a processor without it. Only
        // the slot in `parse` is tested, so a row that fills it has to fill the one in `parse_n`
        // as well.
        if (!t.parse[v] || (v == sse4 && !sse4_runs()))
            continue;
        // Only the SSE4.2 variants write errno: through the dispatcher that
        // depends on the processor.
        bool writes_errno = v == sse4 || (v == dispatch && t.dispatched() && sse4_runs());
        for (form f : {terminated, counted}) {
            const char *symbol = f == terminated ? t.parse[v].symbol : t.parse_n[v].symbol;
            ++r.functions;
            for (const std::string &text : texts) {
                // Terminated: NUL and zero padding (SSE4.2 loads whole
                // blocks). Counted: digits after the count, which must not
                // change the result.
                size_t count = f == counted && chance(g, 30) ? static_cast<size_t>(pick(g, 0, text.size()))
                                                             : text.size();
                // The input is copied because the bytes behind it matter: in the counted form the
                // digits after `count` show at once whether the parser reads too far.
                std::vector<char> input(text.begin(), text.begin() + static_cast<long>(count));
                input.resize(count + 64, f == counted ? '7' : '\0');
                char *end = nullptr;
                // Cleared just before the call and read just after it, because the oracle and the
                // formatting of messages use errno as well.
                errno = 0;
                T got = f == terminated ? t.parse[v].fn(input.data(), &end) : t.parse_n[v].fn(input.data(), count, &end);
                bool erange = errno == ERANGE;
                // The oracle sees only the characters within the count: "123" with count 2 must
                // give 12 and end offset 2.
                integer_outcome want = c_integer<T>(text.substr(0, count), t.radix, f == counted);
                ++r.cases;
                size_t got_end = static_cast<size_t>(end - input.data());
                std::string what = format_string("%s(\"%s\"%s)", symbol, escape(text.substr(0, count)).c_str(),
                                                 f == counted ? format_string(", %zu", count).c_str() : "");
                // Both sides are widened in the same way, so an int of -1 is all ones on both and
                // the comparison works for signed and unsigned types.
                if (static_cast<unsigned long long>(got) != want.value || got_end != want.end) {
                    r.fault(format_string("%s gave %s, end offset %zu; the C library %s, end offset %zu",
                                          what.c_str(), std::to_string(got).c_str(), got_end,
                                          std::to_string(static_cast<T>(want.value)).c_str(), want.end));
                } else if (erange && !(writes_errno && want.erange)) {
                    // ERANGE is right only when this variant writes errno and the C library
                    // saturated as well; any other ERANGE is a fault.
                    r.fault(what + " set ERANGE" + (writes_errno ? " without saturating" : ", which it never writes"));
                } else if (want.erange && writes_errno != erange) {
                    // A wrong ERANGE was handled above, so what is left here is a variant that
                    // should have written it and did not.
                    r.fault(what + " saturated without setting ERANGE");
                } else if (want.erange && !erange) {
                    r.note("saturations without ERANGE (only the SSE4.2 variants set it)");
                } else if (want.prefix) {
                    // Value and end match the shortened text; the case is noted because strtoul
                    // itself would have read on after the x.
                    r.note("texts with a 0x prefix read as 0");
                }
            }
        }
    }
}

// ---- Integer formatters -------------------------------------------------------------

template <class T>
std::vector<T> integer_values(random_bits &g, size_t n)
{
    // For unsigned types the minimum is 0, so some of these values repeat, which does no harm.
    std::vector<T> values = {0, 1, 9, 10, 99, 100, std::numeric_limits<T>::max(), std::numeric_limits<T>::min(),
                             static_cast<T>(std::numeric_limits<T>::max() - 1),
                             static_cast<T>(std::numeric_limits<T>::min() + 1)};
    // The values on both sides of each power of ten, where the digit count changes: 99 and 100,
    // then 999 and 1000. The bound on p keeps p * 10 within T. For unsigned types the negative
    // sign wraps round and gives values near the top of the range.
    for (unsigned long long p = 10; p <= std::numeric_limits<T>::max() / 10; p *= 10)
        for (unsigned long long v : {p * 10 - 1, p * 10})
            for (int sign : {1, -1})
                values.push_back(static_cast<T>(sign * static_cast<long long>(v)));
    unsigned digits = std::numeric_limits<T>::digits10 + 1;
    while (values.size() < n) {
        unsigned long long v = 0;
        // The digit count is drawn first, so short numbers are as frequent as long ones; uniform
        // values of T would nearly all have the full length. A value too large for T is reduced by
        // the cast below.
        for (long long d = pick(g, 1, digits); d > 0; --d)
            v = v * 10 + static_cast<unsigned long long>(pick(g, 0, 9));
        T x = static_cast<T>(v);
        // Negated in unsigned arithmetic, where the smallest value of T does not overflow.
        if (std::is_signed_v<T> && chance(g, 50))
            x = static_cast<T>(0 - static_cast<unsigned long long>(x));
        values.push_back(x);
    }
    return values;
}

template <class Row>
void check_integer_formatters(const Row &t, random_bits &g, size_t n, tally &r)
{
    using T = typename Row::value_type;
    // Such a row leaves before any draw, so it does not shift the inputs of the rows after it.
    if (!t.dispatched())
        return;
    const std::vector<T> values = integer_values<T>(g, n);
    for (int v = dispatch; v <= sse4; ++v) {
        if (v == sse4 && !sse4_runs())
            continue;
        // The dispatcher runs the SSE4.2 code too where the processor has it, and then needs the
        // same allowance for zeros.
        bool sse4_ran = v == sse4 || (v == dispatch && sse4_runs());
        for (form f : {terminated, counted}) {
            const auto &fn = t.format[f][v];
            bool zeros_after_nul = sse4_ran && f == counted && sizeof(T) == 8;
            ++r.functions;
            for (T value : values) {
                // Room for the longest 64-bit value, 20 characters with its sign, and the NUL.
                char text[32];
                std::snprintf(text, sizeof text, c_integer_format<T>(), value);
                std::string want(text);
                size_t size = random_size(g, want.size());
                std::vector<unsigned char> buffer(size + guard_bytes, canary);
                // With size 0 the formatter gets a null pointer and must still return the length.
                int result = fn.fn(size ? reinterpret_cast<char *>(buffer.data()) : nullptr, size, value);
                ++r.cases;
                bool wrote_zeros = false;
                std::string wrong =
                    compare_buffer(buffer, expected_bytes(want, size, f), size, zeros_after_nul, wrote_zeros);
                // The result is the length of the whole text even when the buffer was too small,
                // as with snprintf. This message replaces one about the bytes.
                if (result != static_cast<int>(want.size()))
                    wrong = format_string("result %d, not %zu", result, want.size());
                if (!wrong.empty())
                    r.fault(format_string("%s(size %zu, %s): %s", fn.symbol, size, text, wrong.c_str()));
                else if (wrote_zeros)
                    r.note("calls that wrote '0' bytes after the NUL (SSE4.2 counted 64-bit formatters)");
            }
        }
    }
}

// ---- Floating-point values and texts ---------------------------------------------

template <class T>
T from_bits(random_bits &g)
{
    T v;
    if constexpr (sizeof(T) <= 8) {
        uint64_t b = g();
        // Takes as many bytes of the 64 random bits as T has, so every encoding can occur,
        // infinities and NaNs included.
        std::memcpy(&v, &b, sizeof(T));
    } else {
        // A valid x87 encoding: the integer bit is set exactly when the
        // exponent field is not zero.
        uint64_t significand = g();
        uint16_t sign_exponent = static_cast<uint16_t>(g());
        // The exponent field 0x7FFF belongs to infinities and NaNs. Clearing its bit 14 turns it
        // into 0x3FFF, a number from 1 up to 2, and leaves the sign alone.
        if ((sign_exponent & 0x7FFF) == 0x7FFF)
            sign_exponent &= 0xBFFF;
        significand = (sign_exponent & 0x7FFF) ? significand | (1ull << 63) : significand & ~(1ull << 63);
        // The value fills only 10 bytes of a long double; this gives the padding after them a
        // fixed content.
        std::memset(&v, 0, sizeof v);
        std::memcpy(&v, &significand, 8);
        std::memcpy(reinterpret_cast<char *>(&v) + 8, &sign_exponent, 2);
    }
    return v;
}

template <class T>
T random_finite(random_bits &g)
{
    // Few draws are rejected: an exponent field of all ones comes up once in 256 for float and
    // once in 2048 for double, and from_bits does not produce it for long double.
    for (;;) {
        T v = from_bits<T>(g);
        if (std::isfinite(v))
            return v;
    }
}

// Edge values, then a third each: any encoding, magnitudes 1e-10 to 1e20
// (where %f is the library's own), and short decimals such as 3.25.
template <class T>
std::vector<T> float_values(random_bits &g, size_t n)
{
    using limits = std::numeric_limits<T>;
    std::vector<T> values = {T(0), -T(0), limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
                             -limits::quiet_NaN(), limits::denorm_min(), -limits::denorm_min(), limits::min(),
                             limits::max(), limits::lowest(), T(1), T(-1)};
    // Decimal ties, values next to a change in digit count, and large powers of ten. 0.125 with
    // two decimals lies exactly between 0.12 and 0.13, so the rounding direction decides. Narrowed
    // to float, 1e300 becomes infinity and 5e-324 zero.
    for (long double x : {0.1L, 0.5L, 0.125L, 0.375L, -0.125L, 2.5L, 9.5L, 999999.5L, 9.9999995L, 0.000099999995L,
                          123.456L, 1e15L, 1e17L, 1e18L, 1e22L, 1e23L, 1e12L, 999999999999.5L, 1e300L, 5e-324L})
        values.push_back(static_cast<T>(x));
    // The nearest value below 1e12, to test both sides of that point.
    values.push_back(std::nextafter(static_cast<T>(1e12L), T(0)));
    while (values.size() < n) {
        long long kind = pick(g, 0, 2);
        long double x;
        if (kind == 0)
            x = from_bits<T>(g);
        else if (kind == 1)
            x = std::ldexp(static_cast<long double>(g() >> 11), -53) * 9 + 1; // [1, 10)
        else
            x = static_cast<long double>(pick(g, 0, 9999999));
        if (kind == 1)
            x *= std::pow(10.0L, static_cast<long double>(pick(g, -10, 20)));
        // 325 divided by 10^2 gives 3.25; up to six decimals occur.
        if (kind == 2)
            x /= std::pow(10.0L, static_cast<long double>(pick(g, 0, 6)));
        // A value made from random bits has a random sign already.
        if (kind != 0 && chance(g, 50))
            x = -x;
        values.push_back(static_cast<T>(x));
    }
    return values;
}

// Ordinal of a value: its magnitude counted in units of the last place,
// hi * 2^63 + lo, and its sign. Consecutive values of one sign differ by 1.
struct ordinal {
    bool negative;
    // `hi` is the exponent field of a long double and 0 for the narrower types, whose whole
    // magnitude fits in `lo`.
    uint64_t hi, lo;
};

template <class T>
ordinal ordinal_of(T v)
{
    if constexpr (sizeof(T) <= 8) {
        uint64_t b = 0;
        std::memcpy(&b, &v, sizeof(T));
        // In the IEEE formats the exponent stands above the fraction, so the bits below the sign,
        // read as an integer, grow by 1 from one value to the next: 1.0f is 0x3F800000 and its
        // upper neighbour 0x3F800001.
        uint64_t sign = 1ull << (8 * sizeof(T) - 1);
        return {(b & sign) != 0, 0, b & (sign - 1)};
    } else {
        uint64_t significand;
        uint16_t sign_exponent;
        std::memcpy(&significand, &v, 8);
        std::memcpy(&sign_exponent, reinterpret_cast<const char *>(&v) + 8, 2);
        // Without the integer bit, `lo` runs from 0 to 2^63 - 1 within one exponent, and the next
        // value has `hi` one higher and `lo` 0. That also holds from the largest denormal,
        // exponent 0, to the smallest normal number, exponent 1.
        uint64_t exponent = sign_exponent & 0x7FFF;
        return {(sign_exponent & 0x8000) != 0, exponent, exponent ? significand & ~(1ull << 63) : significand};
    }
}

// How many units in the last place apart: 0, 1 or 2 (for 2 or more).
template <class T>
unsigned units_apart(T a, T b)
{
    ordinal x = ordinal_of(a), y = ordinal_of(b);
    auto larger = [](const ordinal &p, const ordinal &q) { return p.hi != q.hi ? p.hi > q.hi : p.lo > q.lo; };
    uint64_t d;
    // Across zero the two magnitudes add up, and +0 and -0 count as the same point: the smallest
    // denormals of either sign are 2 apart. Large magnitudes are sorted out first so that the sum
    // cannot overflow.
    if (x.negative != y.negative)
        d = x.hi || y.hi || x.lo > 2 || y.lo > 2 ? 2 : x.lo + y.lo;
    else {
        // x becomes the larger magnitude, so the subtractions below do not wrap.
        if (larger(y, x))
            std::swap(x, y);
        // With exponents one apart the distance runs over the border: hi 5, lo 0 against hi 4, lo
        // 2^63 - 1 gives 0 + 2^63 - (2^63 - 1) = 1. Exponents further apart are simply 2.
        d = x.hi == y.hi ? x.lo - y.lo : x.hi == y.hi + 1 ? x.lo + ((1ull << 63) - y.lo) : 2;
    }
    // Capped at 2, because check_float_parsers uses the result as an index into three counters.
    return static_cast<unsigned>(std::min<uint64_t>(d, 2));
}

// ---- Floating-point formatters -------------------------------------------------------

template <class Row>
void check_float_formatters(const Row &t, random_bits &g, size_t n, tally &r)
{
    using T = typename Row::value_type;
    // All conversions, forms and directions of a row meet the same values, while the precision and
    // the buffer size are drawn again for each call.
    const std::vector<T> values = float_values<T>(g, n);
    // The library's own digits reach 9 (float) or 18 significant digits;
    // precisions around that limit, beyond it, and the negative ones.
    int limit = sizeof(T) == 4 ? 9 : 18;
    // Of twenty draws two give -1, one gives -100 to -2, eleven give 0 to two beyond the limit,
    // five give 0 to 40 and one gives 41 to 120. printf treats a negative precision passed through
    // the star as if none had been given.
    auto precision = [&] {
        long long k = pick(g, 0, 19);
        return static_cast<int>(k < 2 ? -1 : k < 3 ? pick(g, -100, -2) : k < 14 ? pick(g, 0, limit + 2)
                                             : k < 19 ? pick(g, 0, 40) : pick(g, 41, 120));
    };
    for (form f : {terminated, counted}) {
        for (int c = 0; c < 3; ++c) {
            const auto &fn = t.format[f][c];
            // The star takes the precision from the arguments; with the modifier "L" and the
            // letter g the format is "%.*Lg".
            std::string c_format = std::string("%.*") + t.length_modifier + conversion_letters[c];
            ++r.functions;
            for (const rounding &dir : roundings) {
                for (T value : values) {
                    int p = precision();
                    // Set before the C library's call and still in force for the library's, so
                    // that both round the same way; nearest is restored at the end of each case.
                    rounding_scope scope(dir.mode);
                    // The first call only measures, since %f of a large long double can take
                    // thousands of characters. The second writes the text, and its NUL falls on
                    // the string's own terminator.
                    std::string want(static_cast<size_t>(std::snprintf(nullptr, 0, c_format.c_str(), p, value)), '\0');
                    std::snprintf(want.data(), want.size() + 1, c_format.c_str(), p, value);
                    size_t size = random_size(g, want.size());
                    std::vector<unsigned char> buffer(size + guard_bytes, canary);
                    int result = fn.fn(size ? reinterpret_cast<char *>(buffer.data()) : nullptr, size, p, value);
                    ++r.cases;
                    bool unused;
                    // No zeros are tolerated after the text here, unlike for the integer
                    // formatters.
                    std::string wrong = compare_buffer(buffer, expected_bytes(want, size, f), size, false, unused);
                    if (result != static_cast<int>(want.size()))
                        wrong = format_string("result %d, not %zu", result, want.size());
                    // %La prints the value exactly, so the failing call can be repeated. The
                    // expected text is cut at 80 characters.
                    if (!wrong.empty())
                        r.fault(format_string("%s(size %zu, precision %d, %La) rounding %s: %s (C library: \"%s\")",
                                              fn.symbol, size, p, static_cast<long double>(value), dir.name,
                                              wrong.c_str(), escape(want.substr(0, 80)).c_str()));
                }
            }
        }
    }
}

// ---- Floating-point parsers ------------------------------------------------------------

struct float_text {
    // Selects the function that check_float_parsers calls and which of the other members it reads.
    bool counted;
    std::string text;     // terminated form; for the counted form the digits
    int length, exponent; // counted form only
};

// `s` with `what` inserted at a random place.
std::string insert_at(random_bits &g, const std::string &s, const char *what)
{
    // Both ends are possible places: a point put into "123" may give ".123" or "123.".
    size_t k = static_cast<size_t>(pick(g, 0, static_cast<long long>(s.size())));
    return s.substr(0, k) + what + s.substr(k);
}

// Both forms share one list: the fixed texts and eight in ten of the random ones are for the
// terminated parser, the other two in ten for the counted one. As with the integers, a small n
// does not shorten the fixed part.
template <class T>
std::vector<float_text> float_texts(random_bits &g, size_t n, int round_trip_digits)
{
    std::vector<float_text> texts;
    for (const char *s :
         {"", "   ", "-", "+.", "abc", "  -1.5e3", ".5", "5.", "5.e2", "1.2.3", "0x1p3", "-0x1.8p1", "inf", "-Infinity",
          "infinit", "nan", "-nan", "NaN(0x5)", "nan(12ab)", "nan(1-2)", "nan(", "-0", "-0.000e5", "0e99999999", "1e",
          "1e+", "1E-", "1e0000001", "1e00000001", "1e-00000001", "1e400", "2e308", "-1e-400", "1e38", "1e39", "1e-45",
          "1e-64", "1e-65", "4.9e-324", "2.4703282292062328e-324", "1.7976931348623158e308", "1.7976931348623159e308",
          "12345678901", "1.00000005960464477539062500000001", "1e4933", "1e4932", "1e-4951", "1e-4952", "1e5000",
          "0.000000000000000000000000000000000000000000000000000000000000000000000001", "3.25", "-0.001"})
        texts.push_back({false, s, 0, 0});
    const char junk[] = "x e.+-";
    while (texts.size() < n) {
        long long kind = pick(g, 0, 9);
        std::string s;
        if (kind < 3) { // printed values of the type, full length or shorter
            s = format_string(chance(g, 50) ? "%.*Lg" : "%.*Le", static_cast<int>(pick(g, 1, round_trip_digits + 3)),
                              static_cast<long double>(random_finite<T>(g)));
        } else if (kind < 5) { // near the midpoint of two neighbours
            // Halfway between two neighbours a tiny error picks the wrong one. For float and
            // double the sum is exact in long double, and 21 to 41 digits put the text close to
            // the tie, on it or to one side. Above the largest finite value the neighbour is
            // infinity, and the text becomes "inf".
            T a = random_finite<T>(g);
            long double mid = (static_cast<long double>(a) + std::nextafter(a, std::numeric_limits<T>::infinity())) / 2;
            s = format_string("%.*Le", static_cast<int>(pick(g, 20, 40)), mid);
        } else if (kind < 7) { // digits with a point and an exponent
            s = random_digits(g, 10, pick(g, 1, 45));
            s = insert_at(g, s, ".");
            // Wide enough to overflow and underflow: for double the exponents run from -333 to
            // 333.
            int range = std::numeric_limits<T>::max_exponent10 + 25;
            s += format_string("e%lld", pick(g, -range, range));
        } else if (kind < 8) { // short decimals
            // The width pads the decimals with zeros: 3, width 4 and 25 give "3.0025".
            s = format_string("%lld.%0*lld", pick(g, 0, 999), static_cast<int>(pick(g, 1, 4)), pick(g, 0, 999));
        }
        if (kind >= 8) { // the counted form
            // The digits may be missing altogether, and up to three zeros may stand in front of
            // them.
            std::string digits = std::string(static_cast<size_t>(pick(g, 0, 3)), '0') + random_digits(g, 10, pick(g, 0, 42));
            if (chance(g, 10))
                digits = insert_at(g, digits, "x");
            // One time in five the length is drawn from -1 up to the number of digits, which
            // covers a negative length, an empty text and a stop in the middle of the digits.
            int length = chance(g, 80) ? static_cast<int>(digits.size())
                                       : static_cast<int>(pick(g, -1, static_cast<long long>(digits.size())));
            int range = std::numeric_limits<T>::max_exponent10 + 60;
            texts.push_back({true, digits, length, static_cast<int>(pick(g, -range, range))});
            continue;
        }
        if (chance(g, 10))
            s = " " + s;
        // Added after the space, so both together give "- 1.5", and a text already negative may
        // become "--1.5"; neither is a number, and both parsers have to stop at the same place.
        if (chance(g, 30))
            s = (chance(g, 80) ? "-" : "+") + s;
        if (chance(g, 10))
            s += junk[pick(g, 0, sizeof junk - 2)];
        texts.push_back({false, s, 0, 0});
    }
    return texts;
}

// Significant digits of a numeral: from its first non-zero digit to its
// last digit (zeros at the end included).
size_t significant_digits(const std::string &s)
{
    // "0.00120" has 3 significant digits and "1.50e3" has 3 too, as the count stops at the
    // exponent letter. A text of nothing but spaces and signs gives npos, which ends the loop at
    // once.
    size_t p = s.find_first_not_of(" \t\n\v\f\r+-");
    size_t count = 0;
    bool started = false;
    for (; p < s.size() && (std::isdigit(static_cast<unsigned char>(s[p])) || s[p] == '.'); ++p) {
        started = started || (s[p] >= '1' && s[p] <= '9');
        // The condition adds 1 for a digit once the first non-zero one has been seen; the point
        // adds nothing.
        count += started && s[p] != '.';
    }
    return count;
}

// Why the library may consume other characters than strtod: hexadecimal
// floating text (it reads the 0 only), and an exponent letter or sign with
// no digit after it (it consumes them). "" when neither applies.
std::string end_difference(const std::string &s, size_t got, size_t want)
{
    size_t p = s.find_first_not_of(" \t\n\v\f\r");
    if (p != std::string::npos && (s[p] == '-' || s[p] == '+'))
        ++p;
    // In "-0x1.8p1" the digits begin at p = 1, and an end offset of 2 means that just the 0 was
    // read. The reason has to begin with 'h': check_float_parsers looks at that letter to skip the
    // comparison of values, and the other reason must not begin with it.
    if (p != std::string::npos && s.compare(p, 2, "0x") == 0 && got == p + 1)
        return "hexadecimal floating texts read as 0";
    if (p != std::string::npos && s.compare(p, 2, "0X") == 0 && got == p + 1)
        return "hexadecimal floating texts read as 0";
    // strtod stops before an exponent without digits. For "1e+" it ends at 1 while q moves past
    // the letter and the sign to 3; only an end at exactly q is accepted.
    if (want < s.size() && (s[want] == 'e' || s[want] == 'E')) {
        size_t q = want + 1;
        if (q < s.size() && (s[q] == '+' || s[q] == '-'))
            ++q;
        if (got == q)
            return "dangling exponent letters or signs consumed (1e, 1e+)";
    }
    return "";
}

// Significant digits of the exponent part (more than 7 saturate it).
size_t exponent_digits(const std::string &s, size_t end)
{
    size_t e = s.find_first_of("eE");
    // An exponent letter at or after the end offset was not part of the number.
    if (e == std::string::npos || e >= end)
        return 0;
    // Steps over the letter and, where the condition is true and so adds 1, over a sign.
    size_t p = e + 1 + (e + 1 < s.size() && (s[e + 1] == '+' || s[e + 1] == '-'));
    while (p < end && s[p] == '0')
        ++p;
    // Leading zeros are gone by now, so "1e0000001" has one significant digit and "0e99999999" has
    // eight.
    return end > p ? end - p : 0;
}

struct distances {
    // The directions are in the order of `roundings`.
    unsigned long units[4][3] = {}; // [direction][0, 1, 2+]
};

// Parses the same texts in all four directions with the library and the C library. End offset,
// NaN, sign of zero and saturated exponents are settled one after the other, and only what passes
// them is measured by `judge`. Two rows of counts go to `table`.
template <class Row>
void check_float_parsers(const Row &t, random_bits &g, size_t n, tally &r, std::vector<std::string> &table)
{
    using T = typename Row::value_type;
    const std::vector<float_text> texts = float_texts<T>(g, n, t.round_trip_digits);
    // Index 0 is the terminated form and 1 the counted form, the number given to `judge` as its
    // first argument.
    distances by_form[2];
    for (size_t d = 0; d < 4; ++d) {
        // In force for the whole pass over the texts, so both parsers round in direction d.
        rounding_scope scope(roundings[d].mode);
        // Units apart within the documented bound: one, two for long double
        // with 20 or more significant digits in a directed mode.
        auto judge = [&](int f, T got, T want, size_t digits, const std::string &what) {
            // Every result that gets here is counted for the table, including those that are also
            // faults.
            unsigned u = units_apart(got, want);
            ++by_form[f].units[d][u];
            bool wide = std::is_same_v<T, long double> && roundings[d].mode != FE_TONEAREST && digits >= 20;
            if (u > (wide ? 2u : 1u))
                r.fault(format_string("%s: %.*Lg, the C library %.*Lg", what.c_str(), t.round_trip_digits,
                                      static_cast<long double>(got), t.round_trip_digits,
                                      static_cast<long double>(want)));
            else if (u == 2)
                r.note("long double results two units away (20 or more digits, directed rounding)");
        };
        for (const float_text &x : texts) {
            ++r.cases;
            char *end = nullptr;
            if (x.counted) {
                // The digits, then more digits that the parser must not read.
                std::vector<char> input(x.text.begin(), x.text.end());
                input.resize(input.size() + 64, '9');
                T got = t.parse_n.fn(input.data(), x.length, x.exponent, &end);
                // `run` becomes the end offset that is expected: the digits up to the first other
                // character or up to the length.
                size_t got_end = static_cast<size_t>(end - input.data()), run = 0;
                // Compared as int so that a length of -1 ends the loop at once and leaves `run` at
                // 0; as an unsigned number it would be huge.
                while (static_cast<int>(run) < x.length && std::isdigit(static_cast<unsigned char>(x.text[run])))
                    ++run;
                // The counted form has no exponent in its text, so one is written for the C
                // library: "12345" with exponent -3 becomes "12345e-3". Without digits the text is
                // "0e-3", whose value is 0.
                std::string oracle = (run ? x.text.substr(0, run) : "0") + format_string("e%d", x.exponent);
                T want = c_parse<T>(oracle.c_str(), nullptr);
                std::string what = format_string("%s(\"%s\", %d, %d) rounding %s", t.parse_n.symbol,
                                                 escape(x.text).c_str(), x.length, x.exponent, roundings[d].name);
                // With a wrong end the value comes from other digits, so it is not judged as well.
                if (got_end != run)
                    r.fault(format_string("%s: end offset %zu, not %zu", what.c_str(), got_end, run));
                else
                    judge(1, got, want, significant_digits(oracle), what);
                continue;
            }
            errno = 0;
            T got = t.parse.fn(x.text.c_str(), &end);
            bool got_erange = errno == ERANGE;
            // Taken before the C library's call below, which stores its own end in the same
            // variable.
            size_t got_end = static_cast<size_t>(end - x.text.c_str());
            errno = 0;
            T want = c_parse<T>(x.text.c_str(), &end);
            bool want_erange = errno == ERANGE;
            size_t want_end = static_cast<size_t>(end - x.text.c_str());
            std::string what = format_string("%s(\"%s\") rounding %s", t.parse.symbol, escape(x.text).c_str(),
                                             roundings[d].name);
            // Too many ERANGE results are a fault, too few are documented. The case goes on in
            // either event, so its value is still compared.
            if (got_erange && !want_erange)
                r.fault(what + " set ERANGE where the C library does not");
            else if (want_erange && !got_erange)
                r.note("ERANGE from the C library only (the library sets it for exponents far out of range)");
            if (got_end != want_end) {
                std::string why = end_difference(x.text, got_end, want_end);
                if (why.empty())
                    r.fault(format_string("%s: end offset %zu, not %zu", what.c_str(), got_end, want_end));
                else
                    r.note(why);
                // A dangling exponent leaves the value as it is; hexadecimal
                // text has no value to compare.
                if (why.empty() || why[0] == 'h')
                    continue;
            }
            // NaN compares unequal to everything, itself included, so it has to be settled before
            // the comparisons below.
            if (std::isnan(got) || std::isnan(want)) {
                ordinal a = ordinal_of(got), b = ordinal_of(want);
                // Both must be NaN with the same payload, and the library's must be positive. A
                // negative one from the C library is the documented exception.
                if (!std::isnan(got) || !std::isnan(want) || a.hi != b.hi || a.lo != b.lo || a.negative)
                    r.fault(what + ": NaN against " + (std::isnan(got) ? "another NaN" : "a number"));
                else if (b.negative)
                    r.note("-nan read as a positive NaN");
                continue;
            }
            // +0 and -0 compare equal, and units_apart puts them 0 units apart, so without this
            // test a lost sign would go unnoticed.
            if (got == 0 && want == 0 && std::signbit(got) != std::signbit(want)) {
                r.fault(what + ": the sign of zero differs");
                continue;
            }
            // Beyond seven digits the library may stop at a limit and get another value than
            // strtod. A result that agrees anyway goes on to `judge`.
            if (got != want && exponent_digits(x.text, got_end) > 7) {
                r.note("exponents of more than 7 significant digits saturated");
                continue;
            }
            judge(0, got, want, significant_digits(x.text), what);
        }
    }
    r.functions += 2;
    for (int f = 0; f < 2; ++f) {
        // Each group of three numbers is one direction: results 0, 1 and 2 or more units away.
        std::string row = format_string("  %-28s", f == 0 ? t.parse.symbol : t.parse_n.symbol);
        for (size_t d = 0; d < 4; ++d)
            row += format_string(" %6lu %5lu %3lu ", by_form[f].units[d][0], by_form[f].units[d][1],
                                 by_form[f].units[d][2]);
        table.push_back(row);
    }
}

// ---- The subcommand -----------------------------------------------------------------------

void print_tally(const tally &r, const char *unit)
{
    std::printf("%-20s %3u functions%s, %8lu cases, %lu undocumented difference%s\n", r.family, r.functions, unit,
                r.cases, r.faults, r.faults == 1 ? "" : "s");
    // Documented differences are listed for information and do not affect the exit status.
    for (const auto &[reason, count] : r.documented)
        std::printf("    documented: %lu %s\n", count, reason.c_str());
    for (const std::string &e : r.examples)
        std::printf("    DIFFERENCE: %s\n", e.c_str());
}

// Parses the options, runs every row of both tables with one generator and prints the report at
// the end. Returns 0 without faults and exit_failure otherwise; a bad option leaves as
// bad_argument.
int check(const std::vector<std::string> &args)
{
    arguments a(args, {{"--count", true}, {"--seed", true}});
    if (!a.positional.empty())
        throw bad_argument("unexpected argument \"" + escape(a.positional[0]) + "\"");
    // value() is not null once has() is true. A count of 0 is accepted and runs the edge cases
    // alone.
    size_t n = a.has("--count") ? count_argument(*a.value("--count"), "--count") : 400;
    if (n > 1000000)
        throw bad_argument(format_string("--count: %zu is more than 1000000", n));
    // Read like the count, so a seed may be written in hexadecimal as well.
    unsigned long long seed = a.has("--seed") ? count_argument(*a.value("--seed"), "--seed") : 1;
    // One generator serves all the checks in turn. The same seed and count repeat a whole run, but
    // the inputs of a later function depend on all the draws made before it.
    random_bits g(seed);

    std::printf("zebconv check: %zu cases per function and direction, seed %llu, dispatch: %s\n", n, seed,
                dispatched_variant());
    tally parsers("integer parsers"), formatters("integer formatters"), float_formatters("float formatters"),
        float_parsers("float parsers");
    // Filled while the parsers run and printed after the tallies, so that its rows stand together
    // under one heading.
    std::vector<std::string> table;
    // The lambda is generic because the rows differ in value type; each type gets its own instance
    // of the checks.
    for_each_integer([&](const auto &t) {
        check_integer_parsers(t, g, n, parsers);
        check_integer_formatters(t, g, n, formatters);
    });
    for_each_float([&](const auto &t) {
        check_float_formatters(t, g, n, float_formatters);
        check_float_parsers(t, g, n, float_parsers, table);
    });
    print_tally(parsers, "");
    print_tally(formatters, "");
    print_tally(float_formatters, " x 4 directions");
    print_tally(float_parsers, " x 4 directions");
    std::printf("  float parsers: results 0, 1 and 2+ units in the last place from the C library's\n");
    std::printf("  %-28s", "");
    for (const rounding &d : roundings)
        std::printf(" %-16s", d.name);
    std::printf("\n");
    for (const std::string &row : table)
        std::printf("%s\n", row.c_str());
    // Sums the faults only, so documented differences alone still pass.
    unsigned long faults = parsers.faults + formatters.faults + float_formatters.faults + float_parsers.faults;
    // The temporary string lives until the end of the printf statement, so its c_str() is valid
    // for the call.
    std::printf("%s\n", faults ? format_string("FAILED: %lu undocumented differences", faults).c_str()
                               : "passed: no undocumented difference");
    return faults ? exit_failure : 0;
}

// The defaults and the numbers of functions are plain text here: a change of the defaults in
// check() or of the conversion tables has to be repeated in this page.
std::string check_help()
{
    return "Compares the library with the C library of this machine on edge cases and\n"
           "a random sample (N cases per function, and per rounding direction where\n"
           "that matters; default 400, seed 1):\n"
           "  integer parsers, all 24, and the .A and _sse4 variants of the 8 decimal\n"
           "    ones (_sse4 only where this processor runs it): strtoul, strtol,\n"
           "    strtoull, strtoll: value and end offset\n"
           "  integer formatters, the 8 and their variants: snprintf %u %d %llu %lld\n"
           "  floating-point formatters, all 18 (%g %e %f, both forms): snprintf in\n"
           "    the four rounding directions, byte for byte, with random precisions\n"
           "    and buffer sizes\n"
           "  floating-point parsers, all 6: strtof, strtod, strtold in the four\n"
           "    directions; how many results are 0, 1 and 2 or more units in the last\n"
           "    place away\n"
           "Differences the library documents are counted, not failed: float parsers\n"
           "one unit away, long double two units for 20 or more significant digits in\n"
           "a directed mode; ERANGE only from the SSE4.2 decimal parsers, and from\n"
           "the float parsers only for exponents far out of range; '0' bytes after the\n"
           "NUL from the SSE4.2 counted 64-bit formatters; no 0x prefix and no\n"
           "hexadecimal floating text; -nan read as a positive NaN; a dangling 1e or\n"
           "1e+ consumed; exponents of more than 7 significant digits saturated.\n"
           "Any other difference is printed and makes the exit status 1.\n"
           "\n"
           "Examples:\n"
           "  zebconv check\n"
           "  zebconv check --count 5000 --seed 7\n";
}

// The constructor calls add() during static initialisation, which makes the verb known without any
// list of subcommands to edit. Nothing refers to this object by name, so a linker taking this file
// from a static library might leave it out.
registrar check_command({"check", "check [--count N] [--seed S]",
                         "compare every conversion with the C library on this machine", check_help, check});

} // namespace
} // namespace zeb::cli
