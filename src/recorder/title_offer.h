#pragma once

// The title proposed while a meeting is recorded, made from one of its first
// closed chunks: the chunk is recognised as a private copy and the AI tool
// names the meeting from what was said.

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Recorder;

// Sets the recorder's titleIdea when the chunk says enough and the recording
// that asked still runs; a stop or a newer recording drops the answer. Every
// failure ends silently.
QCoro::Task<void> offerTitle(Recorder& recorder, QString chunk);

}  // namespace nork
