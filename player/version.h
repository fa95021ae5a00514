// What `quillfen --version` prints: the player's version (the project's one version, set in the top
// CMakeLists) and which build of the content the show in the working directory is, so that a report of a
// fault can name both. Reads only the show's build stamp (show_layout.h).
#pragma once

#include <string>

#include "show_layout.h"

// The player's version, such as "0.1.0".
std::string playerVersion();

// Two lines: "quillfen VERSION", then "show FOLDER: build HASH" (HASH: 12 hex digits of a 64-bit FNV-1a hash
// of the folder's assets/build-stamp.txt, so two shows built from different content differ), "show FOLDER:
// no build stamp" for a show the content build did not write, or "show: no show found" when the working
// directory holds no assets/ folder. FOLDER is the working directory as an absolute path.
std::string versionText();

// Which build of the content the show laid out by `layout` is: the content hash (16 hex digits) of its build
// stamp; empty for a show the content build did not write (no stamp). The exports' parts carry it, so that a
// join can tell the parts of one build from another's.
std::string showBuildHash(const ShowLayout& layout);
