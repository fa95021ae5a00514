// Where a show's files are: the one place that names them. A show is a folder holding `assets/`, and the
// player, the export modes, the benchmark, the asset check and the picture tools read, by relative path from
// that folder (their working directory):
//
//   assets/sync_<encoded track name>.track   one file per sync track (the track base "assets/sync")
//   assets/<model>.glb                       the models the scenes declare
//   assets/assets.pack                       the pictures, DXT1 DDS files in one pack
//   assets/house99.ogg                       the music, unless the manifest names another file
//   assets/show.txt                          the manifest, optional
//   assets/build-stamp.txt                   what the content build wrote, with hashes (its own, optional)
//
// The manifest is text, one `KEY VALUE` line each, `#` starting a comment. Its one key, `music`, names the
// music file inside assets/, so a show with a song of its own is a content change only. Without a manifest
// the show is laid out as above. A music name must be a plain file name ending in ".ogg": no folder, no
// "..", so a show's manifest can only point inside its own assets folder.
//
// Which folder is the show: --show's folder when given; else the working directory when it holds assets/;
// else the installed show, share/quillfen beside the executable's bin/ folder, when that holds assets/;
// else the working directory again, so that what is missing is reported there.
//
// Reading a layout reads the manifest only; nothing here opens the files it names. Errors throw
// std::runtime_error: "FILE:LINE: message" for a bad manifest, "cannot read FILE: REASON" for one that exists
// but cannot be read, is no regular file (a FIFO, a link to a device) or is larger than a manifest can be.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The folder inside a show that holds its files.
inline constexpr std::string_view assetsFolderName = "assets";
// Names inside the assets folder.
inline constexpr std::string_view trackBaseName = "sync";
inline constexpr std::string_view packFileName = "assets.pack";
inline constexpr std::string_view defaultMusicFileName = "house99.ogg";
inline constexpr std::string_view manifestFileName = "show.txt";
inline constexpr std::string_view buildStampFileName = "build-stamp.txt";

struct ShowLayout {
    // The assets folder, relative to the show's folder (or absolute, for tools that look at a show from
    // outside it; the sync device takes only a relative track base).
    std::string assets{assetsFolderName};
    // The music's file name inside the assets folder.
    std::string musicFile{defaultMusicFileName};

    // "assets/sync": the base the sync device names track files from.
    std::string trackBase() const;
    std::string pack() const;
    std::string music() const;
    std::string manifest() const;
    std::string buildStamp() const;
    // A model file of the scenes, such as "beer.glb", inside the assets folder.
    std::string model(std::string_view file) const;
};

// The layout of the show whose assets folder is `assets`: the defaults, with what its manifest says.
ShowLayout readShowLayout(std::string assets = std::string(assetsFolderName));

// The music file the manifest at `path` names, as readShowLayout reads it: the default name when nothing is
// there; `fileName` names it in a bad line's error. Anything at `path` that is not a regular file within the
// manifest's limit (read_limits.h) throws "cannot read PATH: REASON", since the player could not read it.
std::string readShowManifest(std::string const& path, std::string const& fileName);

// The music file a manifest's text names (the default name when it names none); `fileName` is for errors.
std::string parseShowManifest(std::string const& text, std::string const& fileName);

// The manifest naming `musicFile`, as readShowLayout reads it back. Throws std::invalid_argument for a name
// that checkMusicFileName refuses.
std::string showManifestText(std::string const& musicFile);

// Throws std::invalid_argument "bad music file name 'NAME' (a file name ending in .ogg, without a folder)"
// unless `name` is a plain file name ending in ".ogg".
void checkMusicFileName(std::string const& name);

// The folder of the show to play, by the order above: `showOption` (--show, empty when not given) as it was
// written; an empty string for the working directory `workingDirectory`; or the installed show's folder,
// found from `executable` (empty: not known), lexically normal. Looks only at whether folders exist.
std::string findShowFolder(std::string const& showOption, std::filesystem::path const& workingDirectory,
                           std::filesystem::path const& executable);

// The file beside a build folder's programs that names the content sources (the checkout's content/
// folder) they were built from, for the edit mode. The build writes it; an install leaves it out, so no
// installed program holds the path of the folder it was built in.
inline constexpr std::string_view contentSourcesFileName = "content-sources.txt";

// The content sources `executable` was built from, as its build folder names them (its one line); empty
// when there is no such file (an installed program) or it cannot be read. Says nothing of whether the
// folder still exists.
std::string findContentSources(std::filesystem::path const& executable);

// The running program's own file (/proc/self/exe); empty when the system does not say.
std::filesystem::path runningExecutable();
