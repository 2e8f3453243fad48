#pragma once

// RECORD_FOR_EACH(macro, a, b, c) expands to macro(a) macro(b) macro(c), for up to 86 arguments.
//
// Each step leaves RECORD_FOR_EACH_AGAIN () behind for the next rescan instead of calling itself, which
// the preprocessor would refuse; every rescan that RECORD_EXPAND forces takes one step. Its four levels
// of nesting give 86 steps and keep the records' headers cheap to preprocess: a fifth level would allow
// ~340 at about five times the cost. A longer list fails to compile with RECORD_FOR_EACH_AGAIN in the error.
#define RECORD_FOR_EACH(macro, ...) __VA_OPT__(RECORD_EXPAND(RECORD_FOR_EACH_STEP(macro, __VA_ARGS__)))

#define RECORD_FOR_EACH_STEP(macro, first, ...)                                                              \
    macro(first) __VA_OPT__(RECORD_FOR_EACH_AGAIN RECORD_PARENS(macro, __VA_ARGS__))
#define RECORD_FOR_EACH_AGAIN() RECORD_FOR_EACH_STEP
#define RECORD_PARENS ()

#define RECORD_EXPAND(...) RECORD_EXPAND3(RECORD_EXPAND3(RECORD_EXPAND3(RECORD_EXPAND3(__VA_ARGS__))))
#define RECORD_EXPAND3(...) RECORD_EXPAND2(RECORD_EXPAND2(RECORD_EXPAND2(RECORD_EXPAND2(__VA_ARGS__))))
#define RECORD_EXPAND2(...) RECORD_EXPAND1(RECORD_EXPAND1(RECORD_EXPAND1(RECORD_EXPAND1(__VA_ARGS__))))
#define RECORD_EXPAND1(...) __VA_ARGS__
