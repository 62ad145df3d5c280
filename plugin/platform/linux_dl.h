#ifndef QEL_PLATFORM_LINUX_DL_H_
#define QEL_PLATFORM_LINUX_DL_H_

// dlopen and dlsym by their first version. glibc 2.34 moved them from libdl into libc under a
// new one; the first, kept in libc since, is in libdl before 2.34, so binding it (and needing
// libdl) lets the library load on older systems too. The first version is the processor's
// first glibc.

#include <dlfcn.h>

#if defined(__x86_64__)
asm(".symver dlopen,dlopen@GLIBC_2.2.5");
asm(".symver dlsym,dlsym@GLIBC_2.2.5");
#elif defined(__i386__)
// On i386 dlopen's first version is glibc 2.1's: 2.0's takes no mode flags beyond RTLD_NOW.
asm(".symver dlopen,dlopen@GLIBC_2.1");
asm(".symver dlsym,dlsym@GLIBC_2.0");
#elif defined(__aarch64__)
asm(".symver dlopen,dlopen@GLIBC_2.17");
asm(".symver dlsym,dlsym@GLIBC_2.17");
#elif defined(__arm__)
asm(".symver dlopen,dlopen@GLIBC_2.4");
asm(".symver dlsym,dlsym@GLIBC_2.4");
#else
#error "the first glibc versions of dlopen and dlsym on this processor are not known"
#endif

#endif  // QEL_PLATFORM_LINUX_DL_H_
