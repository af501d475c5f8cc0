#pragma once
// The world of the ROM image the editor works on, for the room browser, exit following and the
// world window: the scan (a few milliseconds, done at once) and the rooms' thumbnails, rendered
// in the background over the render threads and cached per image and room. Nothing here makes
// the window wait for a thumbnail.

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "world/world.h"

namespace varnel::ui {

class WorldState : public QObject {
 public:
  explicit WorldState(QObject* parent = nullptr);
  ~WorldState() override;

  // Reads and scans the image at `path` and starts its thumbnails, unless it is the image held
  // and unchanged on disk since (size and modification time), whose world and thumbnails stay.
  // False when the image cannot be read as one (the world is then empty).
  bool SetImage(const std::string& path);

  const std::string& path() const { return path_; }
  // Null until an image has been scanned.
  const World* world() const { return world_ ? world_.get() : nullptr; }
  // The room's thumbnail (kThumbnailSide square), null while it is not ready or for a room that
  // does not load.
  QImage thumbnail(uint32_t room) const;
  int thumbnailsReady() const { return ready_; }
  // Every room that loads has its thumbnail.
  bool thumbnailsDone() const;

  // Called on the GUI thread: after each new world, and as each thumbnail arrives.
  void SetOnWorld(std::function<void()> f) { onWorld_ = std::move(f); }
  void SetOnThumbnail(std::function<void(uint32_t room)> f) { onThumbnail_ = std::move(f); }

 private:
  struct Job;
  void Stop();

  std::string path_;
  int64_t fileSize_ = -1, fileTime_ = -1;
  std::unique_ptr<World> world_;
  std::vector<QImage> thumbnails_;  // by room
  int ready_ = 0;
  int generation_ = 0;  // thumbnails of an older image are dropped
  std::shared_ptr<Job> job_;
  std::thread worker_;
  std::function<void()> onWorld_;
  std::function<void(uint32_t)> onThumbnail_;
};

}  // namespace varnel::ui
