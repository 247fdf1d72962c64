#pragma once
// A temporary home whose globals point the hub at the loopback stand-in, and a
// blocking way to run one hub call.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "hub/hub_client.h"
#include "support/hub_stub.h"
#include "support/temp_home.h"

namespace nork::test {

struct HubOutcome {
  std::optional<QByteArray> body;
  std::optional<HubError> error;
  std::string errorText() const { return error ? error->text().toStdString() : "(no error)"; }
};

// Runs `hub` to its end on this thread's event loop.
HubOutcome callHub(const QString& action, const QJsonObject& body = {});

// Installs the globals of `workspace` with NORK_HUB set to `hubBase`.
void installHubGlobals(const TempHome& home, const QString& workspace, const QString& hubBase);

// Waits a little so that a resend, if one were coming, would reach the stub.
void settle(int ms = 300);

}  // namespace nork::test
