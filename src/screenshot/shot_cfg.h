#pragma once

// What the screenshot tool keeps outside its controller: the two fixed web
// addresses and the settings, read at the moment of use.

#include <QString>

namespace nork {

// The remote hub and the public share page: scheme and host, no trailing "/".
// NORK_TEST_SHOT_HUB and NORK_TEST_SHOT_PUBLIC replace them in tests.
QString shotHub();
QString shotPublic();

namespace ShotCfg {
// "clip", "link" or "folder" as stored; "clip" when unset.
QString dest();
// Lifetime of a share link in days, 0 for ever; 7 unless an integer is stored.
int days();
bool priv();
// The account's home + "/Pictures/Скріни Nork" unless another is stored.
QString folder();
QString defaultFolder();
}  // namespace ShotCfg

}  // namespace nork
