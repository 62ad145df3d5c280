#ifndef QEL_HOST_PATH_ENCODINGS_H_
#define QEL_HOST_PATH_ENCODINGS_H_

// The encodings a host may keep a folder item's path in.

#include <string>

#include "abi/text_encoding.h"

namespace qel::sim {

struct PathEncoding {
  const char* name;
  TextEncoding tag;       // what the host's path string is tagged with
  TextEncoding bytes_in;  // what its bytes are written in
};

// UTF-8, UTF-16, ASCII, Windows Latin 1, and unknown (bytes in Windows Latin 1).
extern const PathEncoding kPathEncodings[5];

// The path as the host keeps it in `encoding`, or false when that encoding cannot hold it.
bool EncodePath(const std::string& utf8, TextEncoding encoding, std::string* bytes);

}  // namespace qel::sim

#endif  // QEL_HOST_PATH_ENCODINGS_H_
