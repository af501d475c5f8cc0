#include "ui/world_state.h"

#include <QFile>
#include <QFileInfo>

#include "room/rom_image.h"
#include "room/structure_cache.h"
#include "world/thumbnail.h"

namespace varnel::ui {

// What the background thread works on; it outlives the thread's use of it.
struct WorldState::Job {
  RomImage rom;
  StructureCache cache;
  std::atomic<bool> stop{false};
};

WorldState::WorldState(QObject* parent) : QObject(parent) {}

WorldState::~WorldState() { Stop(); }

void WorldState::Stop() {
  if (job_) job_->stop = true;
  if (worker_.joinable()) worker_.join();
}

bool WorldState::SetImage(const std::string& path) {
  const QFileInfo info(QFile::decodeName(path.c_str()));
  const int64_t size = info.exists() ? info.size() : -1;
  const int64_t time = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
  if (world_ && path == path_ && size == fileSize_ && time == fileTime_) return true;

  Stop();
  ++generation_;
  path_ = path;
  fileSize_ = size;
  fileTime_ = time;
  world_.reset();
  thumbnails_.assign(kRoomCount, QImage());
  ready_ = 0;
  auto job = std::make_shared<Job>();
  if (job->rom.OpenImage(path) != ImageCheck::Ok) {
    job_.reset();
    if (onWorld_) onWorld_();
    return false;
  }
  (void)job->rom.bytes();  // whole, before the thread reads it
  world_ = std::make_unique<World>(ScanWorld(job->rom, &job->cache));
  job_ = job;
  std::vector<uint32_t> rooms;
  for (const WorldRoom& r : world_->rooms)
    if (r.loads) rooms.push_back(r.number);
  const int generation = generation_;
  // The thread is joined before this object goes, and a queued call to an object that has gone
  // is dropped: `state` is valid wherever it is used below.
  WorldState* state = this;
  worker_ = std::thread([job, rooms, generation, state] {
    RenderThumbnails(
        job->rom, job->cache, rooms,
        [&](uint32_t room, std::vector<uint32_t> pixels) {
          QImage image(kThumbnailSide, kThumbnailSide, QImage::Format_RGB32);
          for (int y = 0; y < kThumbnailSide; ++y)
            std::copy_n(pixels.data() + y * kThumbnailSide, kThumbnailSide,
                        reinterpret_cast<uint32_t*>(image.scanLine(y)));
          // The GUI thread takes it; a thumbnail of an image replaced meanwhile is dropped there.
          QMetaObject::invokeMethod(
              state,
              [state, room, generation, image] {
                if (generation != state->generation_ || room >= state->thumbnails_.size()) return;
                if (state->thumbnails_[room].isNull()) ++state->ready_;
                state->thumbnails_[room] = image;
                if (state->onThumbnail_) state->onThumbnail_(room);
              },
              Qt::QueuedConnection);
        },
        &job->stop);
  });
  if (onWorld_) onWorld_();
  return true;
}

QImage WorldState::thumbnail(uint32_t room) const { return room < thumbnails_.size() ? thumbnails_[room] : QImage(); }

bool WorldState::thumbnailsDone() const {
  if (!world_) return false;
  int loading = 0;
  for (const WorldRoom& r : world_->rooms) loading += r.loads;
  return ready_ == loading;
}

}  // namespace varnel::ui
