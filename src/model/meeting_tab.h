#pragma once

// The tabs of the meeting page, by the numbers Model.tab, search hits, the
// notifications and "--snapshot" use. A number outside the list is kept as it
// is and shows the transcript.

namespace nork {

enum class MeetingTab : int {
  transcript = 0,
  shortDescription = 1,
  longDescription = 2,
  problems = 3,
  notes = 4,
  tasks = 5,
  overview = 6,
  split = 7,
};

}  // namespace nork
