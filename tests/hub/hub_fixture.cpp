/*
 * Lets a plain blocking test run one coroutine hub call and read its result or its HubError as a
 * value, using globals installed beforehand.
 */
#include "hub_fixture.h"

#include <QTest>

#include "bounded_wait.h"
#include "core/globals.h"

namespace nork::test {

HubOutcome callHub(const QString& action, const QJsonObject& body) {
  HubOutcome out;
  // The coroutine reaches its captures through this lambda, so `run` must outlive the wait below.
  auto run = [&]() -> QCoro::Task<> {
    try {
      out.body = co_await hub(action, body);
    } catch (const HubError& e) {
      out.error = e;
    }
  };
  test::waitDone(run());
  return out;
}

void installHubGlobals(const TempHome& home, const QString& workspace, const QString& hubBase) {
  StartInput in;
  in.env = {{"NORK_HOME", home.path()}, {"NORK_WORKSPACE", workspace}, {"NORK_HUB", hubBase}};
  in.realHome = home.path();
  installGlobals(computeGlobals(in));
}

void settle(int ms) {
  QTest::qWait(ms);
}

}  // namespace nork::test
