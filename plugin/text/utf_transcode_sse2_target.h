#ifndef QEL_TEXT_UTF_TRANSCODE_SSE2_TARGET_H_
#define QEL_TEXT_UTF_TRANSCODE_SSE2_TARGET_H_

// The code between QEL_SSE2_BEGIN and QEL_SSE2_END uses SSE2, which every x86-64 has. A 32-bit
// x86 build compiles that code alone for SSE2, function by function and not with a switch for
// the whole file, so that no inline function the file shares with the portable code is kept in
// a copy that needs SSE2: the linker keeps any one of the copies. GCC still warns of the vector
// ABI at each lambda there, though the lambda too is built for SSE2 and called only from there.
#if defined(__i386__)
#define QEL_SSE2_BEGIN                                                                       \
  _Pragma("GCC push_options") _Pragma("GCC target(\"sse2\")") _Pragma("GCC diagnostic push") \
      _Pragma("GCC diagnostic ignored \"-Wpsabi\"")
#define QEL_SSE2_END _Pragma("GCC diagnostic pop") _Pragma("GCC pop_options")
#else
#define QEL_SSE2_BEGIN
#define QEL_SSE2_END
#endif

#endif  // QEL_TEXT_UTF_TRANSCODE_SSE2_TARGET_H_
