// The one rounding decision of both digit generators: do the kept digits q
// go up (or down) by one, given the parity of q, what lies beyond them and
// the calling thread's rounding direction?
//
// What lies beyond is an addend b in units of the last kept digit, with the
// sign of the magnitude's side (-1 < b < 1; the binary64 generator has only
// the class values 0, 1/4, 1/2 and 3/4, the binary32 one any quotient). The
// value's sign is applied, and -(q + b) or q + b is rounded to an integer by
// one binary64 addition of SSE2 in the current direction: to the magic
// number of magnitude 2^52 + 4 + (q mod 2). Every sum lies strictly inside
// [2^52, 2^53), where binary64 numbers are the integers, so the addition is
// one correct rounding of q + b (ties to the even integer, which the parity
// in the magic number makes the even q'); the low bits of the sum are then
// 4 + parity + the change. The bias 4 keeps the sum inside the binade for
// every b in (-1, 1).
//
// The binary32 generator could also round in x87 extended precision to a
// binary32 magic number of 2^23 + 4 + parity; that is two roundings (to the
// extended sum, then to the binary32 integer), which agree with the single
// one here because its quotients stay away from the half-integers. One SSE2
// addition needs neither the argument nor a trip through the x87 stack.
#pragma once

#include <bit>
#include <cstdint>
#include <emmintrin.h>

namespace zeb::ffmt {

// Residual classes: where the exact magnitude lies beyond the kept digits,
// in units of the last kept digit. Only the class matters to the rounding,
// so "just above a half" is represented by 3/4 like every other value
// between 1/2 and 1.
enum residual : uint32_t { exact = 0, below_half = 1, half = 2, above_half = 3 };

// 2^52 + 4 + parity with the sign: exponent field 1075, fraction 4 + parity.
constexpr uint64_t magic_bits(bool negative, uint32_t parity)
{
    return (uint64_t{negative} << 63) | (uint64_t{1075} << 52) | (4 + parity);
}

struct rounding {
    // magic[2 * negative + parity]
    static constexpr double magic[4] = {
        std::bit_cast<double>(magic_bits(false, 0)), std::bit_cast<double>(magic_bits(false, 1)),
        std::bit_cast<double>(magic_bits(true, 0)), std::bit_cast<double>(magic_bits(true, 1))};
    // The class values with the value's sign: signed_class[4 * negative + cls].
    static constexpr double signed_class[8] = {0.0, 0.25, 0.5, 0.75, -0.0, -0.25, -0.5, -0.75};
    static constexpr double sign_mask[2] = {0.0, -0.0};

    // Both operands are loaded from constant tables straight into SSE
    // registers and the result leaves by movd: no value travels through a
    // store and a wider load.
    static uint32_t add(uint32_t index, __m128d addend, uint32_t parity)
    {
        __m128d m = _mm_load_sd(&magic[index]);
        __asm__("" : "+x"(m)); // keep the addition at run time
        __m128d sum = _mm_add_sd(m, addend);
        __asm__("" : "+x"(sum));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_castpd_si128(sum))) - 4 - parity;
    }

    // The change of q (0 or 1, and 0xFFFFFFFF for -1 when b < 0) for any
    // b in (-1, 1). The addition and the move out are written in asm: b is
    // already in an SSE register, and the intrinsics would first clear its
    // upper lane.
    static uint32_t change(bool negative, uint32_t parity, double b)
    {
        double sum = magic[2 * negative + parity];
        double addend = negative ? -b : b;
        uint32_t low;
        __asm__("addsd %2, %1\n\tmovd %1, %0" : "=r"(low), "+x"(sum) : "x"(addend));
        return low - 4 - parity;
    }

    // The same for b = the value of class cls (0 or 1).
    static uint32_t change_by_class(bool negative, uint32_t parity, uint32_t cls)
    {
        return add(2 * negative + parity, _mm_load_sd(&signed_class[4 * negative + cls]), parity);
    }
};

} // namespace zeb::ffmt
