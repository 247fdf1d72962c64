#pragma once

// Turns the speech server's raw text into the text that is pasted: white space
// collapsed, noise of short clips dropped, hesitation sounds removed and the
// user's dictionary applied.

#include <QString>

namespace nork {

struct FlowCfg;

// `secs` is the clip's length: samples captured divided by 16000. An empty
// result means nothing usable was said.
QString flowClean(const QString& raw, double secs, const FlowCfg& cfg);

// Pieces between spaces and line feeds; tabs do not split, nor does a
// carriage return followed by a line feed.
int flowWords(const QString& text);

}  // namespace nork
