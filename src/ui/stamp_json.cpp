/*
 * Converts stamps to JSON text and back, and packs text and picture for the clipboard. Writing
 * goes from StampToJsonObject() to compact text. Reading goes the other way: StampFromText()
 * limits the size and parses, then StampFromJsonObject() checks each field before it is narrowed
 * to the stamp's types. A single bad value refuses the whole stamp, so callers never get a partial
 * one.
 */
#include "ui/stamp_json.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <cstring>

#include "editing/stamp_picture.h"

namespace varnel::ui {

namespace {
constexpr int kStampVersion = 1;

// An integer of [low, high] held by `value` exactly (JSON numbers are doubles).
std::optional<int> IntegerIn(const QJsonValue& value, int low, int high) {
  if (!value.isDouble()) return std::nullopt;
  const double d = value.toDouble();
  // The range is tested before the cast, since converting a double that int cannot hold is
  // undefined. The negated form also refuses NaN. A fraction fails the second test: 2.5 casts to
  // 2, which differs from 2.5.
  if (!(d >= low && d <= high) || d != static_cast<double>(static_cast<int>(d))) return std::nullopt;
  return static_cast<int>(d);
}
}  // namespace

QJsonObject StampToJsonObject(const Stamp& stamp) {
  QJsonArray tiles;
  for (uint16_t t : stamp.tiles) tiles.append(static_cast<int>(t));
  return {{"format", kStampFormat},         {"version", kStampVersion},
          {"map16", static_cast<int>(stamp.map16Number)}, {"width", stamp.width},
          {"height", stamp.height},         {"tiles", tiles}};
}

std::optional<Stamp> StampFromJsonObject(const QJsonObject& o) {
  if (o.value("format").toString() != kStampFormat) return std::nullopt;
  if (IntegerIn(o.value("version"), kStampVersion, kStampVersion) == std::nullopt) return std::nullopt;
  const auto map16 = IntegerIn(o.value("map16"), 0, 0xFF);
  const auto width = IntegerIn(o.value("width"), 1, kStampMaxSide);
  const auto height = IntegerIn(o.value("height"), 1, kStampMaxSide);
  const QJsonValue tilesValue = o.value("tiles");
  if (!map16 || !width || !height || !tilesValue.isArray()) return std::nullopt;
  const QJsonArray tiles = tilesValue.toArray();
  // The product is formed in qsizetype. A 2 by 1 stamp needs exactly 2 tiles; because both sides
  // are already bounded, this also bounds the reserve and the loop below.
  if (tiles.size() != qsizetype{*width} * *height) return std::nullopt;
  Stamp stamp;
  stamp.width = *width;
  stamp.height = *height;
  stamp.map16Number = static_cast<uint32_t>(*map16);
  stamp.tiles.reserve(static_cast<size_t>(tiles.size()));
  for (const QJsonValue& t : tiles) {
    const auto tile = IntegerIn(t, 0, 0xFFFF);
    if (!tile) return std::nullopt;
    stamp.tiles.push_back(static_cast<uint16_t>(*tile));
  }
  return stamp;
}

QString StampToText(const Stamp& stamp) {
  return QString::fromUtf8(QJsonDocument(StampToJsonObject(stamp)).toJson(QJsonDocument::Compact));
}

std::optional<Stamp> StampFromText(const QString& text) {
  // Checked before the UTF-8 conversion and the parse, so oversized clipboard text costs neither.
  // The size counts UTF-16 units, not bytes.
  if (text.size() > kStampTextLimit) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return StampFromJsonObject(doc.object());
}

QImage StampImage(const RoomData& room, const Stamp& stamp) {
  const std::vector<uint32_t> pixels = RenderStampPicture(room, stamp);
  if (pixels.empty()) return {};
  // Each tile is 16 pixels square, so a 2 by 1 stamp gives a 32 by 16 image.
  QImage image(stamp.width * 16, stamp.height * 16, QImage::Format_RGB32);
  if (image.isNull()) return {};
  // Copied line by line, so nothing is assumed about how QImage spaces its lines; source line y
  // starts at y * width.
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(image.scanLine(y), &pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width())],
                static_cast<size_t>(image.width()) * 4);
  return image;
}

// The caller owns the result until it hands it to the clipboard, which takes ownership.
QMimeData* StampMimeData(const RoomData& room, const Stamp& stamp) {
  auto* data = new QMimeData;
  data->setText(StampToText(stamp));
  const QImage image = StampImage(room, stamp);
  data->setImageData(image);
  // The picture as PNG bytes too, for programs that ask for exactly that.
  QByteArray png;
  QBuffer buffer(&png);
  // A null picture cannot be saved, so image/png is then left out while the text is still offered.
  if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) data->setData("image/png", png);
  return data;
}

}  // namespace varnel::ui
