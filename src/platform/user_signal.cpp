/*
 * Hands SIGUSR1 over to the event loop: the handler writes to a non-blocking pipe, and a notifier
 * on its read end empties it and runs the stored callback.
 */
#include "platform/user_signal.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

#include "core/log.h"

namespace nork {

namespace {

int wakeFds[2] = {-1, -1};
std::function<void()> userCallback;

void handleUsr1(int) {
  const char byte = 1;
  // Nothing else is safe inside a signal handler; a full pipe already has a wake-up waiting.
  [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
}

}  // namespace

void onUserSignal(std::function<void()> callback) {
  userCallback = std::move(callback);
  // Still -1 after a failed pipe2, so the next call tries again.
  if (wakeFds[0] >= 0) return;
  if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    qCDebug(lcPlatform) << "no pipe for SIGUSR1";
    return;
  }
  auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[64];
    // Signals that piled up make one call; the empty pipe ends the loop with -1.
    while (::read(wakeFds[0], bytes, sizeof bytes) > 0) {
    }
    if (userCallback) userCallback();
  });
  struct sigaction action = {};
  action.sa_handler = handleUsr1;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace nork
