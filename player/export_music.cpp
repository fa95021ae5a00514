/*
 * Finds where the scene track stops and puts each clash between the music and that time, or a
 * video's sound format, into one line of text. An empty string means no objection, and
 * exportMusicProblems keeps only the others.
 */
#include "export_music.h"

#include <algorithm>
#include <sstream>

#include "show_clock.h"
#include "video_file.h"

namespace {

std::string seconds(double value) {
    std::ostringstream text;
    // Default stream formatting keeps at most six significant digits and no trailing zeros: 90.5
    // stays 90.5, 123.4567 becomes 123.457.
    text << value;
    return text.str();
}

}  // namespace

double showEndTime(const sync_track& sceneTrack) {
    // Keys are taken in array order and compared exactly, so only a key holding the code itself
    // ends the show, not a value interpolated between two keys.
    for (std::int32_t key = 0; key < sceneTrack.num_keys; ++key) {
        if (sceneTrack.keys[key].value == showclock::endSceneCode) {
            return showclock::rowToTime(sceneTrack.keys[key].row);
        }
    }
    return sceneTrack.num_keys > 0 ? showclock::rowToTime(sceneTrack.keys[sceneTrack.num_keys - 1].row) : 0.0;
}

double picturesEnd(std::optional<double> to, double showEnd) {
    return to ? std::min(*to, showEnd) : showEnd;
}

std::string musicEndsEarly(const std::string& musicPath, const DecodedAudio& music, double end) {
    if (music.seconds() >= end) {
        return {};
    }
    return musicPath + ": the music ends at " + seconds(music.seconds()) + " s, before the pictures do at " +
           seconds(end) + " s";
}

std::string videoSoundProblem(const std::string& musicPath, const DecodedAudio& music,
                              const std::string& videoPath) {
    const std::string refusal = video::soundRefusal(videoPath, music.channels, music.sampleRate);
    return refusal.empty() ? refusal : musicPath + ": " + refusal;
}

std::vector<std::string> exportMusicProblems(const std::string& musicPath, const DecodedAudio& music,
                                             double showEnd) {
    std::vector<std::string> problems;
    // There is no video to name here, so the bare extension is passed as the path.
    for (const std::string& problem :
         {videoSoundProblem(musicPath, music, ".mp4"), videoSoundProblem(musicPath, music, ".mkv"),
          musicEndsEarly(musicPath, music, showEnd)}) {
        if (!problem.empty()) {
            problems.push_back(problem);
        }
    }
    return problems;
}
