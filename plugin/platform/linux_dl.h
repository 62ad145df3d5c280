#ifndef QEL_PLATFORM_LINUX_DL_H_
#define QEL_PLATFORM_LINUX_DL_H_

// dlopen and dlsym by their first version. glibc 2.34 moved them from libdl into libc under a
// new one; the first, GLIBC_2.2.5, is in libdl before 2.34 and kept in libc since, so binding it
// (and needing libdl) lets the library load on older systems too.

#include <dlfcn.h>

#if defined(__x86_64__)
asm(".symver dlopen,dlopen@GLIBC_2.2.5");
asm(".symver dlsym,dlsym@GLIBC_2.2.5");
#endif

#endif  // QEL_PLATFORM_LINUX_DL_H_
