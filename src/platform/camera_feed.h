#pragma once

// The computer's default camera as a stream of pictures. The Multimedia
// headers stay in the .cpp.

#include <QtCore/QObject>
#include <QtGui/QImage>
#include <functional>
#include <memory>

namespace nork {

class CameraFeed {
 public:
  virtual ~CameraFeed() = default;
  // Pictures, as the camera sees them (not mirrored), go to `picture` on the
  // thread of `context` until the feed is destroyed or `context` is gone.
  virtual void start(QObject* context, std::function<void(const QImage&)> picture) = 0;
};

// The default camera, asked for pictures no larger than `longest` pixels on
// their longer side; none when there is no camera or it cannot be opened.
std::unique_ptr<CameraFeed> openDefaultCamera(int longest);

}  // namespace nork
