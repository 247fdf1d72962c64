#pragma once

// The user notification an AI job posts when it ends.

#include <QString>

#include "core/meeting_id.h"

namespace nork {

class Notifications;

// Where notify posts; nothing is shown while none is set. The application
// sets its notifier at start and clears it when it goes.
void setNotifier(Notifications* notifications);

// Posts at once, with the transcript's path under "txt" so that a click opens
// the meeting; with `buttons`, the three description buttons of the "new"
// category.
void notify(const QString& title, const QString& body, const TranscriptPath& txt, bool buttons);

}  // namespace nork
