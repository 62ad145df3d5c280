#ifndef QEL_API_FOLDER_ITEM_EXTENSION_H_
#define QEL_API_FOLDER_ITEM_EXTENSION_H_

#include "abi/definitions.h"

namespace qel {

// The methods added to the host's own class FolderItem.
extern ClassDefinition FolderItemExtension;

}  // namespace qel

#endif  // QEL_API_FOLDER_ITEM_EXTENSION_H_
