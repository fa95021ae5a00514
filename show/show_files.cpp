#include "show_files.h"

#include <utility>

#include "show_clock.h"

ShowFiles::ShowFiles(ShowLayout layout)
    : layout(std::move(layout)),
      sync(this->layout.trackBase(), showclock::beatsPerMinute, showclock::rowsPerBeat),
      pack(this->layout.pack()) {}
