#pragma once

// Whether sound can be sent out now. Qt's media backend keeps one connection
// to the sound server for the whole process: after the server went away it
// reconnects only a few seconds later, and a media player started meanwhile
// writes its sound into nothing and takes the process down. A player asks
// here first.

#include <QtCore/QString>

namespace nork {

// Debian's Qt plays media through FFmpeg, which the program already carries;
// the GStreamer backend would need plugins the system may lack. Called before
// the first Qt media object is made.
void chooseMediaBackend();

// Opens and closes a stream on the default output; true when it started.
// Takes a few milliseconds: a call per press of play, never per frame.
bool soundOutputWorks();

// What the user reads when it did not.
QString noSoundText();

}  // namespace nork
