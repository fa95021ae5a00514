// One video file with sound made of segments: files of pictures only (VideoFile without sound), each
// beginning with a keyframe, all encoded with the same settings, that follow one another in time. Their
// pictures are copied packet by packet, without decoding, each segment's times moved on by the frames
// before it; the sound is encoded once for the whole, exactly as VideoFile encodes it for the same number
// of frames. So the file decodes to every segment's frames in order, and its sound is as long as its
// pictures, to the sample, as in a VideoFile of all the frames (segments with sound of their own, joined,
// would each add the AAC encoder's priming).
//
// The file is written under a temporary name and renamed by finish, as VideoFile does (video_file.h); a
// file finished after fewer segments than planned is a complete, playable file of those.
//
// Call order: construct (opens the file: an unwritable path fails here, before any segment exists),
// join once with the segments in order (the first one gives the pictures' stream), finish; then destroy.
// Not thread-safe. The segment files are only read, never removed.
//
// Errors: std::runtime_error beginning "video: ": those of VideoFile, "video: cannot read PATH: " + FFmpeg's
// text for a segment that cannot be opened or read, "video: PATH is not a segment of pictures only", "video:
// PATH was not encoded as the segments before it" (another size, codec or stream header), a segment whose
// times do not follow the ones before, and finish before any segment.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "video_file.h"

namespace video {

// What a segment's file holds, read without decoding: its tags (VideoSettings::tags, keys as FFmpeg gives
// them back) and, when it is a segment of pictures only, its pictures (one packet each). Throws as join
// does for a file that cannot be read.
struct SegmentContents {
    std::map<std::string, std::string> tags;
    bool picturesOnly = false;
    long long pictures = 0;
};
SegmentContents readSegment(const std::string& path);

class JoinedVideoFile {
  public:
    // settings: fps and soundBitRate are used; the segments bring the rest.
    JoinedVideoFile(const std::string& path, const VideoSettings& settings, const Sound& sound);
    ~JoinedVideoFile();
    JoinedVideoFile(const JoinedVideoFile&) = delete;
    JoinedVideoFile& operator=(const JoinedVideoFile&) = delete;

    // Copies the segments' pictures in order, with the sound that goes with them; returns how many.
    long long join(const std::vector<std::string>& segmentPaths);
    void finish();
    long long framesAdded() const;

  private:
    struct Joiner;
    std::unique_ptr<Joiner> joiner;
};

}  // namespace video
