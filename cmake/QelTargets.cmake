# Warnings are errors on both compilers.
add_library(qel_warnings INTERFACE)
target_compile_options(qel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Wcast-align -Wundef
  -Wformat=2 -Wno-format-nonliteral)
