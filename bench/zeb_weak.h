// The public header with every conversion referenced weakly: a function
// that libzebconv.so does not define yet has the address 0 here, and the
// benchmark skips it instead of failing to link or to load.
#ifndef ZEB_BENCH_ZEB_WEAK_H
#define ZEB_BENCH_ZEB_WEAK_H

#include <zebconv.h>

#define ZEB_WEAK_(name) _Pragma(#name)
#define ZEB_WEAK(name) ZEB_WEAK_(weak name)
#define ZEB_WEAK_DISPATCHED(name) ZEB_WEAK(name) ZEB_WEAK(name##_A) ZEB_WEAK(name##_sse4)

ZEB_WEAK_DISPATCHED(__ZEB_string_to_uint)
ZEB_WEAK_DISPATCHED(__ZEB_string_to_uint64)
ZEB_WEAK_DISPATCHED(__ZEB_string_to_int)
ZEB_WEAK_DISPATCHED(__ZEB_string_to_int64)
ZEB_WEAK_DISPATCHED(__ZEB_str_to_u)
ZEB_WEAK_DISPATCHED(__ZEB_str_to_ull)
ZEB_WEAK_DISPATCHED(__ZEB_str_to_i)
ZEB_WEAK_DISPATCHED(__ZEB_str_to_ll)
ZEB_WEAK_DISPATCHED(__ZEB_uint_to_string)
ZEB_WEAK_DISPATCHED(__ZEB_uint64_to_string)
ZEB_WEAK_DISPATCHED(__ZEB_int_to_string)
ZEB_WEAK_DISPATCHED(__ZEB_int64_to_string)
ZEB_WEAK_DISPATCHED(__ZEB_u_to_str)
ZEB_WEAK_DISPATCHED(__ZEB_ull_to_str)
ZEB_WEAK_DISPATCHED(__ZEB_i_to_str)
ZEB_WEAK_DISPATCHED(__ZEB_ll_to_str)

ZEB_WEAK(__ZEB_string_to_float)
ZEB_WEAK(__ZEB_string_to_double)
ZEB_WEAK(__ZEB_string_to_long_double)
ZEB_WEAK(__ZEB_str_to_f)
ZEB_WEAK(__ZEB_str_to_d)
ZEB_WEAK(__ZEB_str_to_ld)

ZEB_WEAK(__ZEB_float_to_string)
ZEB_WEAK(__ZEB_float_to_string_e)
ZEB_WEAK(__ZEB_float_to_string_f)
ZEB_WEAK(__ZEB_double_to_string)
ZEB_WEAK(__ZEB_double_to_string_e)
ZEB_WEAK(__ZEB_double_to_string_f)
ZEB_WEAK(__ZEB_long_double_to_string)
ZEB_WEAK(__ZEB_long_double_to_string_e)
ZEB_WEAK(__ZEB_long_double_to_string_f)
ZEB_WEAK(__ZEB_f_to_str)
ZEB_WEAK(__ZEB_f_to_str_e)
ZEB_WEAK(__ZEB_f_to_str_f)
ZEB_WEAK(__ZEB_d_to_str)
ZEB_WEAK(__ZEB_d_to_str_e)
ZEB_WEAK(__ZEB_d_to_str_f)
ZEB_WEAK(__ZEB_ld_to_str)
ZEB_WEAK(__ZEB_ld_to_str_e)
ZEB_WEAK(__ZEB_ld_to_str_f)

#endif
