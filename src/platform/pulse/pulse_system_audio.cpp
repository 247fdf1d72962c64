// The system output on PulseAudio: a record stream on "<default sink>.monitor"
// at a fixed format, so that the track never changes rate or layout.

#include "platform/pulse/pulse_capture.h"
#include "platform/system_audio.h"

namespace nork {

namespace {

class PulseSystemAudio final : public SystemAudio {
 public:
  QString outputDevice() override { return pulse::serverDefaults().sink; }

  bool start(const QString& device, Take take) override {
    if (device.isEmpty()) return false;
    return capture_.open(device + ".monitor", rate, channels, false, std::move(take));
  }

  void release() override { capture_.close(); }

 private:
  pulse::Capture capture_;
};

}  // namespace

std::unique_ptr<SystemAudio> makeSystemAudio() {
  return std::make_unique<PulseSystemAudio>();
}

}  // namespace nork
