#ifndef QEL_HOST_CRASH_LINE_H_
#define QEL_HOST_CRASH_LINE_H_

// The line a crash prints, kept where a signal handler or an exception filter reads it without
// allocating; each platform writes it with its own system call.
//   g_crash_line.Set("libQel.so: crashed", "while starting");    // before, as often as needed
//   g_crash_line.Write("Segmentation fault", &WriteToStandardError);  // in the crash

#include <cstdio>
#include <string>

namespace qel::sim {

class CrashLine {
 public:
  // What the line says around the cause; longer texts are cut. Never called in the crash.
  void Set(const std::string& head, const std::string& tail) {
    std::snprintf(head_, sizeof head_, "%s", head.c_str());
    std::snprintf(tail_, sizeof tail_, "%s", tail.c_str());
  }

  // "HEAD (CAUSE) TAIL" and a line end, piece by piece through `write`; nothing for no head.
  void Write(const char* cause, void (*write)(const char* text)) const {
    if (head_[0] == '\0') return;
    write(head_);
    write(" (");
    write(cause);
    write(tail_[0] != '\0' ? ") " : ")");
    write(tail_);
    write("\n");
  }

 private:
  char head_[1024] = {};
  char tail_[1024] = {};
};

}  // namespace qel::sim

#endif  // QEL_HOST_CRASH_LINE_H_
