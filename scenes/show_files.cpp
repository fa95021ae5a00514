/*
 * Stores the layout, then builds sync and pack from it.
 */
#include "show_files.h"

#include <utility>

// The parameter is moved from first, so the later initialisers read the member through
// this->layout.
ShowFiles::ShowFiles(ShowLayout layout)
    : layout(std::move(layout)), sync(this->layout.trackBase()), pack(this->layout.pack()) {}
