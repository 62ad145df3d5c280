// A process that defines no OutputDebugStringA still sees the debugger strings, on stderr.

#include "platform/platform.h"

int main() {
  qel::WriteDebugString("KVX Debug: no debugger here");
  return 0;
}
