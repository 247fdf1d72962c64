// The capture's operations: what each changes, and that a change is announced
// once while an operation that changes nothing (most ticks of the triggers)
// stays silent.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "flow/flow_capture.h"

namespace nork {
namespace {

// All times in the cases are this fixed moment or a few milliseconds after it, so no result
// depends on the clock. spell() prints times as offsets from it: a Control press at this very
// moment reads ctrl=0.
const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);

// The fields as one line, so a case names every one it expects.
QString spell(const FlowCapture& c) {
  // An absent time and an invalid one both print as -1. A set time prints its distance from the
  // fixed moment, so 40 ms later reads 40. A time 1 ms earlier would also read -1, so cases should
  // use the fixed moment or later.
  const auto ms = [](const std::optional<QDateTime>& t) {
    return QString::number(t && t->isValid() ? at.msecsTo(*t) : -1);
  };
  // Flags print as 0 or 1, while "+enter" and "+clean" show up only when set. The line is compared
  // as a whole, so adding or reordering a field here means changing the expected text of every
  // case.
  return QStringList{"on=" + QString::number(c.on()),
                     "busy=" + QString::number(c.busy()),
                     "hands=" + QString::number(c.hands()),
                     c.dictMode() + (c.enter() ? "+enter" : ""),
                     "app=" + c.app(),
                     "down=" + QString::number(c.down()),
                     "w=" + QString::number(c.width()),
                     "key=" + c.baseKey(),
                     "how=" + c.how(),
                     "skip=" + QString::number(c.skip()),
                     "tap=" + ms(c.lastTap()),
                     "ctrl=" + ms(c.ctrlTap()) + (c.ctrlClean() ? "+clean" : "")}
      .join(' ');
}

// Each case compares the complete state, so an operation that also touches a field it should leave
// alone fails too. Release, for one, must keep w=2 and key=ctrl_opt while down goes to 0.
TEST(FlowCapture, EachOperationChangesItsFieldsAndAnnouncesOnlyAChange) {
  struct Case {
    const char* name;
    // Brings the capture to its starting state; signals sent here are not counted.
    std::function<void(FlowCapture&)> before;
    std::function<void(FlowCapture&)> op;
    QString after;
    // True asks for exactly one changed signal from the operation, false for none.
    bool announced;
  };
  // Stands in for a setup or an operation that does nothing. With both empty, the first case pins
  // the values of a new capture.
  const auto nothing = [](FlowCapture&) {};
  // Control up drops the time but keeps the clean mark, hence "ctrl=-1+clean". The idle case
  // starts without that mark and so ends in plain "ctrl=-1".
  const QList<Case> cases{
      {"a fresh capture", nothing, nothing,
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", false},
      {"choose", nothing, [](FlowCapture& c) { c.choose("cmd", true); },
       "on=0 busy=0 hands=0 cmd+enter app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", true},
      {"choose the same again", [](FlowCapture& c) { c.choose("cmd", true); },
       [](FlowCapture& c) { c.choose("cmd", true); },
       "on=0 busy=0 hands=0 cmd+enter app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", false},
      {"begin hands-free", nothing, [](FlowCapture& c) { c.begin(true, at); },
       "on=1 busy=0 hands=1 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", true},
      {"the end is hands-free no more", [](FlowCapture& c) { c.begin(true, at); },
       [](FlowCapture& c) { c.end(); },
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", true},
      {"an end without a capture", nothing, [](FlowCapture& c) { c.end(); },
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", false},
      {"a held capture goes hands-free", [](FlowCapture& c) { c.begin(false, at); },
       [](FlowCapture& c) { c.goHandsFree(); },
       "on=1 busy=0 hands=1 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", true},
      {"the app", nothing, [](FlowCapture& c) { c.setApp("Telegram"); },
       "on=0 busy=0 hands=0 plain app=Telegram down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", true},
      {"busy", nothing, [](FlowCapture& c) { c.setBusy(true); },
       "on=0 busy=1 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", true},
      {"a press clears an earlier skip", [](FlowCapture& c) { c.skipRelease(); },
       [](FlowCapture& c) { c.press(at, 2, "ctrl_opt", "auto"); },
       "on=0 busy=0 hands=0 plain app= down=1 w=2 key=ctrl_opt how=auto skip=0 tap=-1 ctrl=-1", true},
      {"widen", [](FlowCapture& c) { c.press(at, 2, "ctrl_opt", "hold"); },
       [](FlowCapture& c) { c.widen(3, "style:pro", true); },
       "on=0 busy=0 hands=0 style:pro+enter app= down=1 w=3 key=ctrl_opt how=hold skip=0 tap=-1 ctrl=-1",
       true},
      {"release", [](FlowCapture& c) { c.press(at, 2, "ctrl_opt", "hold"); },
       [](FlowCapture& c) { c.release(); },
       "on=0 busy=0 hands=0 plain app= down=0 w=2 key=ctrl_opt how=hold skip=0 tap=-1 ctrl=-1", true},
      {"a release with nothing down", nothing, [](FlowCapture& c) { c.release(); },
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", false},
      {"a tap, then forgotten", [](FlowCapture& c) { c.tap(at.addMSecs(40)); },
       [](FlowCapture& c) { c.forgetTap(); },
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", true},
      {"Control keeps the time it first went down", [](FlowCapture& c) { c.ctrlDown(at); },
       [](FlowCapture& c) { c.ctrlDown(at.addMSecs(12)); },
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=0+clean", false},
      {"another key spoils it", [](FlowCapture& c) { c.ctrlDown(at); },
       [](FlowCapture& c) { c.ctrlSpoilt(); },
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=0", true},
      {"Control up", [](FlowCapture& c) { c.ctrlDown(at); }, [](FlowCapture& c) { c.ctrlUp(); },
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1+clean", true},
      {"Control up with none down, as on every idle tick", nothing, [](FlowCapture& c) { c.ctrlUp(); },
       "on=0 busy=0 hands=0 plain app= down=0 w=0 key= how=hold skip=0 tap=-1 ctrl=-1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so no state leaks from one into the next.
    FlowCapture capture;
    c.before(capture);
    // The spy is attached only after the setup. Otherwise "choose the same again" would count the
    // signal of its first choose and see 1 instead of 0.
    QSignalSpy changed(&capture, &FlowCapture::changed);
    c.op(capture);
    EXPECT_EQ(spell(capture), c.after);
    // Widen changes the width, the mode and enter together, and must still announce once, not
    // three times.
    EXPECT_EQ(changed.size(), c.announced ? 1 : 0);
  }
}

}  // namespace
}  // namespace nork
