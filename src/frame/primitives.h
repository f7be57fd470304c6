// Small arithmetic and copy helpers shared by the formatters: the high half
// of a 64 x 64-bit product and a copy of a short run of bytes.
//
// Everything here has internal linkage: the units that include this header
// are compiled for different instruction sets (general-purpose registers
// only, SSE2, SSE4.2), and a shared inline function merged by the linker
// could hand one unit's instructions to another. Nothing here calls a
// function of the standard library (builtins only), so a unit compiled for
// general-purpose registers only can inline all of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeb::frame {
namespace {

// 32x32->64 product as one `mul`. Written in asm because GCC turns a
// widening product by a constant into a full 64-bit multiplication (three
// multiplies, one of them by the zero high word).
inline uint64_t mul_32x32(uint32_t a, uint32_t b)
{
    uint32_t lo, hi;
    __asm__("mull %3" : "=a"(lo), "=d"(hi) : "%0"(a), "rm"(b) : "cc");
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// High 64 bits of the 128-bit product a * b, from four 32x32->64 products.
// The columns are summed in 32 bits with explicit carries, which keeps GCC
// from widening every partial sum to 64 bits.
inline uint64_t mul_high64(uint64_t a, uint64_t b)
{
    uint32_t a0 = static_cast<uint32_t>(a), a1 = static_cast<uint32_t>(a >> 32);
    uint32_t b0 = static_cast<uint32_t>(b), b1 = static_cast<uint32_t>(b >> 32);
    uint64_t p00 = mul_32x32(a0, b0), p01 = mul_32x32(a0, b1);
    uint64_t p10 = mul_32x32(a1, b0), p11 = mul_32x32(a1, b1);
    // Bits 32..63: carries out of them into bit 64 (0..2).
    uint32_t middle;
    uint32_t carry = __builtin_add_overflow(static_cast<uint32_t>(p00 >> 32), static_cast<uint32_t>(p01), &middle);
    carry += __builtin_add_overflow(middle, static_cast<uint32_t>(p10), &middle);
    // Bits 64..127: p11 plus the high halves of p01, p10 and the carries.
    uint32_t lo = static_cast<uint32_t>(p11), hi = static_cast<uint32_t>(p11 >> 32);
    hi += __builtin_add_overflow(lo, static_cast<uint32_t>(p01 >> 32), &lo);
    hi += __builtin_add_overflow(lo, static_cast<uint32_t>(p10 >> 32), &lo);
    hi += __builtin_add_overflow(lo, carry, &lo);
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// Copies n bytes (0 <= n <= 32) with at most two overlapping fixed-size moves
// of the largest width that fits, so that no library call and no byte loop
// is needed: the two moves of width w cover [0, w) and [n - w, n), together
// exactly [0, n) for w <= n <= 2w.
inline void copy_short(char *dst, const char *src, size_t n)
{
    if (n >= 16) {
        __builtin_memcpy(dst, src, 16);
        __builtin_memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        __builtin_memcpy(dst, src, 8);
        __builtin_memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        __builtin_memcpy(dst, src, 4);
        __builtin_memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n >= 2) {
        __builtin_memcpy(dst, src, 2);
        __builtin_memcpy(dst + n - 2, src + n - 2, 2);
    } else if (n == 1) {
        dst[0] = src[0];
    }
}

} // namespace
} // namespace zeb::frame
