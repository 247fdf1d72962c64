#pragma once

// A quick look at an audio file before it is played: can it be decoded at all,
// and how long is it.

#include <QtCore/QString>
#include <optional>

namespace nork::ffmpeg {

// The duration in seconds of the file's first audio stream, once a frame of it
// has decoded; none when the file cannot be opened or holds no playable audio.
// Reads the header and the first packets only.
std::optional<double> probeDuration(const QString& path);

}  // namespace nork::ffmpeg
